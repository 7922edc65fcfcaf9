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
