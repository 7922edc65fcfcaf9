# JUCE's modules are INTERFACE libraries that carry their sources. Linked into one STATIC library
# privately, they are compiled once; consumers only get the include paths and definitions.

find_package (PkgConfig REQUIRED)
pkg_check_modules (TOVI_JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib libcurl freetype2 fontconfig alsa x11 gl)

# Module options shared by the library and every target that compiles JUCE code of its own
# (the plug-in wrapper), so that all translation units see the same declarations.
add_library (tovi_juce_config INTERFACE)
target_compile_definitions (tovi_juce_config INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_DARK_SPLASH_SCREEN=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
target_include_directories (tovi_juce_config INTERFACE /usr/include)

add_library (tovi_juce STATIC)
set_target_properties (tovi_juce PROPERTIES JUCE_VST2_SDK_PATH /usr/include)
# JUCE's own sources (and the VST 2 compatibility headers) warn a lot; our code keeps its warnings.
target_compile_options (tovi_juce PRIVATE -w)
# JUCE's FLAC reader shifts negative samples left: defined in C++20 and by g++, only C++17 calls
# it undefined. Everything else of UBSan stays on for JUCE.
if (TOVI_SANITIZE)
    target_compile_options (tovi_juce PRIVATE -fno-sanitize=shift-base)
endif()
target_link_libraries (tovi_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_opengl
        juce::juce_cryptography
    PUBLIC
        tovi_juce_config
        juce::juce_recommended_config_flags
        PkgConfig::TOVI_JUCE_SYSTEM_LIBS
        Threads::Threads
        ${CMAKE_DL_LIBS})
find_package (Threads REQUIRED)

# The VST 2 hosting code sees the interface through cmake/vst2 (FST with the interface's numbers
# and records, as the plug-in wrapper does); only that source, so nothing else changes.
get_target_property (juce_processors_module juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
set_source_files_properties (${juce_processors_module}/juce_audio_processors/juce_audio_processors.cpp
                             PROPERTIES INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/cmake/vst2)

# SYSTEM: our warnings (tovi_warnings) are about our code, not JUCE's headers.
target_include_directories (tovi_juce SYSTEM INTERFACE $<TARGET_PROPERTY:tovi_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions (tovi_juce INTERFACE $<TARGET_PROPERTY:tovi_juce,COMPILE_DEFINITIONS>)

# tovi_plugin_formats (<plug-in> <formats>...)
# What a juce_add_plugin target on tovi_juce needs in every format:
# - tovi_juce already says JUCE_STANDALONE_APPLICATION=0; JUCE's own definition for plug-ins means
#   the same but would repeat the macro with another text.
# - Each module keeps its copy of JUCE and of our libraries to itself: only the entry points are
#   exported, so a host that links JUCE too never binds to the plug-in's copy, nor it to the host's.
# - The format targets compile JUCE's wrapper sources only, which warn about the VST 2 headers.
# - Hosts look for "<name>.so" for a VST 2 module, as they do on the other systems for the bundle.
function (tovi_plugin_formats plugin)
    foreach (property IN ITEMS COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
        get_target_property (definitions ${plugin} ${property})
        list (REMOVE_ITEM definitions "JUCE_STANDALONE_APPLICATION=JucePlugin_Build_Standalone")
        set_property (TARGET ${plugin} PROPERTY ${property} ${definitions})
    endforeach()

    foreach (format IN LISTS ARGN)
        target_link_options (${plugin}_${format} PRIVATE "LINKER:--exclude-libs,ALL")
        target_compile_options (${plugin}_${format} PRIVATE -w)
    endforeach()

    if ("VST" IN_LIST ARGN)
        set_target_properties (${plugin}_VST PROPERTIES PREFIX "")
    endif()
endfunction()
