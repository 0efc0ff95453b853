# The three monospace faces are embedded from Debian's fonts-jetbrains-mono
# package at build time; the file names are kept, so the resource names are
# JetBrainsMonoRegular_ttf, JetBrainsMonoBold_ttf and JetBrainsMonoLight_ttf.

set(ORVANTA_FONT_DIR "/usr/share/fonts/truetype/jetbrains-mono"
    CACHE PATH "Folder holding the JetBrains Mono TrueType files to embed")

foreach(_weight Regular Bold Light)
    set(_face "${ORVANTA_FONT_DIR}/JetBrainsMono-${_weight}.ttf")
    if(NOT EXISTS "${_face}")
        message(FATAL_ERROR
            "Missing ${_face}: install the Debian package fonts-jetbrains-mono "
            "(apt-get install fonts-jetbrains-mono) or point ORVANTA_FONT_DIR at "
            "a folder with JetBrainsMono-Regular.ttf, -Bold.ttf and -Light.ttf.")
    endif()
    list(APPEND ORVANTA_RESOURCE_FILES "${_face}")
endforeach()
