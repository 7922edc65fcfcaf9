tovi_add_benchmark (convolution_instances DEPENDS tovi_convolution SMOKE_ARGS --smoke)
