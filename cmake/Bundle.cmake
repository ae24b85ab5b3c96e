# The app is assembled as a bundle folder in the build tree; programs and resources are placed
# straight into it, so the build output can be started and tested as it would be installed.
set(QUORVEL_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Quorvel.app)
set(QUORVEL_BUNDLE_CONTENTS ${QUORVEL_BUNDLE_DIR}/Contents)
set(QUORVEL_BUNDLE_IDENTIFIER dev.tessom.quorvel)

# quorvel_bundle_program(<target> MacOS|Helpers): put a program into the bundle.
function(quorvel_bundle_program target folder)
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${QUORVEL_BUNDLE_CONTENTS}/${folder})
endfunction()

# quorvel_bundle_module(<target>): a module the app loads when it first needs it, in
# Contents/Frameworks. Only the symbols marked for export leave it; the code it takes from static
# libraries stays its own.
function(quorvel_bundle_module target)
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${QUORVEL_BUNDLE_CONTENTS}/Frameworks
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
endfunction()

# quorvel_helper_program(<target>): a command-line helper in Contents/Helpers. One is started for
# every tool call, so it is linked to start like the system's own tools: the whole program static
# (no loading and relocating of libstdc++ at each start); release builds carry no debug
# information, which also keeps the copy inside the Claude extension package small. Sanitizer
# builds keep the ordinary link.
function(quorvel_helper_program target)
    quorvel_bundle_program(${target} Helpers)
    if(QUORVEL_SANITIZE OR QUORVEL_FUZZ)
        return()
    endif()
    target_link_options(${target} PRIVATE -static $<$<NOT:$<CONFIG:Debug>>:-s>)
endfunction()

# quorvel_bundle_resource(<source file> [<name>]): copy a file into Contents/Resources.
function(quorvel_bundle_resource source)
    get_filename_component(_name ${source} NAME)
    if(ARGC GREATER 1)
        set(_name ${ARGV1})
    endif()
    configure_file(${source} ${QUORVEL_BUNDLE_CONTENTS}/Resources/${_name} COPYONLY)
endfunction()
