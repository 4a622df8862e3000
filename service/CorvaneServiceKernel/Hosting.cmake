# The kernel's remote-call hosting: the 25 interface servers on their sockets, the identification of the programs
# and their callback connections. Server objects that do not serve their module yet stand in for it; those that
# do reach the modules through the kernel's module set.
# The interface table names every interface once; its rows give the server objects' sources and the batches of
# the interface servers' steps (RpcHandlesSteps.h): a server's binding takes seconds to compile, so the rows are
# shared out among a few files, compiled alone (one file of them all was the build's longest step, one batch of
# 25 files would add them up again), each with the headers of its own rows' server objects only.
include(CorvaneInterfaceTable)
corvane_interface_table(corvane_interface_rows)
set(corvane_interface_batches 4)
set(corvane_server_objects)
set(corvane_interface_steps)
set(corvane_interface_index 0)
foreach(row IN LISTS corvane_interface_rows)
    string(REGEX REPLACE "^X\\(([A-Za-z]+),.*" "\\1" name "${row}")
    list(APPEND corvane_server_objects src/Rpc/Rpc${name}.cpp)
    math(EXPR batch "${corvane_interface_index} % ${corvane_interface_batches}")
    string(APPEND corvane_interface_includes_${batch} "#include \"Rpc/Rpc${name}.h\"\n")
    string(REGEX REPLACE "^X" "CORVANE_RPC_HANDLES_DEFINE_STEPS" steps "${row}")
    string(APPEND corvane_interface_steps_${batch} "${steps}\n")
    math(EXPR corvane_interface_index "${corvane_interface_index} + 1")
endforeach()
# In name order, which fixes the batches of four the server objects compile in.
list(SORT corvane_server_objects)
math(EXPR corvane_interface_last "${corvane_interface_batches} - 1")
foreach(batch RANGE ${corvane_interface_last})
    set(file ${CMAKE_CURRENT_BINARY_DIR}/generated/RpcHandles${batch}.cpp)
    set(content "// Written by Hosting.cmake from the interface table (RemoteInterfaces.h).\n#include \"Rpc/RpcHandlesSteps.h\"\n")
    string(APPEND content "${corvane_interface_includes_${batch}}\n${corvane_interface_steps_${batch}}")
    # Written only when it changes, so that a new configuration does not rebuild the servers.
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
    list(APPEND corvane_interface_steps ${file})
endforeach()
set_source_files_properties(${corvane_interface_steps} src/Rpc/RpcHandles.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

corvane_static_library(CorvaneServiceKernelHosting
    SOURCES
        src/Notifications/NotificationBaseImpl.cpp
        src/Notifications/NotificationCenter.cpp
        src/Notifications/NotificationKinds.cpp
        src/Notifications/NotificationTime.cpp
        src/Rpc/CallerFileCopy.cpp
        src/Rpc/CallerIdentity.cpp
        src/Rpc/CallerView.cpp
        src/Rpc/MethodGuard.cpp
        src/Rpc/RpcHandles.cpp
        ${corvane_interface_steps}
        ${corvane_server_objects}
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
