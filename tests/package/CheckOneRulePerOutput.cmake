# Configures the project in a scratch folder with CMake's "Unix Makefiles" generator, the default
# one and what Debian's packaging uses, and checks that each custom command's rule lies in one
# target's build.make: that generator copies the rule into every target of a folder that lists
# the command's output, and a parallel build then runs the copies at once.
#
#   cmake -DSOURCE=<project> -DSCRATCH=<folder> -P CheckOneRulePerOutput.cmake

file (REMOVE_RECURSE "${SCRATCH}")
execute_process (COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${SCRATCH}" -G "Unix Makefiles"
                         -DCMAKE_BUILD_TYPE=Release
                 RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "configuring with Unix Makefiles failed (${result}):\n${errors}")
endif()

# A custom command's rule: its output, then a recipe whose first line echoes its comment in bold
# blue (objects and links echo in green).
file (GLOB_RECURSE makefiles "${SCRATCH}/*/build.make")
set (outputs "")

foreach (makefile IN LISTS makefiles)
    file (READ "${makefile}" text)
    # Characters that would split or group a CMake list go first.
    string (REGEX REPLACE "[][;]" "_" text "${text}")
    string (REPLACE "\n" ";" lines "${text}")
    string (REPLACE "${SCRATCH}/" "" owner "${makefile}")
    set (head "")

    foreach (line IN LISTS lines)
        if (line MATCHES "^([^\t# ][^:]*):")
            set (head "${CMAKE_MATCH_1}")
        elseif (head AND line MATCHES "^\t.*cmake_echo_color .*--blue --bold")
            string (MAKE_C_IDENTIFIER "${head}" key)
            list (APPEND owners_${key} "${owner}")
            list (APPEND outputs "${head}")
            set (head "")
        endif()
    endforeach()
endforeach()

list (REMOVE_DUPLICATES outputs)
set (shared "")

foreach (output IN LISTS outputs)
    string (MAKE_C_IDENTIFIER "${output}" key)
    list (REMOVE_DUPLICATES owners_${key})
    list (LENGTH owners_${key} count)

    if (count GREATER 1)
        list (JOIN owners_${key} "\n    " listed)
        string (APPEND shared "${output}, in\n    ${listed}\n")
    endif()
endforeach()

if (NOT outputs)
    message (FATAL_ERROR "no custom command's rule found under ${SCRATCH}")
endif()

if (shared)
    message (FATAL_ERROR "rules of one custom command in several targets:\n${shared}")
endif()

file (REMOVE_RECURSE "${SCRATCH}")
