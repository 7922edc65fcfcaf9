tovi_add_benchmark (reverb DEPENDS tovi_reverb tovi_content_library SMOKE_ARGS --smoke)

# Timed against the engine alone: alone, so that the other tests do not skew the ratio.
if (TOVI_BUILD_TESTS)
    set_tests_properties (benchmark.reverb PROPERTIES RUN_SERIAL TRUE)
endif()
