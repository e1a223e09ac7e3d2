# With CELVANE_PCH (both compilers' passes of tools/test.sh) every target compiles once the
# headers its units share: the standard library's, GoogleTest for the tests, Qt's widgets
# for the Qt targets. Parsing them is most of a short unit's compile. Builds through ccache
# leave it off (ccache passes by a unit that reads a precompiled header unless told
# otherwise), and so a developer's build shows a unit that includes less than it uses.
set(CELVANE_PCH_STD <algorithm> <array> <charconv> <cmath> <cstdint> <cstring> <functional> <limits>
    <map> <memory> <optional> <string> <string_view> <unordered_map> <utility> <vector>)
set(CELVANE_PCH_QT <QtWidgets>)
set(CELVANE_PCH_QTTEST <QTest>)
# Names the lists (STD, GTEST, QT, QTTEST) of headers the target's units share.
function(celvane_precompile target)
  if(NOT CELVANE_PCH)
    return()
  endif()
  set(headers)
  foreach(list IN LISTS ARGN)
    if(list STREQUAL "GTEST")
      list(APPEND headers <gtest/gtest.h>)
    else()
      list(APPEND headers ${CELVANE_PCH_${list}})
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Every folder is one library whose sources are all .cpp files below it, so that
# adding a unit never means editing a list in two places.
# EXCLUDE names files (relative to the project) that belong to an executable instead.
function(celvane_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPENDS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    celvane_precompile(${name} STD)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
  if(ARG_DEPENDS)
    if(sources)
      target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    else()
      target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    endif()
  endif()
endfunction()

include(GoogleTest)

# One test program per folder of tests/. CTest runs it whole, in its order
# ("model/whole") and shuffled ("model/shuffled", always the same shuffle for the
# same cases): that shows a case that leaves something behind which another
# trips on, or that passes only after another. With CELVANE_TEST_EACH_CASE each
# of its GoogleTest cases runs alone as well ("model/FormulaTest.Writing..."),
# which shows the latter for certain, runs the cases in parallel and names a
# failure by its case. The whole runs are started first, being the longest.
# EXCLUDE names files (relative to tests/) that a library of their own holds.
function(celvane_test_dir dir)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM found ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(NOT found)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${dir}")
  add_executable(${target} ${found})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} test_data GTest::gtest GTest::gtest_main)
  # The cases' own code is thin and compiles once per run: optimising it costs more than it saves.
  if(CELVANE_TESTS_O0)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  celvane_precompile(${target} STD GTEST)
  add_test(NAME ${dir}/whole COMMAND ${target} --gtest_brief=1)
  add_test(NAME ${dir}/shuffled COMMAND ${target} --gtest_brief=1 --gtest_shuffle --gtest_random_seed=1)
  set_tests_properties(${dir}/whole ${dir}/shuffled PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                                             LABELS whole COST 1000)
  if(CELVANE_TEST_EACH_CASE)
    gtest_discover_tests(${target} TEST_PREFIX "${dir}/" DISCOVERY_TIMEOUT 120
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS case)
  endif()
endfunction()
