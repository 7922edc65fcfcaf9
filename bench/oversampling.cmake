tovi_add_benchmark (oversampling DEPENDS tovi_framework)
