# Shared build settings and helpers of the whole tree.

add_compile_options(-Wall -Wextra)
if(VELMORA_WERROR)
    add_compile_options(-Werror)
endif()
add_compile_definitions(QT_NO_FOREACH QT_DEPRECATED_WARNINGS)

if(VELMORA_SANITIZE)
    set(_velmora_san -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
                     -fno-omit-frame-pointer)
    add_compile_options(${_velmora_san})
    add_link_options(${_velmora_san})
endif()

if(VELMORA_TSAN)
    if(VELMORA_SANITIZE)
        message(FATAL_ERROR "VELMORA_TSAN and VELMORA_SANITIZE exclude each other")
    endif()
    set(_velmora_tsan -fsanitize=thread -fno-omit-frame-pointer)
    add_compile_options(${_velmora_tsan})
    add_link_options(${_velmora_tsan})
endif()

if(VELMORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VELMORA_FUZZ needs clang")
    endif()
    # Coverage feedback for the whole tree; only the fuzz targets link the fuzzer main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Sources of a folder: every .cpp/.h in it (not recursive).
function(velmora_folder_sources out dir)
    file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    set(${out} ${_src} PARENT_SCOPE)
endfunction()

# velmora_add_test(NAME name SOURCES ... [LIBS ...] [TIMEOUT s] [ENV k=v ...])
# A QtTest executable registered with ctest. The test itself pins its data folders,
# locale and time zone (tests/support/testenv.h); ctest only adds the sanitizer settings.
function(velmora_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE velmora_testsupportui Qt5::Test ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${VELMORA_SANITIZER_ENV};${T_ENV}")
endfunction()

set(VELMORA_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")
if(VELMORA_TSAN)
    # Any report fails the test; the suppressions cover only the uninstrumented Qt libraries.
    set(VELMORA_SANITIZER_ENV
        "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/library/tsan.supp:halt_on_error=1:exitcode=66:print_suppressions=0")
endif()

# The Qt include root holds the folder of every Qt module: through it a library that links Qt
# Core alone still compiles <QtWidgets/QWidget>. Qt Core, Network and Sql get a root of their
# own that holds just their three folders; the whole root comes only with Qt Gui, Widgets,
# Print Support or Test. Call once Qt is found.
function(velmora_narrow_qt_root)
    get_target_property(_dirs Qt5::Core INTERFACE_INCLUDE_DIRECTORIES)
    set(_root)
    foreach(_dir ${_dirs})
        if(IS_DIRECTORY ${_dir}/QtCore AND IS_DIRECTORY ${_dir}/QtWidgets)
            string(REGEX REPLACE "/+$" "" _root ${_dir})
            break()
        endif()
    endforeach()
    if(NOT _root)
        message(FATAL_ERROR "No Qt include root among the include directories of Qt5::Core: ${_dirs}")
    endif()
    set(_narrow ${CMAKE_BINARY_DIR}/qt5-core-network-sql)
    file(MAKE_DIRECTORY ${_narrow})
    foreach(_module Core Network Sql)
        if(NOT EXISTS ${_narrow}/Qt${_module})
            file(CREATE_LINK ${_root}/Qt${_module} ${_narrow}/Qt${_module} SYMBOLIC)
        endif()
        get_target_property(_dirs Qt5::${_module} INTERFACE_INCLUDE_DIRECTORIES)
        set(_kept)
        foreach(_dir ${_dirs})
            string(REGEX REPLACE "/+$" "" _plain ${_dir})
            if(_plain STREQUAL _root)
                list(APPEND _kept ${_narrow})
            else()
                list(APPEND _kept ${_dir})
            endif()
        endforeach()
        set_property(TARGET Qt5::${_module} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${_kept})
    endforeach()
endfunction()

# velmora_widget_free(target): the target is built without widgets. Its compile takes one more
# file, which does not compile once the target can reach a Qt Gui or Widgets header: through
# the Gui or Widgets folder on its include path, or a Qt include root that holds them.
function(velmora_widget_free target)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/widgetfree.cpp)
endfunction()
