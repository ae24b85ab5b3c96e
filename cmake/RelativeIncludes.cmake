# An include that climbs out of its folder ("../Views/ZoneRow.h", "./../x.h", "Model/../Views/x.h",
# <../x.h>) finds the header beside the source file and so passes the exported header folders,
# which are what keep each layer from reaching up or sideways. The build refuses such includes in
# the given folders; headers are named by their path below src/ (tests: from tests/testkit).
#
# quorvel_refuse_relative_includes(<folder>...): checked at every build in which a file in those
# folders changed, new files included.
#
# As a script, `cmake -DFILE_LIST=<file> [-DSTAMP=<file>] -P RelativeIncludes.cmake` checks the
# files named in FILE_LIST (one per line) and fails with every offending line.

set(QUORVEL_RELATIVE_INCLUDE_PATTERN "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?\\.\\.[/\">]")

function(quorvel_refuse_relative_includes)
    set(patterns "")
    foreach(folder ${ARGN})
        foreach(extension h hpp c cc cpp)
            list(APPEND patterns ${PROJECT_SOURCE_DIR}/${folder}/*.${extension})
        endforeach()
    endforeach()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${patterns})
    list(JOIN files "\n" listing)
    set(list_file ${PROJECT_BINARY_DIR}/relative-includes/files.txt)
    set(stamp ${PROJECT_BINARY_DIR}/relative-includes/checked)
    file(CONFIGURE OUTPUT ${list_file} CONTENT "${listing}\n")
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DFILE_LIST=${list_file} -DSTAMP=${stamp}
                -P ${PROJECT_SOURCE_DIR}/cmake/RelativeIncludes.cmake
        DEPENDS ${files} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/RelativeIncludes.cmake
        COMMENT "Checking that no include climbs out of its folder"
        VERBATIM)
    add_custom_target(relative_includes ALL DEPENDS ${stamp})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    file(STRINGS ${FILE_LIST} files)
    set(found "")
    foreach(file ${files})
        file(STRINGS ${file} matches REGEX "${QUORVEL_RELATIVE_INCLUDE_PATTERN}")
        if(NOT matches)
            continue()
        endif()
        # Only for a file that has one: the line number of each, for the message.
        file(READ ${file} content)
        foreach(match IN LISTS matches)
            string(FIND "${content}" "${match}" position)
            string(SUBSTRING "${content}" 0 ${position} before)
            string(REGEX MATCHALL "\n" breaks "${before}")
            list(LENGTH breaks number)
            math(EXPR number "${number} + 1")
            string(APPEND found "\n  ${file}:${number}: ${match}")
        endforeach()
    endforeach()
    if(found)
        message(FATAL_ERROR "Includes that climb out of their folder with \"..\":${found}\n"
            "Name the header by its path below src/ (\"Model/ZoneStore.h\") from a library the "
            "target links; a test takes what tests share from tests/testkit.")
    endif()
    if(STAMP)
        file(TOUCH ${STAMP})
    endif()
endif()
