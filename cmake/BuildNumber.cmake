# The build number (CFBundleVersion) counts the commits that lead to this tree, so every landed
# change gets a higher one; outside a checkout it falls back to 1.
set(QUORVEL_BUILD_NUMBER "" CACHE STRING "Build number written as CFBundleVersion (empty: commit count)")
if(QUORVEL_BUILD_NUMBER STREQUAL "")
    execute_process(COMMAND git rev-list --count HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE _count OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE _rc ERROR_QUIET)
    if(_rc EQUAL 0 AND _count MATCHES "^[0-9]+$")
        set(QUORVEL_BUILD_VERSION ${_count})
    else()
        set(QUORVEL_BUILD_VERSION 1)
    endif()
else()
    set(QUORVEL_BUILD_VERSION ${QUORVEL_BUILD_NUMBER})
endif()
