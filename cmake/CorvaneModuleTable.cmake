# corvane_module_table(<variable>)
# The rows of the kernel's module table (service/CorvaneServiceKernel/src/ModuleTable.h), in table order, each as
# "<Name>:<Namespace>:<library>": the module's name (its slot in the kernel), the namespace of its IParameters and
# IDirector (whose interface target is <Namespace>Interface) and its library's file name without ".dll". The kernel
# links the module interfaces and includes their headers from it, and its module tests build a fake of every slot
# from it. The calling folder is configured again whenever the table changes.
function(corvane_module_table variable)
    set(table ${CMAKE_SOURCE_DIR}/service/CorvaneServiceKernel/src/ModuleTable.h)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    file(READ ${table} text)
    string(REPLACE "\\\n" " " text "${text}")
    set(row "X\\(([A-Za-z]+), *[A-Za-z]+_, *([A-Za-z]+), *L\"([A-Za-z]+)\\.dll\", *Level[A-Za-z]+, *[A-Za-z]+, *\"[A-Za-z]+\", *\"[A-Za-z]+\"\\)")
    string(REGEX MATCHALL "${row}" matches "${text}")
    if(NOT matches)
        message(FATAL_ERROR "no row found in the module table ${table}")
    endif()
    set(rows)
    foreach(match IN LISTS matches)
        string(REGEX REPLACE "^${row}$" "\\1:\\2:\\3" entry "${match}")
        list(APPEND rows ${entry})
    endforeach()
    set(${variable} "${rows}" PARENT_SCOPE)
endfunction()
