velmora_add_bench(NAME bench_goodsimport SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_goodsimport.cpp
    LIBS velmora_goods velmora_testsupport Qt5::Network Qt5::Sql)
velmora_add_bench(NAME bench_goodscsv SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_goodscsv.cpp
    LIBS velmora_goods velmora_testsupport Qt5::Sql)
