# The digest of the package that Instarro accepts: SHA-256 as 64 lower-case hexadecimal digits.
#
# Included, it gives the functions below. Run in script mode, it writes the program's digest
# header from a package's .sha256 file, stopping on a malformed digest:
#
#   cmake -DSHA256_FILE=<data.zip.sha256> -DOUTPUT=<InstarroPackageDigest.h> -P InstarroPackageDigest.cmake

# tovi_check_package_digest (<digest>)
# Stops with an error unless the digest is empty (no package is accepted) or 64 lower-case
# hexadecimal digits. CMake's regular expressions have no repetition count such as {64}: the
# length is checked on its own.
function (tovi_check_package_digest digest)
    string (LENGTH "${digest}" length)

    if (NOT length EQUAL 0 AND NOT (length EQUAL 64 AND digest MATCHES "^[0-9a-f]+$"))
        message (FATAL_ERROR "INSTARRO_PACKAGE_SHA256 must be 64 lower-case hexadecimal digits, not \"${digest}\"")
    endif()
endfunction()

# tovi_write_package_digest_header (<digest> <header>)
# Writes the header that Instarro's entry point includes; an unchanged digest leaves the file as it
# was, so that nothing is compiled again.
function (tovi_write_package_digest_header digest header)
    tovi_check_package_digest ("${digest}")
    set (text "// Written by the build (cmake/InstarroPackageDigest.cmake).\n#pragma once\n\n#define INSTARRO_PACKAGE_SHA256 \"${digest}\"\n")

    if (EXISTS "${header}")
        file (READ "${header}" old)

        if (old STREQUAL text)
            return()
        endif()
    endif()

    file (WRITE "${header}" "${text}")
endfunction()

if (CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED SHA256_FILE)
    file (READ "${SHA256_FILE}" package_digest)
    tovi_write_package_digest_header ("${package_digest}" "${OUTPUT}")
endif()
