# corvane_interface_table(<variable>)
# The rows of the kernel's remote-interface table (service/CorvaneServiceKernel/include/CorvaneServiceKernel/
# RemoteInterfaces.h), in table order, each as its text "X(<Name>, <member>Rpc, <attach>, <creator>)", wherever
# the formatter breaks the lines. Both ends build from it: the kernel its servers (Hosting.cmake) and the header of
# every interface's header, the programs' client library its connections (programs/CorvaneClient), the fake service
# its hosts (tests/fake_service). The calling folder is configured again whenever the table changes.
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

# corvane_interface_headers(<file>)
# Writes <file> (only when its text changes, so a new configuration rebuilds nothing): an include of every
# interface's header `CorvaneServiceKernel/IRpc<Name>.h`, in table order. Whatever names every interface at once
# (the programs' connections, the fake service, the fuzz target of the arguments) includes it, so a new row brings
# its header along.
function(corvane_interface_headers file)
    corvane_interface_table(rows)
    set(headers)
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "^X\\(([A-Za-z]+),.*" "\\1" name "${row}")
        string(APPEND headers "#include \"CorvaneServiceKernel/IRpc${name}.h\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${file}
        CONTENT "// Written by the build from the interface table (RemoteInterfaces.h).\n#pragma once\n\n${headers}"
        @ONLY)
endfunction()

# corvane_interface_files(<sources variable> <folder> <prefix> <count> <header> <macro>)
# For code that instantiates something per interface and takes seconds a row to compile: writes
# <folder>/<prefix><N>.cpp for N from 0 to <count> - 1, each including <header> and holding `<macro>(<row>)` for
# the table's rows shared out among the files in turn, and sets the list of files in <sources variable>, compiled
# alone (one file of them all, or one batch, would be one of the build's longest steps). A file is written only
# when its text changes.
function(corvane_interface_files sources folder prefix count header macro)
    corvane_interface_table(rows)
    set(index 0)
    foreach(row IN LISTS rows)
        math(EXPR part "${index} % ${count}")
        string(REGEX REPLACE "^X" "${macro}" line "${row}")
        string(APPEND part_${part} "${line}\n")
        math(EXPR index "${index} + 1")
    endforeach()
    set(files)
    math(EXPR last "${count} - 1")
    foreach(part RANGE ${last})
        set(file ${folder}/${prefix}${part}.cpp)
        file(CONFIGURE OUTPUT ${file}
            CONTENT "// Written by the build from the interface table (RemoteInterfaces.h).\n#include \"${header}\"\n\n${part_${part}}"
            @ONLY)
        list(APPEND files ${file})
    endforeach()
    set_source_files_properties(${files} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    set(${sources} ${files} PARENT_SCOPE)
endfunction()
