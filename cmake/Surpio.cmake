# Build conventions shared by every target of the project.

# Flags for our own code: warnings (errors with SURPIO_WERROR), optional
# sanitizers.
add_library(surpio_options INTERFACE)
target_compile_features(surpio_options INTERFACE cxx_std_20)
target_compile_options(surpio_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra $<$<BOOL:${SURPIO_WERROR}>:-Werror>>)
# GCC 12 at -O2 and above reports "literal" + std::string as an overlapping
# memcpy (a known false positive of its -Wrestrict); later releases do not.
# At -O3 its -Warray-bounds and -Wstringop-overflow misread inlined string and
# vector copies the same way: they stay warnings there, not errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(surpio_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict
    -Wno-error=array-bounds -Wno-error=stringop-overflow>)
endif()
if(SURPIO_SANITIZE AND SURPIO_TSAN)
  message(FATAL_ERROR "SURPIO_SANITIZE and SURPIO_TSAN need separate builds")
endif()
# Sanitizer reports need line tables, not full debug information; -g1 keeps
# the CI builds quicker.
if(SURPIO_SANITIZE OR SURPIO_TSAN)
  target_compile_options(surpio_options INTERFACE -g1)
  # They also link a hundred test programs: lld does it in a third of the time.
  find_program(SURPIO_LLD ld.lld)
  if(SURPIO_LLD)
    target_link_options(surpio_options INTERFACE -fuse-ld=lld)
  endif()
