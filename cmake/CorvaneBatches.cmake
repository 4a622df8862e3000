# Files compiled alone in the batched build (CORVANE_BATCHED_BUILD): each defines a file-local name (a logging
# component, a client alias, a conversion helper) that another file of the same target defines too, which one batch
# cannot hold twice. One list for the whole tree keeps the exceptions in sight; a file whose clash is gone leaves it.
# Test programs name theirs under ALONE in corvane_test.

# corvane_compile_alone(<folder> <file>...): the files, relative to the folder of the target that compiles them.
function(corvane_compile_alone folder)
    list(TRANSFORM ARGN PREPEND "${CMAKE_SOURCE_DIR}/${folder}/")
    set_source_files_properties(${ARGN} DIRECTORY "${CMAKE_SOURCE_DIR}/${folder}"
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

corvane_compile_alone(vendor/gzflt src/GzfltCore.cpp)
corvane_compile_alone(outside/CorvaneScannerScheduler src/ScheduleStore.cpp)
corvane_compile_alone(modules/CorvaneAntiMalwareEngine src/OptionsImpl.cpp src/ScannerImpl.cpp src/SignalsImpl.cpp)
corvane_compile_alone(modules/CorvaneAntiRootkitEngine src/ScannerImpl.cpp)
corvane_compile_alone(modules/CorvaneApplicationUpdater src/DirectorImpl.cpp src/UpdateServerPlatform.cpp)
corvane_compile_alone(modules/CorvaneDefinitionsUpdaterScheduler src/OptionsImpl.cpp)
corvane_compile_alone(modules/CorvaneEmailProtection src/Src/MessageFromFile.cpp)
corvane_compile_alone(modules/CorvaneFeedback src/LogsArchive.cpp)
corvane_compile_alone(modules/CorvanePinCode src/DirectorImpl.cpp src/Migration.cpp src/OptionsImpl.cpp)
corvane_compile_alone(modules/CorvaneQuarantine src/RecordImpl.cpp)
corvane_compile_alone(modules/CorvaneScanner src/PendingDeletions.cpp src/ScannerImpl.cpp)
corvane_compile_alone(modules/CorvaneStatistics src/StatisticsFiles.cpp)
# The interface servers' bindings, each a few seconds of compiling, are shared out among files of their own by the
# kernel's Hosting.cmake, which compiles them alone (in one file, 57 s of processor time, they were the build's
# longest step): in a batch they would add up again.
corvane_compile_alone(service/CorvaneServiceKernel
    src/Rpc/RpcDefinitionsUpdater.cpp src/Rpc/RpcDefinitionsUpdaterScheduler.cpp src/Rpc/RpcReset.cpp
    src/Rpc/RpcPinCode.cpp src/Rpc/RpcRealTimeProtectionHistory.cpp src/Rpc/RpcScannerHistory.cpp
    src/Rpc/RpcScannerScheduler.cpp src/Rpc/RpcNetworkProtection.cpp src/Rpc/RpcWebProtection.cpp
    src/WindowsSentrivoDbHelper.cpp src/WindowsSentrivoWrapper.cpp src/WscStatus.cpp)
corvane_compile_alone(service/CorvaneService src/Service.cpp)
# The page model's browser view server: its state, its WebSocket sessions and its HTTP sessions apart (in one file,
# about a minute of processor time, it made the build's longest step in a batch), the WebSocket sessions in three
# files of their own (in one, over half a minute of optimising).
corvane_compile_alone(outside/MarkupFrame src/BrowserView/BrowserViewHttp.cpp src/BrowserView/BrowserViewServer.cpp
    src/BrowserView/BrowserViewSocket.cpp src/BrowserView/BrowserViewSocketAccept.cpp
    src/BrowserView/BrowserViewSocketRead.cpp)

# Batches of four where eight made one of the build's longest steps (half a minute on eight cores): the kernel's
# interface servers, the tray's start and pages, and the kernel's scanning server tests (its two largest files
# alone).
set_target_properties(CorvaneServiceKernelHosting CorvaneTrayCore CorvaneServiceKernelScanningTests
    PROPERTIES UNITY_BUILD_BATCH_SIZE 4)
# The HTTP proxy's client connection in two files, its requests and answers apart from the site's connection, the
# bodies' relay and the tunnels (in one, about 20 s of processor time, it was the product's longest step): a batch
# would add them up again.
corvane_compile_alone(vendor/httproxy src/ClientConnection.cpp src/ClientConnectionRelay.cpp)

# Archives that the deliverables take single objects from stay file by file: a batch object would bring every file
# of its batch into each library that needs one of them, with its dependencies and its unique symbols, which keep
# a module library from unloading.
set_target_properties(CorvaneCommonBase CorvaneCommonAll PROPERTIES UNITY_BUILD OFF)
# The desktop's pages compile in batches: each page is a few seconds of instantiating the same page-model and signal
# templates, which a batch does once. The six heaviest presenters compile alone: beside their area's other pages
# their batches took half a minute each, the build's longest steps.
corvane_compile_alone(programs/CorvaneDesktop src/CorvaneDesktop/Home/HomePresenter.cpp
    src/CorvaneDesktop/Home/HomeSoftwareUpdateAvailablePresenter.cpp
    src/CorvaneDesktop/ParentalControl/ParentalControlExcludesPresenter.cpp
    src/CorvaneDesktop/Scan/ScanAutomatedPresenter.cpp src/CorvaneDesktop/Scan/ScanComputerDefinitionsPresenter.cpp
    src/CorvaneDesktop/Scan/ScanCustomPresenter.cpp)

# The other pages in batches of one area's files, six to a batch, the area's files shared evenly among its batches:
# an area's pages call the same service clients, which a batch of them instantiates once, where batches of eight in
# file order mixed two areas and took up to 21 s each, the build's longest steps. Over a precompiled header of the
# page model, the signals and the service connection that every page reads (made once for the target, 240 MB), a
# batch of six costs what one of eight did without it.
function(corvane_batch_by_folder target size)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(areas)
    foreach(source IN LISTS sources)
        get_source_file_property(alone "${folder}/${source}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
        if(NOT alone)
            get_filename_component(area "${source}" DIRECTORY)
            string(MAKE_C_IDENTIFIER "${area}" area)
            list(APPEND areas ${area})
            list(APPEND area_${area} "${source}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES areas)
    foreach(area IN LISTS areas)
        list(LENGTH area_${area} count)
        math(EXPR batches "(${count} + ${size} - 1) / ${size}")
        math(EXPR per_batch "(${count} + ${batches} - 1) / ${batches}")
        set(index 0)
        foreach(source IN LISTS area_${area})
            math(EXPR batch "${index} / ${per_batch}")
            set_source_files_properties("${folder}/${source}" TARGET_DIRECTORY ${target}
                PROPERTIES UNITY_GROUP "${area}_${batch}")
            math(EXPR index "${index} + 1")
        endforeach()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

if(CORVANE_BATCHED_BUILD AND CORVANE_BATCH_SIZE GREATER 1)
    corvane_batch_by_folder(CorvaneDesktopPages 6)
    corvane_precompile_headers(CorvaneDesktopPages PRIVATE
        <array> <functional> <sstream> <stdexcept> <string> <vector>
        <boost/format.hpp> <boost/function.hpp> <boost/intrusive_ptr.hpp> <boost/lexical_cast.hpp>
        <boost/locale/message.hpp> <boost/make_shared.hpp> <boost/optional.hpp> <boost/signals2/connection.hpp>
        <boost/signals2/signal.hpp> <boost/weak_ptr.hpp>
        [["CorvaneClient/MarkupFrame/BaseView.h"]] [["CorvaneClient/MarkupFrame/FrameView.h"]]
        [["MarkupFrame/IDocument.h"]] [["MarkupFrame/IElement.h"]] [["CorvaneClient/MarkupFrame/MarkupFrameFactory.h"]]
        [["CorvaneClient/MarkupFrame/PageElements.h"]] [["CorvaneClient/MarkupFrame/Presenter.h"]]
        [["CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"]]
        [["CorvaneClient/CorvaneCommon/ServiceConnections.h"]]
        [["CorvaneDesktop/Main.h"]] [["CorvaneDesktop/Shell/IApplication.h"]] [["CorvaneDesktop/Shell/RemoteCall.h"]]
        [["Logger/Log.h"]] [["StringHelper/StringHelper.h"]])
    # The kernel's interface servers all read the module set (every module's interface) and the protected-change
    # and signal-wiring helpers, and each connection class's client reads the remote-call client and its base: a
    # header of those per target, made once, took 15-20% off both targets' processor time. The page model's
    # browser view (Asio and Beast) and the tray's batches were measured the same way and gained nothing.
    corvane_precompile_headers(CorvaneServiceKernelHosting PRIVATE
        <string> <utility> <vector> <boost/enable_shared_from_this.hpp> <boost/intrusive_ptr.hpp>
        <boost/make_shared.hpp> <boost/shared_ptr.hpp> <boost/signals2/connection.hpp> <boost/signals2/signal.hpp>
        [["Logger/Log.h"]] [["StringHelper/StringHelper.h"]] [["RCF/Exception.h"]] [["Modules.h"]]
        [["Rpc/CallerIdentity.h"]] [["Rpc/ProtectedChange.h"]] [["Rpc/RpcImplData.h"]] [["Rpc/SignalsEmiter.h"]])
    corvane_precompile_headers(CorvaneCommonDesktop PRIVATE
        <mutex> <string> <vector> <boost/filesystem/path.hpp> <boost/function.hpp> <boost/intrusive_ptr.hpp>
        <boost/make_shared.hpp> <boost/shared_ptr.hpp> <boost/signals2/signal.hpp>
        [["CorvaneClient/CorvaneServiceKernel/RPCClient.h"]] [["CorvaneClient/CorvaneCommon/Detail/ServerImplBase.h"]]
        [["CorvaneClient/CorvaneCommon/ServiceConnections.h"]]
        [["CorvaneClient/CorvaneCommon/LogComponent.h"]] [["Logger/Log.h"]] [["MarkupFrame/IGuiLoop.h"]]
        [["StringHelper/StringHelper.h"]])
endif()
