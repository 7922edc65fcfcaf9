tovi_add_benchmark (editor DEPENDS tovi_editor tovi_content_library SMOKE_ARGS --smoke)

# The plug-in in a home of its own, with the generated library recorded as the installer does.
target_sources (tovi_bench_editor PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/support/DesktopWindows.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TemporaryHome.cpp)
target_include_directories (tovi_bench_editor PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# Its thread shares are read against the other tests' load: alone.
if (TOVI_BUILD_TESTS)
    set_tests_properties (benchmark.editor PROPERTIES RUN_SERIAL TRUE)
endif()
