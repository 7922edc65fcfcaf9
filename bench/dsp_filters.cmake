tovi_add_benchmark (dsp_filters DEPENDS tovi_dsp_filters)
