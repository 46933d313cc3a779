find_package(SQLite3 REQUIRED)
velmora_add_bench(NAME bench_store SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_store.cpp
    LIBS velmora_store SQLite::SQLite3 Qt5::Sql)
