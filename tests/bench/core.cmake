velmora_add_bench(NAME bench_frames SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_frames.cpp LIBS velmora_core ZLIB::ZLIB)
