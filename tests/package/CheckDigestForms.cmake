# The forms of INSTARRO_PACKAGE_SHA256 that the build accepts: 64 lower-case hexadecimal digits,
# or none. Each form is checked by a cmake of its own, since a refused one ends the script.

include (${CMAKE_CURRENT_LIST_DIR}/../../cmake/InstarroPackageDigest.cmake)

if (DEFINED DIGEST)
    tovi_check_package_digest ("${DIGEST}")
    return()
endif()

# SHA-256 of no bytes at all.
set (digest "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")
string (SUBSTRING "${digest}" 0 63 short)
string (TOUPPER "${digest}" upper)
string (REPLACE "e" "g" notHexadecimal "${digest}")

set (accepted "${digest}" "")
set (refused "${short}" "${digest}0" "${upper}" "${notHexadecimal}" " ${digest}" "${digest}\n")
set (failures "")

foreach (kind IN ITEMS accepted refused)
    foreach (form IN LISTS ${kind})
        execute_process (COMMAND ${CMAKE_COMMAND} "-DDIGEST=${form}" -P ${CMAKE_CURRENT_LIST_FILE}
                         RESULT_VARIABLE result ERROR_VARIABLE errors)
        string (REGEX REPLACE "[ \n]+" " " errors "${errors}") # CMake folds long messages
        string (FIND "${errors}" "INSTARRO_PACKAGE_SHA256 must be 64 lower-case hexadecimal digits" message)

        if (kind STREQUAL "accepted" AND NOT (result EQUAL 0 AND message EQUAL -1))
            string (APPEND failures "refused \"${form}\": ${errors}\n")
        elseif (kind STREQUAL "refused" AND (result EQUAL 0 OR message EQUAL -1))
            string (APPEND failures "accepted \"${form}\" (${result}): ${errors}\n")
        endif()
    endforeach()
endforeach()

if (failures)
    message (FATAL_ERROR "${failures}")
endif()
