tovi_add_benchmark (analyzer DEPENDS tovi_analyzer)
