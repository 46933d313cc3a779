velmora_add_fuzz(NAME fuzz_library SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_library.cpp
    LIBS velmora3_static velmora_testsupport velmora_core)
# A few well-formed requests to start from: first byte even (a request), second byte the
# export ('0' get_fd, '1' get_fdtag, '2' set_datetime, '3' read, '4' write, '5' delete goods,
# '6' import).
set(_seeds
    [=[00{"fd_doc_id":1}]=]
    [=[01{"fd_doc_id":5,"fd_tag":1008}]=]
    [=[02{"date_time":258}]=]
    [=[03{"list":[{"goods_id":3},{"goods_id":1}]}]=]
    [=[03{"range":{"goods_id":1,"goods_count":10}}]=]
    [=[04{"delete_before":1,"list":[{"goods_id":5,"name":"x","intcode":"y","barcode":"1","unit":"u","item_attr":1,"item_attr_ext":2,"price":100,"excise":1,"dept_id":1},{"goods_id":2,"name":"a","intcode":"b","item_attr":1,"dept_id":1}]}]=]
    [=[05{"list":[{"goods_id":7}]}]=]
    [=[06{"fd_doc_id":5}]=])
set(_index 0)
foreach(seed ${_seeds})
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/fuzz_library.corpus/seed${_index} "${seed}")
    math(EXPR _index "${_index} + 1")
endforeach()
