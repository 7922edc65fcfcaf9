# cmake -DPROGRAM=<benchmark> -DFAULT=<fault> -DEXPECT=<regex> [-DARGS=<arguments>] -P SmokeWithFaults.cmake
#
# Runs a benchmark's smoke with a deliberately corrupted result (--fault <fault>). Passes only when
# the benchmark's own result check fails it: exit status 1 and a message matching EXPECT; a crash,
# a refused command line or a run that succeeds all fail.
foreach (variable IN ITEMS PROGRAM FAULT EXPECT)
    if (NOT DEFINED ${variable})
        message (FATAL_ERROR "SmokeWithFaults: ${variable} is not set")
    endif()
endforeach()

execute_process (COMMAND ${PROGRAM} ${ARGS} --fault ${FAULT}
                 RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)

if (NOT status STREQUAL "1")
    message (FATAL_ERROR "${PROGRAM} --fault ${FAULT} ended with '${status}' instead of failing its result check:\n"
                         "${output}${errors}")
endif()

if (NOT errors MATCHES "${EXPECT}")
    message (FATAL_ERROR "${PROGRAM} --fault ${FAULT} failed without the expected message (${EXPECT}):\n"
                         "${output}${errors}")
endif()

message ("${PROGRAM} --fault ${FAULT} failed as it should: ${errors}")
