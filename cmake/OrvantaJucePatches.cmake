# JUCE as the system ships it, with fixes the plug-in needs in two of its
# modules: each patch in cmake/patches/ (its header says why) is applied at
# configure time to a copy of the few files of the module it touches, in the
# build tree, and the module's target then compiles that copy. A patch that
# no longer applies stops the configure: the JUCE found is not the one the
# patch was written for.

find_program(ORVANTA_PATCH_PROGRAM patch)
if(NOT ORVANTA_PATCH_PROGRAM)
    message(FATAL_ERROR "patch is missing (package patch): JUCE needs the patches in "
                        "${PROJECT_SOURCE_DIR}/cmake/patches")
endif()

set(_scratch "${CMAKE_BINARY_DIR}/juce-patching")
set(_patched "${CMAKE_BINARY_DIR}/juce-patched")
set(ORVANTA_PATCHED_JUCE_SOURCES "")

# _orvanta_link_to LINK TARGET: a symbolic link, pointed again where it points
# elsewhere (a build folder configured again against another JUCE follows it).
function(_orvanta_link_to link target)
    set(_now "")
    if(IS_SYMLINK "${link}")
        file(READ_SYMLINK "${link}" _now)
    endif()
    if(NOT _now STREQUAL target)
        file(REMOVE_RECURSE "${link}")
        file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
    endif()
endfunction()

# orvanta_patch_juce_module(MODULE TARGET ENTRY FILES... PATCHES...): FILES
# (relative to the module's folder, ENTRY the one its target compiles, which
# includes the others) are copied and patched, in the order given; TARGET
# then compiles the copy of ENTRY. The copies include the rest of the module
# by relative path: in the copy's folders, every other file and folder of the
# module is a link to the system's own. They must be the system's files, not
# copies: the module's header includes them too, and #pragma once tells a
# header from its copy.
function(orvanta_patch_juce_module module target entry)
    cmake_parse_arguments(PARSE_ARGV 3 _arg "" "" "FILES;PATCHES")
    set(_source "${JUCE_MODULES_DIR}/${module}")

    # Patched in a scratch folder made afresh, then copied where the build
    # reads it only where a file changed, so a new configure rebuilds nothing.
    file(REMOVE_RECURSE "${_scratch}")
    foreach(_file IN LISTS _arg_FILES)
        # An update of the system's JUCE must reach the copy: a changed
        # source configures again, which copies and patches it anew (or stops
        # where a patch no longer applies) instead of compiling the old copy
        # against the new headers.
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_source}/${_file}")
        # JUCE's sources have CRLF line ends; the patches are plain text.
        file(READ "${_source}/${_file}" _text)
        string(REPLACE "\r\n" "\n" _text "${_text}")
        file(WRITE "${_scratch}/${module}/${_file}" "${_text}")
    endforeach()

    foreach(_patch IN LISTS _arg_PATCHES)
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

    # The folders that hold a copy, from the module's own down.
    set(_folders "")
    foreach(_file IN LISTS _arg_FILES)
        get_filename_component(_folder "${_file}" DIRECTORY)
        while(NOT _folder STREQUAL "")
            list(APPEND _folders "${_folder}")
            get_filename_component(_folder "${_folder}" DIRECTORY)
        endwhile()
    endforeach()
    list(APPEND _folders ".")
    list(REMOVE_DUPLICATES _folders)

    # A folder or file that an earlier configure linked to the system's own
    # (before a patch touched it) is a link no longer: a copy written through
    # it would overwrite the system's JUCE.
    foreach(_path IN LISTS _folders _arg_FILES)
        if(IS_SYMLINK "${_patched}/${module}/${_path}")
            file(REMOVE "${_patched}/${module}/${_path}")
        endif()
    endforeach()

    foreach(_file IN LISTS _arg_FILES)
        configure_file("${_scratch}/${module}/${_file}" "${_patched}/${module}/${_file}" COPYONLY)
    endforeach()
    file(REMOVE_RECURSE "${_scratch}")
    foreach(_folder IN LISTS _folders)
        # A file an update adds to (or takes from) a folder whose entries are
        # linked changes the folder itself: that configures again, so the new
        # file is linked before a copy includes it.
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_source}/${_folder}")
        file(GLOB _entries RELATIVE "${_source}/${_folder}" "${_source}/${_folder}/*")
        foreach(_entry IN LISTS _entries)
            set(_relative "${_folder}/${_entry}")
            string(REGEX REPLACE "^\\./" "" _relative "${_relative}")
            if(NOT _relative IN_LIST _arg_FILES AND NOT _relative IN_LIST _folders)
                _orvanta_link_to("${_patched}/${module}/${_relative}" "${_source}/${_relative}")
            endif()
        endforeach()
    endforeach()

    # A module's target lists its entry files (a format's entry compiles to
    # nothing outside its format): only ENTRY is swapped for the copy.
    get_target_property(_target_sources ${target} INTERFACE_SOURCES)
    list(FIND _target_sources "${_source}/${entry}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "JUCE's ${target} target does not compile ${_source}/${entry}: "
                            "cmake/OrvantaJucePatches.cmake does not know this JUCE")
    endif()
    list(REMOVE_AT _target_sources ${_at})
    list(INSERT _target_sources ${_at} "${_patched}/${module}/${entry}")
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${_target_sources}")
    set(ORVANTA_PATCHED_JUCE_SOURCES ${ORVANTA_PATCHED_JUCE_SOURCES} "${_patched}/${module}/${entry}" PARENT_SCOPE)
