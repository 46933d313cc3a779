velmora_add_bench(NAME bench_notificationimport SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_notificationimport.cpp
    LIBS velmora_fdimport velmora_testsupport Qt5::Network)
