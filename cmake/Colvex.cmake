# Window code lives in folders named ui/, and in the families of
# program/windows/ that have no ui/ folder (in those that have one, the files
# beside it are window-layer code without the toolkit).
function(colvex_is_window_code rel out)
  set(w FALSE)
  if(rel MATCHES "(^|/)ui/")
    set(w TRUE)
  elseif(rel MATCHES "^program/windows/([^/]+)/" AND NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/program/windows/${CMAKE_MATCH_1}/ui)
    set(w TRUE)
  endif()
  set(${out} ${w} PARENT_SCOPE)
endfunction()

# The window libraries (NAME_ui) of those of the given libraries that have one.
function(colvex_window_parts out)
  set(parts "")
  foreach(l ${ARGN})
    if(TARGET ${l}_ui)
      list(APPEND parts ${l}_ui)
    endif()
  endforeach()
  set(${out} ${parts} PARENT_SCOPE)
endfunction()

# colvex_library(NAME DIRS dir... LIBS lib... [WINDOW_LIBS lib...] [EXCLUDE dir...] [PCH] [ONE_LIBRARY])
# A shared library built from every .cpp below the given folders but those
# below an EXCLUDE folder, so that a new source file needs no edit here. Window
# code builds as a shared library of its own, NAME_ui, the only part that sees
# the window toolkit's headers (and, with PCH, its precompiled header) and
# loads it; it links NAME and the window libraries of the libraries below.
# So a headless program that links NAME loads no toolkit. A library of window
# code alone, and one made with ONE_LIBRARY, holds its window code itself.
function(colvex_library name)
  cmake_parse_arguments(A "PCH;ONE_LIBRARY" "" "DIRS;LIBS;WINDOW_LIBS;EXCLUDE" ${ARGN})
  set(headless "")
  set(windows "")
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    colvex_drop_excluded(found)
    foreach(f ${found})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
      colvex_is_window_code(${rel} is_window)
      if(is_window)
        list(APPEND windows ${f})
      else()
        list(APPEND headless ${f})
      endif()
    endforeach()
  endforeach()
  set(apart FALSE)
  if(headless AND windows AND NOT A_ONE_LIBRARY)
    set(apart TRUE)
  endif()
  if(NOT headless)
    set(stub ${CMAKE_BINARY_DIR}/stub_${name}.cpp)
    file(WRITE ${stub} "// ${name} has no headless sources\n")
    set(headless ${stub})
  endif()
  add_library(${name} SHARED ${headless})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(windows)
    set(ui_libs colvex_wx ${A_WINDOW_LIBS})
    if(NOT name STREQUAL "colvex_ui")
      list(APPEND ui_libs colvex_ui)
    endif()
    # The window code builds on the window parts of the libraries below, and
    # so do its users.
    colvex_window_parts(lower_ui ${A_LIBS})
    if(apart)
      set(w ${name}_ui)
      add_library(${w} SHARED ${windows})
      # Compiled as before, when its files went into NAME: nothing reads the export define.
      set_target_properties(${w} PROPERTIES DEFINE_SYMBOL "")
      target_link_libraries(${w} PUBLIC ${name} ${lower_ui})
    else()
      set(w ${name}_windows)
      add_library(${w} OBJECT ${windows})
      target_link_libraries(${name} PRIVATE ${w})
      target_link_libraries(${name} PUBLIC ${lower_ui})
    endif()
    # Private: the window code links the toolkit, its users do not see its headers.
    target_link_libraries(${w} PRIVATE ${A_LIBS} ${ui_libs})
    if(A_PCH)
      target_precompile_headers(${w} PRIVATE ${CMAKE_SOURCE_DIR}/platform/ui/WxPch.h)
    endif()
  endif()
endfunction()

# Removes from the list the files below a folder of A_EXCLUDE.
macro(colvex_drop_excluded list)
  foreach(x ${A_EXCLUDE})
    list(FILTER ${list} EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${x}/")
  endforeach()
endmacro()

# colvex_test_suite(NAME DIRS dir... LIBS lib... [EXCLUDE dir...] [GUI_SHARDS n])
# One GoogleTest program per folder set. Files named *_gui.cpp go into a
# second program NAME_gui, labelled gui, which runs on an Xvfb of its own; only
# that program sees the window toolkit. Both take their main from
# colvex_test_support, which gives every run a home of its own. With
# GUI_SHARDS n the window program runs as n tests, NAME_gui_1 .. NAME_gui_n,
# each taking every n-th of its tests, which test.sh runs side by side.
function(colvex_test_suite name)
  cmake_parse_arguments(A "" "GUI_SHARDS" "DIRS;LIBS;EXCLUDE" ${ARGN})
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
  if(plain)
    add_executable(${name} ${plain})
    target_link_libraries(${name} PRIVATE ${A_LIBS} colvex_test_support GTest::gtest GTest::gmock)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  if(gui)
    add_executable(${name}_gui ${gui})
    colvex_window_parts(ui_libs ${A_LIBS})
    target_link_libraries(${name}_gui PRIVATE ${A_LIBS} ${ui_libs} colvex_ui colvex_wx colvex_test_support
                          GTest::gtest GTest::gmock)
    target_precompile_headers(${name}_gui PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    # Each on an X server of its own, so that ctest may run them side by side.
    set(on_display ${CMAKE_SOURCE_DIR}/scripts/on-own-display.sh)
    if(A_GUI_SHARDS GREATER 1)
      foreach(i RANGE 1 ${A_GUI_SHARDS})
        math(EXPR index "${i} - 1")
        add_test(NAME ${name}_gui_${i} COMMAND ${on_display} $<TARGET_FILE:${name}_gui> --gtest_brief=1)
        set_tests_properties(${name}_gui_${i} PROPERTIES LABELS gui
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${A_GUI_SHARDS};GTEST_SHARD_INDEX=${index}")
      endforeach()
    else()
      add_test(NAME ${name}_gui COMMAND ${on_display} $<TARGET_FILE:${name}_gui> --gtest_brief=1)
      set_tests_properties(${name}_gui PROPERTIES LABELS gui)
    endif()
  endif()
endfunction()