endfunction()

# The VST3 wrapper and its entry file; each patch is written against the
# wrapper the ones before it leave.
orvanta_patch_juce_module(juce_audio_plugin_client juce_audio_plugin_client_VST3 juce_audio_plugin_client_VST3.cpp
    FILES juce_audio_plugin_client_VST3.cpp VST3/juce_VST3_Wrapper.cpp
    PATCHES "${PROJECT_SOURCE_DIR}/cmake/patches/juce-vst3-run-loop.patch"
            "${PROJECT_SOURCE_DIR}/cmake/patches/juce-vst3-state-trailer.patch")

# The GUI module's one source, which includes the others: its Linux
# windowing, the window manager's offers of the keyboard, the modal
# components' rules of blocking, the X events a round trip queued, and the
# window a key is handled in.
orvanta_patch_juce_module(juce_gui_basics juce_gui_basics juce_gui_basics.cpp
    FILES juce_gui_basics.cpp native/juce_linux_Windowing.cpp native/x11/juce_linux_XWindowSystem.cpp
          components/juce_Component.cpp components/juce_ModalComponentManager.cpp windows/juce_ComponentPeer.cpp
    PATCHES "${PROJECT_SOURCE_DIR}/cmake/patches/juce-linux-embedded-windows.patch"
            "${PROJECT_SOURCE_DIR}/cmake/patches/juce-window-manager-focus.patch"
            "${PROJECT_SOURCE_DIR}/cmake/patches/juce-modal-scopes.patch"
            "${PROJECT_SOURCE_DIR}/cmake/patches/juce-x11-queued-events.patch"
            "${PROJECT_SOURCE_DIR}/cmake/patches/juce-key-delivery.patch")

# The core module's one source, which includes its XML reader and its
# String, which reads a file's text.
orvanta_patch_juce_module(juce_core juce_core juce_core.cpp
    FILES juce_core.cpp xml/juce_XmlDocument.cpp text/juce_String.cpp
    PATCHES "${PROJECT_SOURCE_DIR}/cmake/patches/juce-xml-depth.patch"
            "${PROJECT_SOURCE_DIR}/cmake/patches/juce-xml-reading-cost.patch"
            "${PROJECT_SOURCE_DIR}/cmake/patches/juce-xml-utf16-whole.patch"
            "${PROJECT_SOURCE_DIR}/cmake/patches/juce-utf16-surrogate-pairs.patch")
