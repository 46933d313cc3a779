velmora_add_fuzz(NAME fuzz_queries SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_queries.cpp LIBS velmora_net)
