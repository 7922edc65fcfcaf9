tovi_add_benchmark (file_tree DEPENDS tovi_gui)
