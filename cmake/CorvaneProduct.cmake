# The target "product": the suite's install tree and the developer tools the main job runs (tools/demo: the demo
# client and the loopback definitions server), without test programs and benchmarks, which are most of what a full
# build compiles. tools/build builds it; "tools/build --tests" builds everything ("all"). Included after every
# target, so that it finds them all.
#
# Every program and library whose output lands in the install tree belongs to it, whichever folder defines it, so a
# new module or engine library joins without being named here. What those load or show at run time without
# linking it (the desktop's skin, the page model library) comes through their own add_dependencies, as for "all".

function(corvane_install_tree_targets directory result)
    set(found ${${result}})
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
        elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
            get_target_property(output ${target} LIBRARY_OUTPUT_DIRECTORY)
        else()
            continue()
        endif()
        if(output)
            string(FIND "${output}/" "${CORVANE_INSTALL_ROOT}/" position)
            if(position EQUAL 0)
                list(APPEND found ${target})
            endif()
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        corvane_install_tree_targets("${subdirectory}" found)
    endforeach()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

set(CORVANE_PRODUCT_TARGETS "")
corvane_install_tree_targets("${CMAKE_SOURCE_DIR}" CORVANE_PRODUCT_TARGETS)
add_custom_target(product)
add_dependencies(product ${CORVANE_PRODUCT_TARGETS} CorvaneDemoClient CorvaneDefinitionsServer)
