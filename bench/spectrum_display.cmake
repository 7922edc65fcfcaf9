tovi_add_benchmark (spectrum_display DEPENDS tovi_gui)
