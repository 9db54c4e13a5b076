# colvex_library(NAME DIRS dir... LIBS lib... [WINDOW_LIBS lib...] [EXCLUDE dir...] [PCH])
# A shared library built from every .cpp below the given folders but those
# below an EXCLUDE folder, so that a new source file needs no edit here. Window code lives in folders named ui/:
# those files build as an object library of their own, the only part that
# sees the window toolkit's headers (and, with PCH, its precompiled header).
# Every other file of the library compiles without them.
function(colvex_library name)
  cmake_parse_arguments(A "PCH" "" "DIRS;LIBS;WINDOW_LIBS;EXCLUDE" ${ARGN})
  set(headless "")
  set(windows "")
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    colvex_drop_excluded(found)
    foreach(f ${found})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
      if(rel MATCHES "(^|/)ui/")
        list(APPEND windows ${f})
      else()
        list(APPEND headless ${f})
      endif()
    endforeach()
  endforeach()
  if(NOT headless)
    set(stub ${CMAKE_BINARY_DIR}/stub_${name}.cpp)
    file(WRITE ${stub} "// ${name} has no headless sources\n")
    set(headless ${stub})
  endif()
  add_library(${name} SHARED ${headless})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(windows)
    add_library(${name}_windows OBJECT ${windows})
    set(ui_libs colvex_wx ${A_WINDOW_LIBS})
    if(NOT name STREQUAL "colvex_ui")
      list(APPEND ui_libs colvex_ui)
    endif()
    # Private: the library links the toolkit, its users do not see its headers.
    target_link_libraries(${name}_windows PRIVATE ${A_LIBS} ${ui_libs})
    if(A_PCH)
      target_precompile_headers(${name}_windows PRIVATE ${CMAKE_SOURCE_DIR}/platform/ui/WxPch.h)
    endif()
    target_link_libraries(${name} PRIVATE ${name}_windows)
  endif()
endfunction()

# Removes from the list the files below a folder of A_EXCLUDE.
macro(colvex_drop_excluded list)
  foreach(x ${A_EXCLUDE})
    list(FILTER ${list} EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${x}/")
  endforeach()
endmacro()

# colvex_test_suite(NAME DIRS dir... LIBS lib... [EXCLUDE dir...])
# One GoogleTest program per folder set. Files named *_gui.cpp go into a
# second program NAME_gui, labelled gui, which test.sh runs under Xvfb; only
# that program sees the window toolkit.
function(colvex_test_suite name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS;EXCLUDE" ${ARGN})
  set(plain "")
  set(gui "")
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    colvex_drop_excluded(found)
    foreach(f ${found})
      if(f MATCHES "_gui\\.cpp$")
        list(APPEND gui ${f})
      else()
        list(APPEND plain ${f})
      endif()
    endforeach()
  endforeach()
  set(common_defs
      COLVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      COLVEX_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  if(plain)
    add_executable(${name} ${plain})
    target_link_libraries(${name} PRIVATE ${A_LIBS} colvex_test_support GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE ${common_defs})
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "COLVEX_CONFIG_DIR=${CMAKE_BINARY_DIR}/testconfig/${name}")
  endif()
  if(gui)
    add_executable(${name}_gui ${gui})
    target_link_libraries(${name}_gui PRIVATE ${A_LIBS} colvex_ui colvex_wx colvex_test_support
                          GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_gui PRIVATE ${common_defs})
    target_precompile_headers(${name}_gui PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    add_test(NAME ${name}_gui COMMAND ${name}_gui --gtest_brief=1)
    set_tests_properties(${name}_gui PROPERTIES LABELS gui
      ENVIRONMENT "COLVEX_CONFIG_DIR=${CMAKE_BINARY_DIR}/testconfig/${name}_gui")
  endif()
endfunction()
