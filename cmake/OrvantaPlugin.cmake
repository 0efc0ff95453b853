# The plug-in, the standalone program and the shared-code library they (and the
# tests and benchmarks) link.

juce_add_plugin(Orvanta
    COMPANY_NAME "Vexlune"
    PRODUCT_NAME "Orvanta"
    VERSION "1.3.3"
    PLUGIN_MANUFACTURER_CODE Vxln
    PLUGIN_CODE Orvt
    FORMATS VST3 Standalone
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    NEEDS_CURL TRUE)

file(GLOB_RECURSE ORVANTA_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/*.h")
# src/standalone is the program's own window and application: the plug-in
# links nothing of it (see the end of this file).
list(FILTER ORVANTA_SOURCES EXCLUDE REGEX "/src/standalone/")
target_sources(Orvanta PRIVATE ${ORVANTA_SOURCES})
target_include_directories(Orvanta PUBLIC "${PROJECT_SOURCE_DIR}/src")
include("${PROJECT_SOURCE_DIR}/cmake/OrvantaServices.cmake")

# Embedded resources: every file under resources/ becomes a BinaryData entry
# named after its file name.
file(GLOB ORVANTA_RESOURCE_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/*")
list(FILTER ORVANTA_RESOURCE_FILES EXCLUDE REGEX "(README|\\.cmake)$")
if(EXISTS "${PROJECT_SOURCE_DIR}/cmake/OrvantaResources.cmake")
    include("${PROJECT_SOURCE_DIR}/cmake/OrvantaResources.cmake")
endif()
if(ORVANTA_RESOURCE_FILES)
    juce_add_binary_data(OrvantaBinaryData SOURCES ${ORVANTA_RESOURCE_FILES})
    set_target_properties(OrvantaBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(Orvanta PRIVATE OrvantaBinaryData)
endif()

target_compile_definitions(Orvanta
    PUBLIC
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_JACK=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

target_link_libraries(Orvanta
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_extra
        PkgConfig::CODECS
        PkgConfig::SOXR
    PUBLIC
        juce::juce_recommended_config_flags)

# Release builds optimise at link time. JUCE's own LTO flags ask GCC for plain
# -flto, which under Ninja (no make jobserver) runs every LTRANS partition of a
# product link on one core; -flto=auto gives the partitions the machine's
# cores. The partitions and their code are the same either way.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(Orvanta PUBLIC $<$<CONFIG:Release>:-flto=auto>)
    target_link_options(Orvanta PUBLIC $<$<CONFIG:Release>:-flto=auto>)
else()
    target_link_libraries(Orvanta PUBLIC juce::juce_recommended_lto_flags)
endif()

target_compile_options(Orvanta PRIVATE -Wall -Wextra)

# JUCE's own ListenerList trips gcc 12's dangling-pointer analysis at -O2; the
# warning is silenced for JUCE's module sources only.
file(GLOB _juce_module_sources "${JUCE_MODULES_DIR}/*/juce_*.cpp")
list(APPEND _juce_module_sources ${ORVANTA_PATCHED_JUCE_SOURCES})
set(_juce_module_options "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND _juce_module_options "-Wno-dangling-pointer")
endif()
if(ORVANTA_ASAN)
    # JUCE's FLAC reader left-shifts negative samples: defined from C++20 on,
    # formally undefined before, and it would stop every test that reads FLAC.
    list(APPEND _juce_module_options "-fno-sanitize=shift-base")
endif()
set_source_files_properties(${_juce_module_sources} PROPERTIES COMPILE_OPTIONS "${_juce_module_options}")
# JUCE rasterises every picture on the message thread. Unoptimised, its edge
# tables and pixel fills draw a Debug build's editor many times slower than a
# user's: a tempo-locked scope at "1/16" over a tone (an outline that crosses
# every row in every column) held the message thread for up to 250 ms a tick
# and fell behind the host it follows. Its graphics are compiled optimised in
# a Debug build that the window tests run; our own code and the rest of JUCE
# keep the build's flags, and the sanitizers' builds (unit tests only) keep
# theirs throughout.
if(NOT (ORVANTA_TSAN OR ORVANTA_ASAN OR ORVANTA_RTSAN))
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
        PROPERTIES COMPILE_OPTIONS "${_juce_module_options};$<$<CONFIG:Debug>:-O2>")
endif()

if(ORVANTA_RTSAN)
    # The sanitizer's runtime lives in the executable that loads the module, so
    # the module's references to it stay open; JUCE links with --no-undefined.
    target_link_options(Orvanta_VST3 PRIVATE "-Wl,-z,undefs")
endif()

# Targets that link the shared-code library (tests, benchmarks) also need the
# JUCE include paths and definitions it keeps private.
add_library(OrvantaShared INTERFACE)
target_link_libraries(OrvantaShared INTERFACE Orvanta)
target_include_directories(OrvantaShared INTERFACE $<TARGET_PROPERTY:Orvanta,INCLUDE_DIRECTORIES>)
target_compile_definitions(OrvantaShared INTERFACE $<TARGET_PROPERTY:Orvanta,COMPILE_DEFINITIONS>)

# The standalone program's window (the editor under the feedback notice, kept
# on the screen) in a library of its own, which the program and the tests
# link; the application class that replaces JUCE's own goes into the program
# alone, since it defines the program's entry.
file(GLOB ORVANTA_STANDALONE_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/standalone/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/standalone/*.h")
set(ORVANTA_STANDALONE_APP_SOURCE "${PROJECT_SOURCE_DIR}/src/standalone/StandaloneApp.cpp")
list(REMOVE_ITEM ORVANTA_STANDALONE_SOURCES "${ORVANTA_STANDALONE_APP_SOURCE}")
add_library(OrvantaStandaloneWindow STATIC ${ORVANTA_STANDALONE_SOURCES})
# Private: the program's own targets keep their own plug-in definitions.
# Xlib: the window writes its size hints itself (see NativeSizeHints.h).
find_package(X11 REQUIRED)
target_link_libraries(OrvantaStandaloneWindow PRIVATE OrvantaShared X11::X11)
target_compile_options(OrvantaStandaloneWindow PRIVATE -Wall -Wextra)

target_sources(Orvanta_Standalone PRIVATE "${ORVANTA_STANDALONE_APP_SOURCE}")
set_source_files_properties("${ORVANTA_STANDALONE_APP_SOURCE}" PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra")
target_compile_definitions(Orvanta_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(Orvanta_Standalone PRIVATE OrvantaStandaloneWindow)
