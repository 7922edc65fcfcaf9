find_library (TOVI_ZITA_CONVOLVER zita-convolver REQUIRED)
tovi_add_benchmark (convolution DEPENDS tovi_convolution ${TOVI_ZITA_CONVOLVER})
