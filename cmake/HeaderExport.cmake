# Each library exports only its own headers, so that the build refuses an include that points up
# a layer or sideways: a target compiles "Model/ZoneStore.h" only when it links the library that
# holds it. The exported folder is built in the build tree: links to the library's headers, under
# their path below src/, and nothing else; the subfolders of its source folder are libraries of
# their own and are not among them. Links keep every header one file, so `#pragma once` holds
# whichever way a header is reached.
#
# quorvel_export_headers(<target> [LISTED]): make the target's public include folder. It holds the
# headers directly in the target's source folder; with LISTED only the headers among the target's
# sources, for a folder that holds several libraries.
function(quorvel_export_headers target)
    cmake_parse_arguments(E "LISTED" "" "" ${ARGN})
    get_target_property(folder ${target} SOURCE_DIR)
    if(E_LISTED)
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.h$")
        set(headers "")
        foreach(source ${sources})
            get_filename_component(name ${source} NAME)
            list(APPEND headers ${name})
        endforeach()
    else()
        file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.h)
    endif()
    file(RELATIVE_PATH below_src ${PROJECT_SOURCE_DIR}/src ${folder})
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    # Made afresh, so that a header removed from the folder is no longer reachable.
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${below_src})
    foreach(header ${headers})
        file(CREATE_LINK ${folder}/${header} ${root}/${below_src}/${header} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
