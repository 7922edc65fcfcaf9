find_package (GTest REQUIRED)

tovi_add_benchmark (callback_lock DEPENDS tovi_reverb GTest::gtest SMOKE_ARGS --smoke)

# The reverb in a home and a content library of its own, as the tests set it up.
target_sources (tovi_bench_callback_lock PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/support/MessageLoop.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TemporaryHome.cpp)
target_include_directories (tovi_bench_callback_lock PRIVATE ${PROJECT_SOURCE_DIR}/tests)

if (TOVI_BUILD_TESTS)
    set_tests_properties (benchmark.callback_lock PROPERTIES RUN_SERIAL TRUE)
endif()
