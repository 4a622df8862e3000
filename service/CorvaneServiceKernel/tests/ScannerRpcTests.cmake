# The scanner's server object over real sockets: against a scanner module the test drives, and against the real
# scanner module and scan history. The definitions version is read below the engine folder that the running
# program's own folder leads to ("../../Antimalware Engine/3.0.129.0"), so the program runs from a layout of its
# own, <root>/Corvane/11/<program>, whose engine folder is a link to "engine" in the working folder of the process
# (/proc/self/cwd): a test builds that folder inside its private folder and moves into it, so nothing is written
# into the build tree.
set(SCANNER_RPC_TEST_ROOT "${CMAKE_BINARY_DIR}/test-install/CorvaneServiceKernelScanner")
file(MAKE_DIRECTORY "${SCANNER_RPC_TEST_ROOT}/Corvane/11" "${SCANNER_RPC_TEST_ROOT}/Antimalware Engine")
file(CREATE_LINK "/proc/self/cwd/engine" "${SCANNER_RPC_TEST_ROOT}/Antimalware Engine/3.0.129.0" SYMBOLIC)

corvane_test(CorvaneServiceKernelScannerRpcTests
    SOURCES
        scanner/DefinitionsVersionTest.cpp
        scanner/RealScannerModuleTest.cpp
        scanner/ScannerRpcTest.cpp
    LINK
        CorvaneServiceKernelHosting
        CorvaneScannerCore
        CorvaneScannerHistoryCore
        CorvaneEngineFakes
        CorvaneTestSupport
        sqlitepp
    LABELS hosting)
set_target_properties(CorvaneServiceKernelScannerRpcTests PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${SCANNER_RPC_TEST_ROOT}/Corvane/11")
# The modules' own headers are reached by their place in the tree, since every module names its files alike.
target_include_directories(CorvaneServiceKernelScannerRpcTests PRIVATE
    ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/common/base/tests)
target_compile_definitions(CorvaneServiceKernelScannerRpcTests PRIVATE
    CORVANE_SCANNING_TEST_CLIENT="$<TARGET_FILE:ScanningTestClient>")
add_dependencies(CorvaneServiceKernelScannerRpcTests ScanningTestClient)
