find_library (TOVI_ZITA_CONVOLVER zita-convolver REQUIRED)
pkg_check_modules (TOVI_FFTW3 REQUIRED IMPORTED_TARGET fftw3)
tovi_add_benchmark (convolution DEPENDS tovi_convolution ${TOVI_ZITA_CONVOLVER} PkgConfig::TOVI_FFTW3
                    SMOKE_ARGS --smoke)

# Timed against zita-convolver's threads: alone, so that the other tests do not skew the ratio.
if (TOVI_BUILD_TESTS)
    set_tests_properties (benchmark.convolution PROPERTIES RUN_SERIAL TRUE)
endif()
