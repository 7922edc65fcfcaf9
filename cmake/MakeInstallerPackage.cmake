# Writes the installer's package, data.zip, and its SHA-256 digest. Run in script mode:
#
#   cmake -DVST_BINARY=<Tovi3.so> -DVST3_BINARY=<the .so inside Tovi3.vst3> -DLIBRARY=<Library.Tovi3>
#         -DVERSION=<version text> -DARCHITECTURE=<x86_64> -DMETADATA=<folder with license.txt and logo.svg>
#         -DOUTPUT=<data.zip> -P MakeInstallerPackage.cmake
#
# The package holds "metaData/" (texts without trailing line breaks), "VST/Tovi3.vst/Contents/
# <architecture>-linux/Tovi3.so", the VST3 bundle as the plug-in build lays it out, and
# "ContentLibrary/" with what the content tool wrote into Library.Tovi3. Links are stored as links
# (zip -y). The digest goes into <data.zip>.sha256 as 64 lower-case hexadecimal digits.

cmake_minimum_required (VERSION 3.22)

foreach (variable IN ITEMS VST_BINARY VST3_BINARY LIBRARY VERSION ARCHITECTURE METADATA OUTPUT)
    if ("${${variable}}" STREQUAL "")
        message (FATAL_ERROR "MakeInstallerPackage: ${variable} is not set")
    endif()
endforeach()

get_filename_component (vst3_bundle "${VST3_BINARY}/../../.." ABSOLUTE)
get_filename_component (vst3_bundle_name "${vst3_bundle}" NAME)

if (NOT vst3_bundle_name STREQUAL "Tovi3.vst3")
    message (FATAL_ERROR "MakeInstallerPackage: ${VST3_BINARY} does not lie in a Tovi3.vst3 bundle")
endif()

foreach (input IN ITEMS "${VST_BINARY}" "${LIBRARY}" "${METADATA}/license.txt" "${METADATA}/logo.svg")
    if (NOT EXISTS "${input}")
        message (FATAL_ERROR "MakeInstallerPackage: ${input} is missing")
    endif()
endforeach()

find_program (zip_program zip)

if (NOT zip_program)
    message (FATAL_ERROR "MakeInstallerPackage: zip is missing (scripts/setup.sh installs it)")
endif()

set (staging "${OUTPUT}.staging")
file (REMOVE_RECURSE "${staging}")
file (MAKE_DIRECTORY "${staging}/metaData")

# The installer takes these texts exactly as stored.
function (write_text name text)
    string (REGEX REPLACE "[\r\n]+$" "" text "${text}")
    file (WRITE "${staging}/metaData/${name}" "${text}")
endfunction()

write_text (productName.txt "Tovi3")
write_text (FullName.txt "Tovi3 Convolution Reverb")
write_text (productNameAdd.txt "Convolution Reverb")
write_text (version.txt "${VERSION}")
file (READ "${METADATA}/license.txt" license)
write_text (license.txt "${license}")
file (READ "${METADATA}/logo.svg" logo)
write_text (logo.svg "${logo}")

set (vst_binary_folder "${staging}/VST/Tovi3.vst/Contents/${ARCHITECTURE}-linux")
file (MAKE_DIRECTORY "${vst_binary_folder}")
file (COPY_FILE "${VST_BINARY}" "${vst_binary_folder}/Tovi3.so")

file (MAKE_DIRECTORY "${staging}/VST3")
file (COPY "${vst3_bundle}" DESTINATION "${staging}/VST3")

file (MAKE_DIRECTORY "${staging}/ContentLibrary")
file (COPY "${LIBRARY}/" DESTINATION "${staging}/ContentLibrary")

set (partial "${OUTPUT}.partial")
file (REMOVE "${partial}")
execute_process (COMMAND "${zip_program}" -q -r -y -X "${partial}" metaData VST VST3 ContentLibrary
                 WORKING_DIRECTORY "${staging}" RESULT_VARIABLE zip_result)

if (NOT zip_result EQUAL 0)
    file (REMOVE "${partial}")
    message (FATAL_ERROR "MakeInstallerPackage: zip failed (${zip_result})")
endif()

file (RENAME "${partial}" "${OUTPUT}")
file (REMOVE_RECURSE "${staging}")
file (SHA256 "${OUTPUT}" digest)
file (WRITE "${OUTPUT}.sha256" "${digest}")
message (STATUS "Package ${OUTPUT}: SHA-256 ${digest}")
