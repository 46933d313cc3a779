velmora_add_bench(NAME bench_goodsimport SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_goodsimport.cpp
    LIBS velmora_goods velmora_testsupport Qt5::Network Qt5::Sql)
find_package(SQLite3 REQUIRED)
velmora_add_bench(NAME bench_goodscsv SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_goodscsv.cpp
    LIBS velmora_goods velmora_testsupport Qt5::Sql SQLite::SQLite3)
velmora_add_bench(NAME bench_goodscheck SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_goodscheck.cpp
    LIBS velmora_goods velmora_testsupport Qt5::Sql Qt5::Widgets SQLite::SQLite3)
