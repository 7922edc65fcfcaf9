find_library (TOVI_ZITA_CONVOLVER zita-convolver REQUIRED)
pkg_check_modules (TOVI_FFTW3 REQUIRED IMPORTED_TARGET fftw3)
tovi_add_benchmark (convolution DEPENDS tovi_convolution ${TOVI_ZITA_CONVOLVER} PkgConfig::TOVI_FFTW3
                    SMOKE_ARGS --smoke)

if (TOVI_BUILD_TESTS)
    # Timed against zita-convolver's threads: alone, so that the other tests do not skew the ratio.
    set_tests_properties (benchmark.convolution PROPERTIES RUN_SERIAL TRUE)

    # The smoke fails on a plainly wrong result: each corruption of the engine's output must fail it.
    set (faults scaled nan empty)
    set (fault_messages "from the exact convolution" "lies -?nan from the exact convolution"
                        "output samples instead of")

    foreach (fault expected IN ZIP_LISTS faults fault_messages)
        add_test (NAME benchmark.convolution.fault.${fault}
                  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:tovi_bench_convolution> -DARGS=--smoke
                          -DFAULT=${fault} -DEXPECT=${expected} -P ${PROJECT_SOURCE_DIR}/cmake/SmokeWithFaults.cmake)
        set_tests_properties (benchmark.convolution.fault.${fault} PROPERTIES
            LABELS benchmark
            ENVIRONMENT TOVI_BENCHMARK_SMOKE=1
            RUN_SERIAL TRUE
            TIMEOUT 900)
    endforeach()
endif()
