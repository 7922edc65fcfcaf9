tovi_add_benchmark (kernel_build DEPENDS tovi_kernel)

# The model needs a processor, a file library and envelopes: the tests' small ones serve.
target_include_directories (tovi_bench_kernel_build PRIVATE ${PROJECT_SOURCE_DIR}/tests)
