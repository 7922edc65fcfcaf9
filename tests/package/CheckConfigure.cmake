# Configures the project in a scratch folder as the packaging would for a package made elsewhere:
# with the digest of this build's package, which the program's digest header then holds, and with
# the same digest in capitals, which configuring refuses without touching that header.
#
#   cmake -DSOURCE=<project> -DGENERATOR=<generator> -DSCRATCH=<folder> -DSHA256_FILE=<data.zip.sha256>
#         -P CheckConfigure.cmake

file (READ "${SHA256_FILE}" digest)
string (TOUPPER "${digest}" upper)
set (header "${SCRATCH}/package/digest/InstarroPackageDigest.h")
set (expected "#define INSTARRO_PACKAGE_SHA256 \"${digest}\"\n")

file (REMOVE_RECURSE "${SCRATCH}")

function (configure digest_given result_variable errors_variable)
    execute_process (COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${SCRATCH}" -G "${GENERATOR}"
                             -DTOVI_BUILD_TESTS=OFF -DTOVI_BUILD_BENCHMARKS=OFF
                             "-DINSTARRO_PACKAGE_SHA256=${digest_given}"
                     RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
    set (${result_variable} "${result}" PARENT_SCOPE)
    set (${errors_variable} "${errors}" PARENT_SCOPE)
endfunction()

function (expect_header_holds_digest when)
    file (READ "${header}" text)
    string (FIND "${text}" "${expected}" found)

    if (found EQUAL -1)
        message (FATAL_ERROR "${when}: the program's digest header holds\n${text}")
    endif()
endfunction()

configure ("${digest}" result errors)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "the package's digest was refused (${result}):\n${errors}")
endif()

expect_header_holds_digest ("the package's digest")

configure ("${upper}" result errors)
string (REGEX REPLACE "[ \n]+" " " errors "${errors}") # CMake folds long messages
string (FIND "${errors}" "INSTARRO_PACKAGE_SHA256 must be 64 lower-case hexadecimal digits, not \"${upper}\"" message)

if (result EQUAL 0 OR message EQUAL -1)
    message (FATAL_ERROR "the digest in capitals was not refused (${result}):\n${errors}")
endif()

expect_header_holds_digest ("after the refused digest")
file (REMOVE_RECURSE "${SCRATCH}")
