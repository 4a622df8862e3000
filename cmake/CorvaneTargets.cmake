# Target kinds of the suite. Deliverables land in the install tree under the file names the suite loads
# them by (a library the suite calls "X.dll" is libX.so, a program "X.exe" is X).

# corvane_static_library(<name> SOURCES ... [PUBLIC_INCLUDE ...] [LINK ...] [PRIVATE_LINK ...])
# A position-independent archive linked into each deliverable that needs it, so every library keeps its
# own copy of the process-wide holders (the logger holder above all).
function(corvane_static_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_INCLUDE;LINK;PRIVATE_LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(ARG_PUBLIC_INCLUDE)
        target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDE})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE ${ARG_PRIVATE_LINK})
endfunction()

# corvane_shared_library(<name> SOURCES ... [OUTPUT_DIRECTORY dir] [LINK ...] [PRIVATE_LINK ...])
# A deliverable library in the install folder (or the given engine folder).
function(corvane_shared_library name)
    cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;PUBLIC_INCLUDE;LINK;PRIVATE_LINK" ${ARGN})
    if(NOT ARG_OUTPUT_DIRECTORY)
        set(ARG_OUTPUT_DIRECTORY "${CORVANE_INSTALL_DIR}")
    endif()
    add_library(${name} SHARED ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}"
        BUILD_RPATH "\$ORIGIN")
    # In the fuzzing build the sanitizers' runtime comes with the program, so a library leaves its symbols open.
    # Added to the link options the toolchain gives every target (the thread sanitizer's runtime), not in their place.
    if(NOT CORVANE_FUZZ)
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    if(ARG_PUBLIC_INCLUDE)
        target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDE})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE ${ARG_PRIVATE_LINK})
endfunction()

# corvane_program(<name> SOURCES ... [LINK ...])
# A deliverable program in the install folder.
function(corvane_program name)
    cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;LINK" ${ARGN})
    if(NOT ARG_OUTPUT_DIRECTORY)
        set(ARG_OUTPUT_DIRECTORY "${CORVANE_INSTALL_DIR}")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}"
        BUILD_RPATH "\$ORIGIN")
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
    corvane_sign_program(${name})
endfunction()

# corvane_precompile_headers(<target> <target_precompile_headers arguments>...)
# The target's precompiled header, in the batched build with CORVANE_PRECOMPILED_HEADERS on; nothing otherwise, so
# each of its files then compiles over what it includes itself.
function(corvane_precompile_headers target)
    if(CORVANE_BATCHED_BUILD AND CORVANE_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} ${ARGN})
    endif()
endfunction()

# corvane_test_code(<target>...)
# Test code (test programs, and the fakes only tests load) is compiled for build time, not speed: it is most of what
# CI compiles, and the code under test keeps its own optimisation in the libraries it links. The thread-sanitizer
# build keeps the line tables: its reports name the lines of both threads, often one of them in a test.
function(corvane_test_code)
    if(CORVANE_THREAD_SANITIZER)
        set(debug -g1)
    else()
        set(debug -g0)
    endif()
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE -O0 ${debug})
    endforeach()
endfunction()

