# Sanitizers apply to everything, JUCE included, so that the whole program is instrumented.
if (TOVI_SANITIZE AND TOVI_TSAN)
    message (FATAL_ERROR "TOVI_SANITIZE and TOVI_TSAN cannot be combined")
endif()

if (TOVI_SANITIZE)
    add_compile_options (-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options (-fsanitize=address,undefined)
    add_compile_definitions (TOVI_SANITIZED=1)
endif()

if (TOVI_TSAN)
    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options (-fsanitize=thread)
    add_compile_definitions (TOVI_SANITIZED=1)
endif()

# tovi_unoptimised_test_programs()
# Called once every target exists. In the sanitized builds the GoogleTest programs' own code (and
# the precompiled header they share) compiles at -O0, in half the time -O1 takes, and the sanitizers
# check it all the same; the libraries they test keep the build's level. The optimiser's warnings
# on the tests' sources come from the release build's compile of them (scripts/test.sh).
function (tovi_unoptimised_test_programs)
    if (NOT TOVI_SANITIZE AND NOT TOVI_TSAN)
        return()
    endif()

    tovi_collect_targets (${CMAKE_SOURCE_DIR} targets)

    foreach (target IN LISTS targets)
        get_target_property (type ${target} TYPE)

        if (NOT type MATCHES "^(EXECUTABLE|OBJECT_LIBRARY)$")
            continue()
        endif()

        set (links)
        tovi_collect_links (${target} links)

        if ("GTest::gtest" IN_LIST links)
            target_compile_options (${target} PRIVATE -O0)
        endif()
    endforeach()
endfunction()
