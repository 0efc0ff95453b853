/*
 * Loads the embedded faces as one shared set and picks an installed monospace family for fonts
 * requested by name. The set is held weakly here, so callers decide how long it lives, while the
 * family name is settled once for the process. The font helpers only describe a font; the
 * look-and-feel's lookup turns that description into a face.
 */
#include "ui/MonoTypefaces.h"

#include "services/EmbeddedResources.h"
#include "ui/ThemePalette.h"

#include <mutex>

namespace orvanta
{

EmbeddedTypefaces::EmbeddedTypefaces()
    : regular (load (ResourceNames::regularFace)),
      light (load (ResourceNames::lightFace)),
      bold (load (ResourceNames::boldFace))
{
}

juce::Typeface::Ptr EmbeddedTypefaces::load (const char* resourceName)
{
    const auto resource = findEmbeddedResource (resourceName);
    if (! resource.isValid())
        return {};

    return juce::Typeface::createSystemTypefaceFor (resource.data, (size_t) resource.size);
}

std::shared_ptr<const EmbeddedTypefaces> acquireEmbeddedTypefaces()
{
    // The slot only observes: the set dies with its last holder.
    static std::mutex lock;
    static std::weak_ptr<const EmbeddedTypefaces> current;

    // The lock spans both the check and the creation, so two threads arriving together cannot load
    // two sets.
    const std::lock_guard<std::mutex> guard (lock);
    if (auto existing = current.lock())
        return existing;

    auto created = std::make_shared<const EmbeddedTypefaces>();
    current = created;
    return created;
}

// The set may die at the end of this statement, but the returned pointer keeps its face alive.
// With no other holder, each such call loads all three faces again.
juce::Typeface::Ptr getRegularTypeface() { return acquireEmbeddedTypefaces()->regular; }
juce::Typeface::Ptr getLightTypeface() { return acquireEmbeddedTypefaces()->light; }
juce::Typeface::Ptr getBoldTypeface() { return acquireEmbeddedTypefaces()->bold; }

const juce::StringArray& monoFontCandidates()
{
    static const juce::StringArray candidates { "JetBrains Mono", "Menlo",           "SF Mono", "Consolas",
                                                "DejaVu Sans Mono", "Liberation Mono", "Monaco",  "Courier New" };
    return candidates;
}

juce::String chooseMonoFontFamily (const juce::StringArray& installedFamilies)
{
    // The outer loop follows the preference order, so with Consolas and Menlo installed Menlo
    // wins, whatever the order of the installed list.
    for (const auto& candidate : monoFontCandidates())
        if (installedFamilies.contains (candidate, true))
            return candidate;

    return juce::Font::getDefaultMonospacedFontName();
}

juce::String monoFontFamily()
{
    static const juce::String family = chooseMonoFontFamily (juce::Font::findAllTypefaceNames());
    return family;
}

juce::Font monoFont (float height)
{
    juce::Font font (height);
    font.setTypefaceName (monoFontFamily());
    return font;
}

juce::Font monoFontBold (float height)
{
    // The bold flag is added to the existing style flags, so the others survive.
    const auto font = monoFont (height * ThemePalette::textScale);
    return font.withStyle (font.getStyleFlags() | juce::Font::bold);
}

juce::Font monoFontLight (float height)
{
    auto font = monoFont (height * ThemePalette::textScale);
    font.setTypefaceStyle ("Light");
    return font;
}

} // namespace orvanta
