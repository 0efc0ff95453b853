#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace orvanta
{

class ISpectrumDisplaySettings;
class IColorSettings;

/** The spectrum's display settings in the per-user settings file, moved through
    its settings interfaces. Trace colours are stored per theme, and only while
    they differ from that theme's default. Message thread; each call opens one
    access of the settings store, except `loadTraceColours`, which uses one
    already open. */
struct SpectrumSettingsStore
{
    SpectrumSettingsStore() = delete;

    /** Writes every spectrum setting in one access, the trace colours under the
        keys of the current theme. */
    static void save (ISpectrumDisplaySettings& settings);
    /** Applies the stored spectrum settings, the trace colours of the current theme. */
    static void load (ISpectrumDisplaySettings& settings);

    /** Writes every spectrum setting in one access; the trace colours under the
        keys of the given theme. */
    static void save (ISpectrumDisplaySettings& settings, int themeIndex);
    /** Applies the stored spectrum settings in one access; an absent (or
        unreadable) key leaves the analyser's own value. */
    static void load (ISpectrumDisplaySettings& settings, int themeIndex);
    /** Applies the stored trace colours of the theme, on an access already open. */
    static void loadTraceColours (juce::PropertiesFile& file, IColorSettings& colours, int themeIndex);
    /** The default trace colours of a theme: mid, side, ref mid, ref side. */
    static std::array<juce::Colour, 4> getDefaultTraceColours (int themeIndex);
    /** Trace colours of one theme, in the order above; a colour not given keeps
        what is stored. */
    using TraceColours = std::array<std::optional<juce::Colour>, 4>;
    /** Stores the given trace colours under the keys of the theme in one
        access; a colour equal to the theme's default removes its key. */
    static void saveTraceColours (const TraceColours& colours, int themeIndex);
    /** Removes the stored trace colours of all three themes in one access, so
        every theme shows its own default colours again. */
    static void removeTraceColours();
};

} // namespace orvanta
