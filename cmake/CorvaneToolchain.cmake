# Compiler, flags and caching shared by every target of the suite.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
# Line tables are enough for readable crash reports and keep compile and link time down. They are kept compressed,
# in objects and in what is linked from them: every desktop page-test program carries the pages' line tables, and
# uncompressed the build folder outgrew the free disk of a build machine (the desktop's test programs alone took
# 2 GB). gdb and addr2line read compressed sections as they are.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -gz=zlib -DNDEBUG")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -gz=zlib -DNDEBUG")
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_RELWITHDEBINFO "-Wl,--compress-debug-sections=zlib")
endforeach()

# Every library exports only what it marks; types that cross a library border say so themselves.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Source paths in throw sites and log lines read relative to the repository, as the suite names them,
# whether the generator hands the compiler absolute paths or paths relative to the build folder.
file(RELATIVE_PATH CORVANE_SOURCE_FROM_BUILD "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
add_compile_options(-Wall -Wextra -Wno-unused-parameter "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
if(CORVANE_SOURCE_FROM_BUILD)
    string(REGEX REPLACE "/$" "" CORVANE_SOURCE_FROM_BUILD "${CORVANE_SOURCE_FROM_BUILD}")
    add_compile_options("-ffile-prefix-map=${CORVANE_SOURCE_FROM_BUILD}/=")
endif()

# Batched compilation: the files of each target are compiled together in batches (a unity build), so the headers
# they share are read, and the inline and template code they share is instantiated and optimised, once per batch
# instead of once per file. Files whose file-local names clash with another file's of the same target stay alone
# (SKIP_UNITY_BUILD_INCLUSION next to their target). OFF compiles every file alone without precompiled headers.
# CI builds batched and then compiles every batched file alone (tools/check-includes), so a file that misses an
# include of its own is caught.
option(CORVANE_BATCHED_BUILD "Compile each target's files in batches, over precompiled headers where those are on" ON)
if(CORVANE_BATCHED_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CORVANE_BATCH_SIZE 8 CACHE STRING "Files per batch (0: every file of a target in one batch)")
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${CORVANE_BATCH_SIZE})
endif()
# The targets that name a precompiled header (corvane_precompile_headers) build faster over it. But the include check
# compiles every file that had one put in front of it again alone, where without one a batch's first file and a
# test file compiled alone are already compiled as they stand: where the check follows the build, as in CI, the
# headers cost more processor time than they save, and .ci/run turns them off.
option(CORVANE_PRECOMPILED_HEADERS "Compile the targets that name a precompiled header over it (batched build only)" ON)

# A threaded linker where one is installed: linking the programs and libraries with their line tables is a good
# part of a cold build and of every incremental one.
option(CORVANE_FAST_LINKER "Link with lld when it is installed" ON)
if(CORVANE_FAST_LINKER)
    find_program(CORVANE_LLD ld.lld)
    if(CORVANE_LLD)
        foreach(kind EXE SHARED MODULE)
            string(APPEND CMAKE_${kind}_LINKER_FLAGS " -fuse-ld=lld")
        endforeach()
    endif()
endif()

# The fuzzing build (tests/fuzz): clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer over every
# library the fuzz targets link. Build only the fuzz_* targets in it.
option(CORVANE_FUZZ "Build the fuzz targets as libFuzzer programs under ASan and UBSan (clang only)" OFF)
if(CORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "CORVANE_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# The thread-sanitizer build (tools/thread-sanitizer, a stage of .ci/run, in a build folder of its own): GCC's
# ThreadSanitizer over every library and program the chosen tests link, so a race in the suite's code fails the
# test that ran into it. Build only the target thread-sanitizer-tests in it; corvane_test gives the chosen test
# programs (CORVANE_THREAD_SANITIZER_TESTS) the label thread-sanitizer and the suppressions file's settings. The
# suite's own code compiles at -O1 there: 15-25% less processor time than -O2 on its heaviest files, which a stage
# CI runs on every change needs more than speed; test code stays at -O0, both with line tables, which the reports
# read.
option(CORVANE_THREAD_SANITIZER "Build the thread-sanitizer tests under ThreadSanitizer (GCC)" OFF)
# The test programs the thread-sanitizer build runs: the unit and in-process tests of every room of the suite (the
# modules, the service and its kernel, the programs and their client library, the stand-ins, the engine vendor's
# libraries, the platform layers, the helper libraries and the fake service the programs' tests run), each room a
# regular expression over its path from the source root that matches the folder a program is declared in (its tests
# folder, or the room itself where a CMake file of the room declares it). A program leaves the build only by its name
# in tools/thread-sanitizer, which sets the two lists below: named with its reason (CORVANE_THREAD_SANITIZER_LEFT_OUT),
# or as a program that starts the service and programs of the install tree, which run beside it unobserved
# (CORVANE_THREAD_SANITIZER_INTEGRATION; its label integration gives the reason). The stage checks that every room
# with threads or locks in its sources has its test programs here or named, that every program labelled integration
# is named, and that every program named so starts the service or a program of the install tree.
set(CORVANE_THREAD_SANITIZER_TESTS
    "modules/[^/]+" "service/[^/]+" "programs/[^/]+" "outside/[^/]+" "vendor/[^/]+" "platform/[^/]+"
    "internal_libraries/[^/]+" "common/base" "tests/fake_service")
set(CORVANE_THREAD_SANITIZER_LEFT_OUT "" CACHE STRING "Test programs the thread-sanitizer build leaves out")
set(CORVANE_THREAD_SANITIZER_INTEGRATION "" CACHE STRING
    "Test programs the thread-sanitizer build leaves out as starting the service or programs of the install tree")
# Reports known to be benign, each with its reason (tests/thread-sanitizer.supp).
set(CORVANE_THREAD_SANITIZER_SUPPRESSIONS "${CMAKE_CURRENT_LIST_DIR}/../tests/thread-sanitizer.supp")
if(CORVANE_THREAD_SANITIZER)
    if(CORVANE_FUZZ)
        message(FATAL_ERROR "CORVANE_THREAD_SANITIZER and CORVANE_FUZZ need build folders of their own")
    endif()
    # At -O1 the compiler keeps symbols -O2 folds away, some of them unique (std::piecewise_construct), and a
    # library with a unique symbol is never unloaded: without them, as at -O2, the module libraries the tests watch
    # go at dlclose. The normal build's tests watch the product's own.
    # -Wno-tsan: GCC warns of each atomic_thread_fence, which the sanitizer does not model, at the line that makes
    # it: the suite's code makes none, and boost.asio's fenced blocks (the proxies' and the test servers') would
    # fail the build with warnings as errors for a line of boost's.
    add_compile_options(-fsanitize=thread -Wno-tsan $<$<COMPILE_LANGUAGE:CXX>:-fno-gnu-unique>)
    add_link_options(-fsanitize=thread)
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -gz=zlib -DNDEBUG")
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -gz=zlib -DNDEBUG")
    add_custom_target(thread-sanitizer-tests)
    # Every test program with its folder and whether the build runs it, for the stage's check of the rooms.
    set(CORVANE_THREAD_SANITIZER_PROGRAMS "${CMAKE_BINARY_DIR}/thread-sanitizer-programs.txt")
    file(WRITE "${CORVANE_THREAD_SANITIZER_PROGRAMS}" "")
endif()

# Warnings as errors for the suite's own code (CI sets it): the third-party headers come in as system headers,
# whose warnings the compiler leaves out, and the generated web-service code compiles with -w.
option(CORVANE_WARNINGS_AS_ERRORS "Fail the compile of the suite's own code on any warning" OFF)
if(CORVANE_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()

find_program(CORVANE_CCACHE ccache)
if(CORVANE_CCACHE)
    # A clean clone in another folder still hits the cache.
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        ${CORVANE_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

# corvane_optimize_lightly(<target>...): -O1 in place of -O2 for code whose speed no one can see: the desktop's
# pages, the tray and the service clients they share run while a person looks at a page, and wait on the service
# or on that person. Optimising their template-heavy glue at -O2 took a fifth more of their compile time
# (the pages 15-25%, the clients about 25%) for nothing a user notices. Debug builds keep their own level.
function(corvane_optimize_lightly)
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
    endforeach()
endfunction()
