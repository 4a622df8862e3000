# The kernel's remote-call hosting: the 25 interface servers on their sockets, the identification of the programs
# and their callback connections. Server objects that do not serve their module yet stand in for it; those that
# do reach the modules through the kernel's module set.
corvane_static_library(CorvaneServiceKernelHosting
    SOURCES
        src/Notifications/NotificationBaseImpl.cpp
        src/Notifications/NotificationCenter.cpp
        src/Notifications/NotificationKinds.cpp
        src/Notifications/NotificationTime.cpp
        src/Rpc/CallerFileCopy.cpp
        src/Rpc/CallerIdentity.cpp
        src/Rpc/CallerView.cpp
        src/Rpc/RpcHandles.cpp
        src/Rpc/RpcHandlesProtection.cpp
        src/Rpc/RpcHandlesScanning.cpp
        src/Rpc/RpcHandlesUpdates.cpp
        src/Rpc/RpcApplication.cpp
        src/Rpc/RpcApplicationUpdater.cpp
        src/Rpc/RpcAvcEngine.cpp
        src/Rpc/RpcDefinitionsUpdater.cpp
        src/Rpc/RpcDefinitionsUpdaterScheduler.cpp
        src/Rpc/RpcEmailProtection.cpp
        src/Rpc/RpcFeedback.cpp
        src/Rpc/RpcGamingMode.cpp
        src/Rpc/RpcHalvenet.cpp
        src/Rpc/RpcIgnoreList.cpp
        src/Rpc/RpcIncompatibles.cpp
        src/Rpc/RpcNetworkProtection.cpp
        src/Rpc/RpcNotice.cpp
        src/Rpc/RpcNotificationCenter.cpp
        src/Rpc/RpcPinCode.cpp
        src/Rpc/RpcPromo.cpp
        src/Rpc/RpcQuarantine.cpp
        src/Rpc/RpcRealTimeProtection.cpp
        src/Rpc/RpcRealTimeProtectionHistory.cpp
        src/Rpc/RpcReset.cpp
        src/Rpc/RpcScanner.cpp
        src/Rpc/RpcScannerHistory.cpp
        src/Rpc/RpcScannerScheduler.cpp
        src/Rpc/RpcTime.cpp
        src/Rpc/RpcWebProtection.cpp
        src/ProductEdition.cpp
    PUBLIC_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/src
    LINK
        CorvaneServiceKernelInterface
        CorvaneServiceKernelCore
        CorvaneLocalizationOptions
        sqlitepp
        rcf
        CorvaneCommonAll
        Boost::filesystem
        Boost::thread
        Boost::date_time)
# The product edition code sent with the notice and promotion checks.
target_compile_definitions(CorvaneServiceKernelHosting PRIVATE CORVANE_PRODUCT_EDITION=${CORVANE_PRODUCT_EDITION})
