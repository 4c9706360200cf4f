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

# tavrel_add_test(NAME [WIDGETS] SOURCES src... LIBS lib... ENV VAR=value... LABELS l...
#                 TIMEOUT s)
# Registers one GoogleTest executable with ctest and the environment it runs in. NAME is
# <folder>_<topic>_test after the folder below tests/ and what the suite covers. Every test
# gets its own empty XDG folders, so no test reads or writes the user's settings, and widget
# tests run on the offscreen platform. WIDGETS gives the test the main of tests/support that
# holds an application object for the whole run; a test that uses the helpers there names
# tavrel_test_support in LIBS.
function(tavrel_add_test name)
  cmake_parse_arguments(ARG "WIDGETS" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    set(main tavrel_test_widget_main)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main} GTest::gtest GTest::gmock)
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/run;HOME=${home};TAVREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};TAVREL_BINARY_DIR=${CMAKE_BINARY_DIR};ASAN_OPTIONS=detect_leaks=0;${ARG_ENV}")
  file(MAKE_DIRECTORY ${home}/config ${home}/run)
  # The runtime folder must be the user's alone, as a session's is.
  file(CHMOD ${home}/run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
