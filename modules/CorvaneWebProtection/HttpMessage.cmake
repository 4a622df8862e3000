# The module's view of one HTTP proxy message and the proxy's status codes, in the module's static core's
# neighbourhood (the core itself links it).
corvane_static_library(CorvaneWebProtectionHttpMessage
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/src/Error.cpp
        ${CMAKE_CURRENT_LIST_DIR}/src/HttpMessage.cpp
    PUBLIC_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/src
    LINK VendorSdkHeaders CorvaneCommonAll Boost::headers)

corvane_test(CorvaneWebProtectionHttpMessageTests
    SOURCES
        $<TARGET_OBJECTS:VendorHttpProxyExports>
        ${CMAKE_CURRENT_LIST_DIR}/tests/HttpMessageTest.cpp
    LINK CorvaneWebProtectionHttpMessage VendorHttpProxyCore CorvaneTestSupport CorvaneSoapTestServer
    LABELS WebProtection)
target_include_directories(CorvaneWebProtectionHttpMessageTests PRIVATE ${CMAKE_SOURCE_DIR}/common/base/tests
    ${CMAKE_SOURCE_DIR}/vendor/httproxy/tests)
target_sources(CorvaneWebProtectionHttpMessageTests PRIVATE ${CMAKE_SOURCE_DIR}/vendor/httproxy/tests/HttpProxyTestSupport.cpp)
