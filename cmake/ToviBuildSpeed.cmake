# Build time: precompiled headers, unity builds and a fast linker. Nothing here changes what is
# compiled or checked (flags, sanitizers, warnings stay as they are); each lever can be turned off.
#
# TOVI_PRECOMPILED_HEADERS: one precompiled header per flavour of compile flags (the JUCE modules,
#   the standard library and, for test programs, GoogleTest), built once and reused by every
#   target of ours that links JUCE. A header that cannot be used only makes the build slower.
# TOVI_UNITY_BUILD: our libraries, tests and programs compile their .cpp files in batches of
#   TOVI_UNITY_BATCH_SIZE, test programs in batches of TOVI_UNITY_TEST_BATCH_SIZE (their files
#   share most of their inline code, which each batch compiles again). JUCE's own sources are never
#   merged. File-local names must therefore be
#   unique within a library or test folder.
# TOVI_LINKER: mold when it is there, else gold; "default" keeps the compiler's choice.

option (TOVI_PRECOMPILED_HEADERS "Precompile the JUCE, standard library and GoogleTest headers" ON)
option (TOVI_UNITY_BUILD "Compile our sources in unity batches" ON)
set (TOVI_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
set (TOVI_UNITY_TEST_BATCH_SIZE 16 CACHE STRING "Source files per unity batch of a test program")
set (TOVI_LINKER "auto" CACHE STRING "Linker: auto (mold, else gold), mold, gold or default")

include (CheckCXXSourceCompiles)

# -- Linker ---------------------------------------------------------------------------------------

function (tovi_pick_linker)
    set (candidates)

    if (TOVI_LINKER STREQUAL "auto")
        set (candidates mold gold)
    elseif (NOT TOVI_LINKER STREQUAL "default")
        set (candidates ${TOVI_LINKER})
    endif()

    foreach (linker IN LISTS candidates)
        set (CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=${linker})
        unset (tovi_linker_works CACHE)
        check_cxx_source_compiles ("int main() { return 0; }" tovi_linker_works)

        if (tovi_linker_works)
            unset (tovi_linker_works CACHE)
            message (STATUS "Linker: ${linker}")
            add_link_options (-fuse-ld=${linker})
            return()
        endif()
    endforeach()

    unset (tovi_linker_works CACHE)
    message (STATUS "Linker: the compiler's default")
endfunction()

tovi_pick_linker()

# -- Precompiled headers --------------------------------------------------------------------------

# The JUCE modules as our code includes them, and the standard headers most of our files include.
# Not juce_opengl (its GL names stay in the few files that use it) nor juce_dsp (its SIMD overloads
# of juce::jmin and juce::jmax break explicit calls such as jmin<juce::int64> in files without it).
set (TOVI_PCH_JUCE_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_audio_processors/juce_audio_processors.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_gui_extra/juce_gui_extra.h>
    <juce_cryptography/juce_cryptography.h>)
set (TOVI_PCH_STANDARD_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <functional> <limits>
    <map> <memory> <mutex> <optional> <random> <string> <thread> <utility> <vector>)
set (TOVI_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# -include of a header whose precompiled form does not fit is a warning, never an error.
if (TOVI_PRECOMPILED_HEADERS)
    add_compile_options ($<$<COMPILE_LANGUAGE:CXX>:-Wno-error=invalid-pch>)
endif()

# In a unity batch every .cpp but the first counts as a header to GCC, which then takes a test
# fixture in an anonymous namespace for a type of another file (-Wsubobject-linkage).
function (tovi_unity_warnings target)
    target_compile_options (${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# The owners of the shared headers: a library flavour (-fPIC, like our static libraries), a test
# flavour (-fPIE, like the test programs, with GoogleTest) and a program flavour (-fPIE, for the
# benchmarks and tools). Their flags equal their users'.
function (tovi_add_pch_owners)
    if (NOT TOVI_PRECOMPILED_HEADERS)
        return()
    endif()

    set (source ${CMAKE_BINARY_DIR}/tovi_pch/Empty.cpp)
    file (GENERATE OUTPUT ${source} CONTENT "// The precompiled headers' owner compiles nothing else.\n")

    add_library (tovi_pch_library OBJECT ${source})
    target_link_libraries (tovi_pch_library PRIVATE tovi_juce)
    target_precompile_headers (tovi_pch_library PRIVATE ${TOVI_PCH_JUCE_HEADERS} ${TOVI_PCH_STANDARD_HEADERS})
    tovi_warnings (tovi_pch_library)

    add_library (tovi_pch_program OBJECT ${source})
    set_target_properties (tovi_pch_program PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options (tovi_pch_program PRIVATE -fPIE)
    target_link_libraries (tovi_pch_program PRIVATE tovi_juce)
    target_precompile_headers (tovi_pch_program PRIVATE ${TOVI_PCH_JUCE_HEADERS} ${TOVI_PCH_STANDARD_HEADERS})
    tovi_warnings (tovi_pch_program)

    if (TOVI_BUILD_TESTS)
        find_package (GTest QUIET)
    endif()

    if (TARGET GTest::gtest AND TARGET GTest::gmock)
        add_library (tovi_pch_test OBJECT ${source})
        set_target_properties (tovi_pch_test PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options (tovi_pch_test PRIVATE -fPIE)
        target_link_libraries (tovi_pch_test PRIVATE tovi_juce GTest::gtest GTest::gmock)
        target_precompile_headers (tovi_pch_test PRIVATE ${TOVI_PCH_JUCE_HEADERS} ${TOVI_PCH_STANDARD_HEADERS}
                                   ${TOVI_PCH_TEST_HEADERS})
        tovi_warnings (tovi_pch_test)
    endif()
endfunction()

# Every target that `target` links, directly or through the libraries' interfaces.
function (tovi_collect_links target result)
    set (seen ${${result}})
    set (pending ${target})

    while (pending)
        list (POP_FRONT pending current)

        # Imported targets of another folder are not visible here: their names still count.
        if (NOT TARGET ${current})
            list (APPEND seen ${current})
            continue()
        endif()

        get_target_property (aliased ${current} ALIASED_TARGET)
        if (aliased)
            set (current ${aliased})
        endif()

        if (current IN_LIST seen)
            continue()
        endif()

        list (APPEND seen ${current})
        get_target_property (type ${current} TYPE)
        set (links)

        if (NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property (direct ${current} LINK_LIBRARIES)
            if (direct)
                list (APPEND links ${direct})
            endif()
        endif()

        get_target_property (interface ${current} INTERFACE_LINK_LIBRARIES)
        if (interface)
            list (APPEND links ${interface})
        endif()

        foreach (link IN LISTS links)
            string (REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if (NOT link MATCHES "^\\$<")
                list (APPEND pending ${link})
            endif()
        endforeach()
    endwhile()

    set (${result} ${seen} PARENT_SCOPE)
endfunction()

# All targets defined in `directory` and below.
function (tovi_collect_targets directory result)
    get_property (targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property (subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)

    foreach (subdirectory IN LISTS subdirectories)
        tovi_collect_targets (${subdirectory} below)
        list (APPEND targets ${below})
    endforeach()

    set (${result} ${targets} PARENT_SCOPE)
endfunction()

# tovi_speed_up_build()
# Called once every target exists: unity batches and the shared precompiled headers for each
# library, test and program of ours (named tovi_*), whichever folder adds it.
function (tovi_speed_up_build)
    tovi_add_pch_owners()
    tovi_collect_targets (${CMAKE_SOURCE_DIR} targets)

    foreach (target IN LISTS targets)
        get_target_property (type ${target} TYPE)

        if (NOT target MATCHES "^tovi_" OR target MATCHES "^tovi_(juce|pch_)" OR
            NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()

        # JUCE's binary data targets are its own generated sources.
        get_target_property (sources ${target} SOURCES)
        if (sources MATCHES "BinaryData[0-9]*\\.cpp")
            continue()
        endif()

        if (TOVI_UNITY_BUILD)
            set (batch ${TOVI_UNITY_BATCH_SIZE})
            if (target MATCHES "_tests$")
                set (batch ${TOVI_UNITY_TEST_BATCH_SIZE})
            endif()
            set_target_properties (${target} PROPERTIES
                UNITY_BUILD ON
                UNITY_BUILD_BATCH_SIZE ${batch})
            tovi_unity_warnings (${target})
        endif()

        if (NOT TOVI_PRECOMPILED_HEADERS)
            continue()
        endif()

        # A file that sees headers of its own (tools/host's VST 2 interface) keeps its own order.
        foreach (source IN LISTS sources)
            get_source_file_property (own_includes ${source} TARGET_DIRECTORY ${target} INCLUDE_DIRECTORIES)
            if (own_includes)
                set_source_files_properties (${source} TARGET_DIRECTORY ${target} PROPERTIES
                                             SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endforeach()

        set (links)
        tovi_collect_links (${target} links)

        if (NOT "tovi_juce" IN_LIST links)
            continue()
        endif()

        if (type STREQUAL "EXECUTABLE")
            if ("GTest::gtest" IN_LIST links OR "GTest::gmock" IN_LIST links)
                # GoogleTest's definitions must match the header's: both libraries or neither.
                if (TARGET tovi_pch_test AND "GTest::gtest" IN_LIST links AND "GTest::gmock" IN_LIST links)
                    target_precompile_headers (${target} REUSE_FROM tovi_pch_test)
                endif()
            else()
                target_precompile_headers (${target} REUSE_FROM tovi_pch_program)
            endif()
        else()
            get_target_property (pic ${target} POSITION_INDEPENDENT_CODE)
            if (pic)
                target_precompile_headers (${target} REUSE_FROM tovi_pch_library)
            endif()
        endif()
    endforeach()
endfunction()
