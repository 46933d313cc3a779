velmora_add_bench(NAME bench_pagedread SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_pagedread.cpp
    LIBS velmora_net velmora_testsupport Qt5::Network)
