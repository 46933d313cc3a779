# Device service tools: device logo data and the service replies the tools window reads.
velmora_add_fuzz(NAME fuzz_tools_logo SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_tools_logo.cpp
                 LIBS velmora_tools ARGS -max_len=16384)
