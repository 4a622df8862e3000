# corvane_interface_table(<variable>)
# The rows of the kernel's remote-interface table (service/CorvaneServiceKernel/include/CorvaneServiceKernel/
# RemoteInterfaces.h), in table order, each as its text "X(<Name>, <member>Rpc, <attach>, <creator>)", wherever
# the formatter breaks the lines. Both ends build from it: the kernel its servers (Hosting.cmake), the programs'
# client library its connections (programs/CorvaneClient). The calling folder is configured again whenever the
# table changes.
function(corvane_interface_table variable)
    set(table ${CMAKE_SOURCE_DIR}/service/CorvaneServiceKernel/include/CorvaneServiceKernel/RemoteInterfaces.h)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    file(READ ${table} rows)
    string(REPLACE "\\\n" " " rows "${rows}")
    string(REGEX MATCHALL "X\\([A-Za-z]+, *[A-Za-z]+Rpc, *[ABCN], *[A-Za-z]+\\)" rows "${rows}")
    if(NOT rows)
        message(FATAL_ERROR "no row found in the interface table ${table}")
    endif()
    set(${variable} "${rows}" PARENT_SCOPE)
endfunction()
