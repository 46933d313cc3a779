# Device data model: configuration images and goods records, shift records and documents.
velmora_add_fuzz(NAME fuzz_model_image SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_model_image.cpp
                 LIBS velmora_model ARGS -max_len=8192)
velmora_add_fuzz(NAME fuzz_model_shift SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_model_shift.cpp
                 LIBS velmora_model ARGS -max_len=8192)
