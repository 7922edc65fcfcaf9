# The release layout as scripts/package.sh ships it: the program beside Contents/Resources/
# data.zip, the package byte for byte the one this build packed, its SHA-256 built into the
# program, and the program telling that it needs a display when it has none.
#
#   cmake -DDIST=<dist/Instarro> -DSHA256_FILE=<data.zip.sha256 of the build> -P CheckReleaseLayout.cmake

set (program "${DIST}/Instarro")
set (package "${DIST}/Contents/Resources/data.zip")

foreach (item IN ITEMS "${program}" "${package}")
    if (NOT EXISTS "${item}" OR IS_DIRECTORY "${item}")
        message (FATAL_ERROR "${item} is missing")
    endif()
endforeach()

execute_process (COMMAND test -x "${program}" RESULT_VARIABLE notExecutable)

if (NOT notExecutable EQUAL 0)
    message (FATAL_ERROR "${program} is not executable")
endif()

file (READ "${SHA256_FILE}" packed)
file (SHA256 "${package}" shipped)

if (NOT shipped STREQUAL packed)
    message (FATAL_ERROR "the shipped package's SHA-256 ${shipped} is not the packed one's, ${packed}")
endif()

file (STRINGS "${program}" digests REGEX "^[0-9a-f]+$" LENGTH_MINIMUM 64)
list (FIND digests "${shipped}" found)

if (found EQUAL -1)
    message (FATAL_ERROR "Instarro does not hold the package's SHA-256 ${shipped}; it holds: ${digests}")
endif()

execute_process (COMMAND env -u DISPLAY "${program}" RESULT_VARIABLE exitCode OUTPUT_VARIABLE output
                 ERROR_VARIABLE errors TIMEOUT 120)

# 1997, as the shell sees it.
if (NOT exitCode EQUAL 205 OR NOT errors MATCHES "^Instarro needs a graphical display: [^\n]+\n$")
    message (FATAL_ERROR "without a display: exit ${exitCode}, standard error:\n${errors}\noutput:\n${output}")
endif()
