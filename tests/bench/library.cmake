velmora_add_bench(NAME bench_library SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_library.cpp
    LIBS velmora3 velmora_testsupport velmora_core)
