velmora_add_fuzz(NAME fuzz_notifications SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_notifications.cpp
    LIBS velmora_fdimport)
