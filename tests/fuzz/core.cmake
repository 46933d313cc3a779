velmora_add_fuzz(NAME fuzz_frames SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_frames.cpp LIBS velmora_core)
