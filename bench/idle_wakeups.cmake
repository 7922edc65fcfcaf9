tovi_add_benchmark (idle_wakeups DEPENDS tovi_kernel)

# The instance is the tests' small product with a convolution model.
target_include_directories (tovi_bench_idle_wakeups PRIVATE ${PROJECT_SOURCE_DIR}/tests)
