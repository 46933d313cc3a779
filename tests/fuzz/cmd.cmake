velmora_add_fuzz(NAME fuzz_cmd_replies SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_cmd_replies.cpp LIBS velmora_cmd)
