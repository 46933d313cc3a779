velmora_add_fuzz(NAME fuzz_notifications SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_notifications.cpp
    LIBS velmora_fdimport)
velmora_add_fuzz(NAME fuzz_fiscalarchive SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_fiscalarchive.cpp
    LIBS velmora_fdimport)
