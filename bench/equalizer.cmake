tovi_add_benchmark (equalizer DEPENDS tovi_equalizer)
