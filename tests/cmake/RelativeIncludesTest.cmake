# Runs the relative-include guard on one written source file per case: every form that climbs out
# of the file's folder is refused with the file and line named, and ordinary includes pass.
set(refused
    "#include \"../Views/ZoneRow.h\""
    "#include \"./../Views/ZoneRow.h\""
    "#include \"Model/../Views/ZoneRow.h\""
    "#include <../Views/ZoneRow.h>"
    "  #  include \"../../src/Views/ZoneRow.h\""
    "#include \"..\"")
set(accepted
    "#include \"Views/ZoneRow.h\""
    "#include \"Views/..ZoneRow.h\""
    "#include <QDir>"
    "// #include \"../Views/ZoneRow.h\" was the old way"
    "const char* path = \"../Views/ZoneRow.h\";")

function(run_guard line result output)
    file(REMOVE_RECURSE ${WORK})
    file(MAKE_DIRECTORY ${WORK}/src/Model)
    set(source ${WORK}/src/Model/Case.cpp)
    file(WRITE ${source} "#include \"Model/Case.h\"\n\n${line}\n")
    file(WRITE ${WORK}/files.txt "${source}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DFILE_LIST=${WORK}/files.txt -P ${GUARD}
        RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_QUIET)
    set(${result} ${status} PARENT_SCOPE)
    set(${output} "${error}" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(line IN LISTS refused)
    run_guard("${line}" status error)
    if(status EQUAL 0)
        string(APPEND failures "\n  not refused: ${line}")
    elseif(NOT error MATCHES "src/Model/Case.cpp:3: ")
        string(APPEND failures "\n  refused without naming file and line: ${line}\n${error}")
    endif()
endforeach()
foreach(line IN LISTS accepted)
    run_guard("${line}" status error)
    if(NOT status EQUAL 0)
        string(APPEND failures "\n  refused: ${line}\n${error}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures)
    message(FATAL_ERROR "The relative-include guard is wrong:${failures}")
endif()
