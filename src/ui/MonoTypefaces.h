#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace orvanta
{

/** The three embedded monospace faces, made once from the resources. Whoever
    draws with them (the shared look-and-feel) keeps a set alive; no face is
    kept in a static, because a plug-in's statics outlive JUCE's shutdown. */
struct EmbeddedTypefaces
{
    EmbeddedTypefaces();

    /** Null when the face's resource is missing or empty. */
    juce::Typeface::Ptr regular, light, bold;

    /** Makes one face from a resource; null when there is no such resource
        or it is empty. */
    static juce::Typeface::Ptr load (const char* resourceName);
};

/** The set shared by everyone who holds it; a new set is made when none is
    alive. Thread-safe. */
std::shared_ptr<const EmbeddedTypefaces> acquireEmbeddedTypefaces();

/** A reference to the embedded face; null when it could not be made. */
juce::Typeface::Ptr getRegularTypeface();
juce::Typeface::Ptr getLightTypeface();
juce::Typeface::Ptr getBoldTypeface();

/** The monospace family candidates, in order of preference. The first is the
    family of the embedded faces. */
const juce::StringArray& monoFontCandidates();

/** The first candidate that `installedFamilies` contains (compared without
    regard to case), in the candidate's spelling; JUCE's default monospaced
    name when none is installed. */
juce::String chooseMonoFontFamily (const juce::StringArray& installedFamilies);

/** The family chosen from the installed families at the first call; it never
    changes afterwards. */
juce::String monoFontFamily();

/** A plain font of exactly `height` pixels in `monoFontFamily()`; the text
    scale is not applied (callers multiply by `ThemePalette::textScale` where
    the text should follow the user's text size). */
juce::Font monoFont (float height);

/** `monoFont (height * ThemePalette::textScale)`, bold. */
juce::Font monoFontBold (float height);

/** `monoFont (height * ThemePalette::textScale)` with the typeface style
    "Light", which makes the look-and-feel pick the light face. */
juce::Font monoFontLight (float height);

} // namespace orvanta
