tovi_add_benchmark (impulse_display DEPENDS tovi_gui)
