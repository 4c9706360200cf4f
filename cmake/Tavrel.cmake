# SPDX-License-Identifier: GPL-3.0-or-later
# Shared build helpers.

# tavrel_library(NAME [FOLDERS f...] [EXCLUDE f...] DEPS d...): one static library made of
# every source below the current folder, or below the FOLDERS given, leaving out the EXCLUDE
# folders (the parts that are libraries of their own). Sources are globbed so that a new file
# in a folder needs no edit here. DEPS name what the sources include, nothing more.
function(tavrel_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;DEPS" ${ARGN})
  set(roots)
  foreach(folder ${ARG_FOLDERS})
    list(APPEND roots ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  endforeach()
  if(NOT roots)
    set(roots ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(root ${roots})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.h)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX ".*/CMakeFiles/.*")
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/.*")
  endforeach()
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX ".*\\.cpp$")
  if(compiled)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose code has not been written yet still names its library.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tavrel_add_subdirs(): adds every direct child folder that has a CMakeLists.txt, so the
# test tree grows by adding folders, not by editing a shared list.
function(tavrel_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

include(GoogleTest)

# tavrel_add_test(NAME [WIDGETS] SOURCES src... LIBS lib... ENV VAR=value... LABELS l...
#                 TIMEOUT s)
# Registers one GoogleTest executable with the environment it runs in, and each of its
# cases with ctest as a test of its own (<NAME>.<Suite>.<Case>), so ctest runs the cases of
# one suite side by side. NAME is <folder>_<topic>_test after the folder below tests/ and
# what the suite covers. Every case gets its own empty home (tests/support/main/CaseHome.cpp,
# below testhome/NAME/), so no case reads or writes the user's settings or another case's,
# and widget tests run on the offscreen platform. WIDGETS gives the test the main of
# tests/support that holds an application object for the whole run; a test that uses the
# helpers there names tavrel_test_support in LIBS. TIMEOUT is per case.
function(tavrel_add_test name)
  cmake_parse_arguments(ARG "WIDGETS" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/main/CaseHome.cpp)
  if(ARG_WIDGETS)
    set(main tavrel_test_widget_main)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main} GTest::gtest GTest::gmock)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # The cases are listed when ctest runs, from the executable built last.
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # gtest_discover_tests flattens list values, so the environment and the labels, which are
  # lists, are set on the listed cases by a file of our own that ctest reads after its list.
  set(env "QT_QPA_PLATFORM=offscreen" "TAVREL_TEST_HOME=${CMAKE_BINARY_DIR}/testhome/${name}"
      "TAVREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "TAVREL_BINARY_DIR=${CMAKE_BINARY_DIR}"
      "ASAN_OPTIONS=detect_leaks=0" ${ARG_ENV})
  set(properties ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${properties}
       "foreach(test IN LISTS ${name}_TESTS)\n"
       "  set_tests_properties(\"\${test}\" PROPERTIES\n"
       "    ENVIRONMENT [==[${env}]==] LABELS [==[${ARG_LABELS}]==])\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()
