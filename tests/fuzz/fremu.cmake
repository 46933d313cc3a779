velmora_add_fuzz(NAME fuzz_fremu SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_fremu.cpp LIBS velmora3_static)
# A few real requests to start from: random bytes seldom make a JSON object with our keys.
set(_seeds
    "{\"user_id\":1,\"user_name\":\"Иванов\",\"user_inn\":\"7707083893\",\"opt_data\":\"AQID\"}"
    "{\"doc_kind\":1,\"additional_props\":\"abc\",\"client_inn\":\"\",\"correction_date\":1}"
    "{\"tax_id\":1,\"price\":1,\"quant\":1,\"intcode\":\"\",\"name\":\"X\",\"quant_numerator\":1}"
    "{\"mark_stamp\":\"01\\u001d21\",\"mark_status\":1,\"quant\":1,\"quant_denominator\":2}"
    "{\"fd_tag\":1048,\"value\":\"AQID\",\"text_type\":1,\"text\":\"a\",\"agent\":7,\"foiv_ident\":5}")
set(_n 0)
foreach(_seed ${_seeds})
    math(EXPR _n "${_n} + 1")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/fuzz_fremu.corpus/seed${_n}.json "${_seed}")
endforeach()
