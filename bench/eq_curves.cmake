tovi_add_benchmark (eq_curves DEPENDS tovi_gui)