endif()
if(SURPIO_SANITIZE)
  # A test's own sources are checked for memory errors only: the code they
  # exercise keeps both checks, and undefined-behaviour checks in a hundred
  # test files cost a quarter of the build.
  target_compile_options(surpio_options INTERFACE
    $<IF:$<BOOL:$<TARGET_PROPERTY:SURPIO_TEST_CODE>>,-fsanitize=address,-fsanitize=address$<COMMA>undefined>
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(surpio_options INTERFACE -fsanitize=address,undefined)
endif()
if(SURPIO_TSAN)
  target_compile_options(surpio_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(surpio_options INTERFACE -fsanitize=thread)
endif()

# A static library built into several deliverables (and so position independent).
function(surpio_static_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC surpio_options ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# A shared library deliverable (or test plug-in): only extern "C" exports are visible.
function(surpio_shared_library name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${SURPIO_OUTPUT_DIR})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  target_link_libraries(${name} PRIVATE surpio_options ${ARG_LIBS})
endfunction()

# A program (deliverable or test tool) placed beside the deliverables.
function(surpio_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SURPIO_OUTPUT_DIR})
  target_link_libraries(${name} PRIVATE surpio_options ${ARG_LIBS})
endfunction()

# A GoogleTest executable, registered with CTest as one test: one process per
# executable keeps the sanitizer start-up cost and shared fixtures to one run.
# THREADED marks a test of code that runs on several threads: it carries the
# CTest label "threaded" and joins surpio_threaded_tests, the target that the
# ThreadSanitizer build builds and runs.
function(surpio_test name)
  cmake_parse_arguments(ARG "THREADED;OWN_PCH" "WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES SURPIO_TEST_CODE ON)
  # Every test source includes GoogleTest: its headers are compiled once for
  # all tests (a test with other compile options, such as Qt's, says OWN_PCH
  # and brings its own).
  if(NOT ARG_OWN_PCH)
    foreach(source ${ARG_SOURCES})
      if(source MATCHES "\\.c$")
        set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    target_precompile_headers(${name} REUSE_FROM surpio_test_pch)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE surpio_options GTest::gtest GTest::gtest_main ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    SURPIO_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    SURPIO_BIN_DIR="${SURPIO_OUTPUT_DIR}")
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(ARG_THREADED)
    set_tests_properties(${name} PROPERTIES LABELS threaded)
    set_property(GLOBAL APPEND PROPERTY SURPIO_THREADED_TESTS ${name})
  endif()
endfunction()

# surpio_test_pch: the precompiled GoogleTest headers the tests share. Call
# once, in the folder of the tests, before any test is defined.
function(surpio_test_pch_target)
  add_library(surpio_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  set_target_properties(surpio_test_pch PROPERTIES SURPIO_TEST_CODE ON)
  target_link_libraries(surpio_test_pch PRIVATE surpio_options GTest::gtest)
  target_precompile_headers(surpio_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <cstdint> <functional> <memory> <span> <string> <string_view>
    <vector>)
endfunction()

# surpio_threaded_tests: every THREADED test with what it loads or runs (its
# own dependencies). Call once, after every test is defined.
function(surpio_threaded_tests_target)
  get_property(tests GLOBAL PROPERTY SURPIO_THREADED_TESTS)
  add_custom_target(surpio_threaded_tests)
  if(tests)
    add_dependencies(surpio_threaded_tests ${tests})
  endif()
endfunction()

# The layers below the runtime (shared sources, plug-ins, test tooling) never
# link a runtime target, directly or through another target: configuring stops
# when one does. Call once, after every target is defined.
function(surpio_check_layering)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(own DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND targets ${own})
    list(APPEND dirs ${subdirs})
  endwhile()
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
    if(NOT dir MATCHES "^(shared|plugins|tools)(/|$)")
      continue()
    endif()
    set(seen "")
    set(work ${target})
    while(work)
      list(POP_FRONT work current)
      get_target_property(links ${current} LINK_LIBRARIES)
      foreach(link IN LISTS links)
        if(NOT TARGET ${link} OR link IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${link})
        get_target_property(imported ${link} IMPORTED)
        if(imported)
          continue()
        endif()
        get_target_property(linkDir ${link} SOURCE_DIR)
        file(RELATIVE_PATH linkDir ${PROJECT_SOURCE_DIR} ${linkDir})
        if(linkDir MATCHES "^runtime(/|$)")
          message(FATAL_ERROR "${target} (${dir}) links the runtime target ${link} (${linkDir})")
        endif()
        list(APPEND work ${link})
      endforeach()
    endwhile()
  endforeach()
endfunction()

# Sets out_var to whether the C compiler builds 32-bit freestanding images; the
# firmware fixtures and the firmware model are rebuilt from source only then.
# Probed once per configure run.
function(surpio_check_m32 out_var)
  get_property(probed GLOBAL PROPERTY SURPIO_M32_WORKS SET)
  if(NOT probed)
    set(probe ${CMAKE_BINARY_DIR}/probe_m32)
    file(WRITE ${probe}.c "void _start(void) {}\n")
    execute_process(
      COMMAND ${CMAKE_C_COMPILER} -m32 -ffreestanding -nostdlib -static ${probe}.c -o ${probe}.elf
      RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
      set_property(GLOBAL PROPERTY SURPIO_M32_WORKS ON)
    else()
      set_property(GLOBAL PROPERTY SURPIO_M32_WORKS OFF)
    endif()
  endif()
  get_property(works GLOBAL PROPERTY SURPIO_M32_WORKS)
  set(${out_var} ${works} PARENT_SCOPE)
endfunction()

# The desktop program's folders from the bottom up: a source or header of one
# includes the program's headers only from its own folder or from one listed
# before it. pages, stats and shell/window build into one library and use
# each other, so they share the top place. pages/page_item.h is the interface
# through which the main items' display rules take a page's item; it includes
# nothing of the program and stands with the items. A folder not listed (or a
# source straight in desktop/shell) stops configuring, so a new one is placed
# on purpose.
set(SURPIO_DESKTOP_LAYERS
  "binding" "widgets" "shell/language" "shell/images" "shell/controls" "shell/forms"
  "shell/items" "shell/device" "shell/files" "shell/panels" "pages|stats|shell/window")
set(SURPIO_DESKTOP_LAYER_OF_FILE "pages/page_item.h=shell/items")

# rankVar: the place in SURPIO_DESKTOP_LAYERS of path (relative to desktop/).
function(surpio_desktop_layer path rankVar)
  set(lookup ${path})
  foreach(entry IN LISTS SURPIO_DESKTOP_LAYER_OF_FILE)
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 file)
    if(path STREQUAL file)
      list(GET pair 1 lookup)
      set(lookup "${lookup}/")
    endif()
  endforeach()
  set(rank 0)
  foreach(layer IN LISTS SURPIO_DESKTOP_LAYERS)
    string(REPLACE "|" ";" folders "${layer}")
    foreach(folder IN LISTS folders)
      string(FIND "${lookup}" "${folder}/" at)
      if(at EQUAL 0)
        set(${rankVar} ${rank} PARENT_SCOPE)
        return()
      endif()
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  message(FATAL_ERROR "desktop/${path} lies in no folder of SURPIO_DESKTOP_LAYERS (cmake/Surpio.cmake)")
endfunction()

# Stops configuring at the first include of the desktop program that runs up
# its folders, naming the file, its line and the folders.
function(surpio_check_desktop_includes)
  set(root ${PROJECT_SOURCE_DIR}/desktop)
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/*.h ${root}/*.cpp ${root}/*.inc)
  foreach(file IN LISTS files)
    surpio_desktop_layer(${file} own)
    file(STRINGS ${root}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"desktop/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"desktop/([^\"]+)\".*$" "\\1" included "${line}")
      surpio_desktop_layer(${included} theirs)
      if(theirs GREATER own)
        list(GET SURPIO_DESKTOP_LAYERS ${own} ownLayer)
        list(GET SURPIO_DESKTOP_LAYERS ${theirs} theirLayer)
        message(FATAL_ERROR "desktop/${file} (${ownLayer}) includes desktop/${included} "
                            "(${theirLayer}), a folder above its own: ${line}")
      endif()
    endforeach()
  endforeach()
endfunction()
