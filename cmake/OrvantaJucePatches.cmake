# JUCE as the system ships it, with fixes the plug-in needs in its VST3
# wrapper: each patch in cmake/patches/ (its header says why) is applied at
# configure time to a copy of the few wrapper files it touches, in the build
# tree, and the VST3 wrapper target then compiles that copy. A patch that no
# longer applies stops the configure: the JUCE found is not the one the patch
# was written for.

# Applied in this order: each is written against the wrapper the ones before
# it leave.
set(ORVANTA_JUCE_PATCHES
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-vst3-run-loop.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-vst3-state-trailer.patch")

find_program(ORVANTA_PATCH_PROGRAM patch)
if(NOT ORVANTA_PATCH_PROGRAM)
    message(FATAL_ERROR "patch is missing (package patch): JUCE's VST3 wrapper needs "
                        "${ORVANTA_JUCE_PATCHES}")
endif()

# The wrapper and its entry file are copied; the rest of the module stays
# where the system put it.
set(_client "juce_audio_plugin_client")
set(_client_files
    juce_audio_plugin_client_VST3.cpp
    VST3/juce_VST3_Wrapper.cpp)

# Patched in a scratch folder made afresh, then copied where the build reads
# it only where a file changed, so a new configure rebuilds nothing.
set(_scratch "${CMAKE_BINARY_DIR}/juce-patching")
set(_patched "${CMAKE_BINARY_DIR}/juce-patched")
file(REMOVE_RECURSE "${_scratch}")
foreach(_file IN LISTS _client_files)
    # An update of the system's JUCE must reach the copy: a changed source
    # configures again, which copies and patches it anew (or stops where a
    # patch no longer applies) instead of compiling the old copy against the
    # new headers.
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${JUCE_MODULES_DIR}/${_client}/${_file}")
    # JUCE's sources have CRLF line ends; the patches are plain text.
    file(READ "${JUCE_MODULES_DIR}/${_client}/${_file}" _text)
    string(REPLACE "\r\n" "\n" _text "${_text}")
    file(WRITE "${_scratch}/${_client}/${_file}" "${_text}")
endforeach()

foreach(_patch IN LISTS ORVANTA_JUCE_PATCHES)
    execute_process(
        COMMAND "${ORVANTA_PATCH_PROGRAM}" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch
                --reject-file=- -d "${_scratch}" -i "${_patch}"
        RESULT_VARIABLE _result
        OUTPUT_VARIABLE _output
        ERROR_VARIABLE _output)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "${_patch} does not apply to JUCE ${JUCE_VERSION} in ${JUCE_MODULES_DIR} "
                            "(it was written for Debian's JUCE 7.0.5):\n${_output}")
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_patch}")
endforeach()

foreach(_file IN LISTS _client_files)
    configure_file("${_scratch}/${_client}/${_file}" "${_patched}/${_client}/${_file}" COPYONLY)
endforeach()
file(REMOVE_RECURSE "${_scratch}")

# The wrapper includes the module's utility headers by relative path. They
# must be the system's own files, not copies: the module header includes
# them too, and #pragma once tells a header from its copy. A build folder
# configured again against another JUCE follows it there.
set(_utility "${_patched}/${_client}/utility")
set(_utility_target "${JUCE_MODULES_DIR}/${_client}/utility")
set(_utility_now "")
if(IS_SYMLINK "${_utility}")
    file(READ_SYMLINK "${_utility}" _utility_now)
endif()
if(NOT _utility_now STREQUAL _utility_target)
    file(REMOVE_RECURSE "${_utility}")
    file(CREATE_LINK "${_utility_target}" "${_utility}" SYMBOLIC)
endif()

# The VST3 wrapper target lists every format's entry file (each compiles to
# nothing outside its own format): only the VST3 one is swapped for the copy.
set(ORVANTA_PATCHED_JUCE_SOURCES "${_patched}/${_client}/juce_audio_plugin_client_VST3.cpp")
get_target_property(_wrapper_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND _wrapper_sources "${JUCE_MODULES_DIR}/${_client}/juce_audio_plugin_client_VST3.cpp" _at)
if(_at EQUAL -1)
    message(FATAL_ERROR "JUCE's VST3 wrapper target does not compile "
                        "${JUCE_MODULES_DIR}/${_client}/juce_audio_plugin_client_VST3.cpp: "
                        "cmake/OrvantaJucePatches.cmake does not know this JUCE")
endif()
list(REMOVE_AT _wrapper_sources ${_at})
list(INSERT _wrapper_sources ${_at} "${ORVANTA_PATCHED_JUCE_SOURCES}")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${_wrapper_sources}")
