# The kernel's remote-call hosting, against real sockets in a private socket folder.
corvane_test(CorvaneServiceKernelHostingTests
    SOURCES
        HostingCallbacksTest.cpp
        HostingServerTest.cpp
        HostingSetTest.cpp
    LINK CorvaneServiceKernelHosting CorvaneTestSupport
    LABELS hosting)
target_include_directories(CorvaneServiceKernelHostingTests PRIVATE ${CMAKE_SOURCE_DIR}/common/base/tests)
