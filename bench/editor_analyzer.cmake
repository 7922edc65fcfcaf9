# The editor with its equaliser panel's analyser running on real-time audio; the plug-in's
# processor reads the generated default impulse, as the editor's tests do.
tovi_add_benchmark (editor_analyzer DEPENDS tovi_editor tovi_content_library)
target_include_directories (tovi_bench_editor_analyzer PRIVATE ${CMAKE_SOURCE_DIR}/tools)