# corvane_test(<name> SOURCES ... [ALONE ...] [LINK ...] [LABELS ...] [NETWORK_NAMESPACE] [TIMEOUT <seconds>])
# A GoogleTest program of one component. Its main gives every test run fresh data and socket folders. Its test
# files are compiled in batches (below); those named under ALONE, whose file-local helpers share names with
# another file's or that take long enough alone to make one of the build's longest steps in a batch, are compiled
# alone. With NETWORK_NAMESPACE its main, run as root, enters a network namespace of
# its own before anything else and leaves CORVANE_NETFILTER on there: the only place packet-filter tests run. Each
# test case is given TIMEOUT seconds (120 unless named), for the few roads that run many steps in one case.
function(corvane_test name)
    cmake_parse_arguments(ARG "NETWORK_NAMESPACE" "TIMEOUT" "SOURCES;ALONE;LINK;LABELS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES} ${ARG_ALONE})
    if(ARG_ALONE)
        set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    corvane_test_code(${name})
    if(ARG_NETWORK_NAMESPACE)
        set(test_main CorvaneTestMainNetworkNamespace)
    else()
        set(test_main CorvaneTestMain)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LINK} ${test_main} GTest::gtest GTest::gmock)
    if(CORVANE_BATCHED_BUILD)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        set(c_sources ${ARG_SOURCES})
        list(FILTER c_sources INCLUDE REGEX "\\.c$")
        if(c_sources)
            set_source_files_properties(${c_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endif()
    corvane_precompile_headers(${name} REUSE_FROM CorvanePrecompiledTest)
    set(test_properties TIMEOUT ${ARG_TIMEOUT})
    if(CORVANE_THREAD_SANITIZER)
        corvane_thread_sanitizer_test(${name} "${ARG_LABELS}" "${ARG_SOURCES};${ARG_ALONE}" chosen)
        # What the sanitizer does not see, put where it sees it (tests/support/src/ThreadSanitizerSupport.cpp).
        set(support "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/support/src/ThreadSanitizerSupport.cpp")
        target_sources(${name} PRIVATE "${support}")
        set_source_files_properties("${support}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
        target_link_options(${name} PRIVATE -Wl,--export-dynamic-symbol=pthread_mutex_clocklock
            -Wl,--export-dynamic-symbol=mremap)
        if(chosen)
            list(APPEND ARG_LABELS thread-sanitizer)
            # The sanitizer makes the code some five to fifteen times slower.
            math(EXPR timeout "${ARG_TIMEOUT} * 5")
            # No thread-leak reports: a child forked from a test program that ends without starting a program (a
            # death test, a start that fails) takes every thread of its parent for one of its own never joined,
            # and would end with the sanitizer's exit code in place of its own.
            set(test_properties TIMEOUT ${timeout}
                ENVIRONMENT
                "TSAN_OPTIONS=suppressions=${CORVANE_THREAD_SANITIZER_SUPPRESSIONS}:second_deadlock_stack=1:report_thread_leaks=0")
        endif()
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${test_properties})
    # The labels are set by a file of their own that ctest reads after the discovered tests (whose names the
    # discovery leaves in ${name}_TESTS): handed to the discovery with the other properties, a list of labels would
    # reach set_tests_properties flattened into the names and values after it, and each test keep only the first.
    if(ARG_LABELS)
        set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
        file(WRITE "${labels_file}"
            "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\nendif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
    endif()
endfunction()

# corvane_thread_sanitizer_test(<name> <labels> <sources> <result variable>)
# Whether the thread-sanitizer build runs the test program: one in a folder of CORVANE_THREAD_SANITIZER_TESTS that
# tools/thread-sanitizer does not name. A program leaves the stage only by name there: named with its reason
# (CORVANE_THREAD_SANITIZER_LEFT_OUT), or as one that starts the service or programs of the install tree
# (CORVANE_THREAD_SANITIZER_INTEGRATION, whose label integration is the reason). A program labelled integration that
# the script does not name is not built either, and the stage's check fails naming it. A chosen program is built by
# the target thread-sanitizer-tests. Each program is written to the list of programs with its folder, how it was
# chosen ("chosen", "integration", "unnamed-integration", "left-out" or "outside", a folder the build does not run),
# its labels and its source files (from the source root), which the stage's check reads.
function(corvane_thread_sanitizer_test name labels sources result)
    set(${result} FALSE PARENT_SCOPE)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(how outside)
    foreach(pattern IN LISTS CORVANE_THREAD_SANITIZER_TESTS)
        if(folder MATCHES "^${pattern}(/|$)")
            set(how chosen)
            break()
        endif()
    endforeach()
    if(name IN_LIST CORVANE_THREAD_SANITIZER_INTEGRATION)
        set(how integration)
    elseif(name IN_LIST CORVANE_THREAD_SANITIZER_LEFT_OUT)
        set(how left-out)
    elseif("integration" IN_LIST labels)
        set(how unnamed-integration)
    endif()
    set(files)
    foreach(source IN LISTS sources)
        if(source STREQUAL "" OR source MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        file(RELATIVE_PATH source "${CMAKE_SOURCE_DIR}" "${source}")
        list(APPEND files "${source}")
    endforeach()
    string(REPLACE ";" "," label_text "${labels}")
    file(APPEND "${CORVANE_THREAD_SANITIZER_PROGRAMS}" "${folder}\t${name}\t${how}\t${label_text}\t${files}\n")
    if(how STREQUAL "chosen")
        add_dependencies(thread-sanitizer-tests ${name})
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

# Test programs. Each test file reads GoogleTest, GoogleMock, Boost and the suite's headers, and at -O0 reading them
# is most of what compiling it costs: the test files of one program are compiled together in batches (unity
# build) over one precompiled header of those libraries, shared by every test program. The precompiled header is
# made by a target of its own with the test programs' flags, since GCC takes it only where optimisation,
# position-independence and macros match.
set(CORVANE_TEST_PRECOMPILED_HEADERS
    <algorithm> <atomic> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string>
    <thread> <vector> <boost/filesystem.hpp> <gtest/gtest.h> <gmock/gmock.h>)
# C sources (the vendor stand-ins' C interfaces are checked from C too) compile as they are.
list(TRANSFORM CORVANE_TEST_PRECOMPILED_HEADERS REPLACE ">$" "$<ANGLE-R>")
list(TRANSFORM CORVANE_TEST_PRECOMPILED_HEADERS PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
list(TRANSFORM CORVANE_TEST_PRECOMPILED_HEADERS APPEND ">")
file(WRITE "${CMAKE_BINARY_DIR}/precompiled/TestProgram.cpp" "int main() { return 0; }\n")
add_executable(CorvanePrecompiledTest "${CMAKE_BINARY_DIR}/precompiled/TestProgram.cpp")
corvane_test_code(CorvanePrecompiledTest)
target_link_libraries(CorvanePrecompiledTest PRIVATE Boost::headers Boost::filesystem GTest::gtest GTest::gmock)
corvane_precompile_headers(CorvanePrecompiledTest PRIVATE ${CORVANE_TEST_PRECOMPILED_HEADERS})

# Gives the target the product version as its version resource reads it ("11,12,945,9202"), as a wide-text
# compile definition: CORVANE_VERSION_TEXT unless another name is given.
function(corvane_version_text target)
    set(definition CORVANE_VERSION_TEXT)
    if(ARGC GREATER 1)
        set(definition ${ARGV1})
    endif()
    string(REPLACE "." "," text "${PROJECT_VERSION}")
    target_compile_definitions(${target} PRIVATE ${definition}=L"${text}")
endfunction()

# corvane_compile_rejects(<name> SOURCE <file> [LINK ...] [LABELS ...])
# Checks that code a test must not be able to write does not compile. The file holds cases under
# `#if REJECTED_CASE == 0` (which must compile, so that a broken setup does not pass for a rejection) and
# `#elif REJECTED_CASE == <n>  // "<text the error must hold>"`; the test compiles each with the flags of an object
# library made for it (never built: compile_commands.json carries its command) and expects each rejected case to
# fail with its text.
function(corvane_compile_rejects name)
    cmake_parse_arguments(ARG "" "SOURCE" "LINK;LABELS" ${ARGN})
    get_filename_component(source "${ARG_SOURCE}" ABSOLUTE)
    add_library(${name} OBJECT EXCLUDE_FROM_ALL "${source}")
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
    set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    corvane_test_code(${name})
    add_test(NAME ${name}
             COMMAND python3 "${PROJECT_SOURCE_DIR}/tests/support/compile-rejects"
                     "${CMAKE_BINARY_DIR}/compile_commands.json" "${source}")
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
