#pragma once

#include "preferences/PreferenceTab.h"

#include <functional>

namespace orvanta
{

/** The "System" page: consent to anonymous usage events, high-resolution
    spectrum curves and the renderer of the editor window. Each switch is
    stored the moment it changes; the last two also act at once through the
    panel's callbacks. Message thread only. */
class SystemTab : public PreferenceTab
{
public:
    /** Whether this platform offers a GPU renderer besides the software one.
        A Linux window has only JUCE's software renderer. */
#if JUCE_WINDOWS
    static constexpr bool kGpuRendererAvailable = true;
#else
    static constexpr bool kGpuRendererAvailable = false;
#endif

    static constexpr int kOffId = 1;
    static constexpr int kOnId = 2;
    static constexpr int kGpuId = 1;
    static constexpr int kSoftwareId = 2;

    /** The pointers are the panel's callback members (may be null or empty),
        tested each time they fire. Without a GPU renderer the Renderer row
        shows the one renderer there is and cannot be changed; the stored
        preference is kept as it is. */
    SystemTab (std::function<void (bool)>* highDpiChanged, std::function<void (bool)>* softwareRendererChanged,
               bool gpuRendererAvailable = kGpuRendererAvailable);

    void applyTheme() override;
    /** Puts back the three switches of the opening, stored and applied; a
        switch that did not change is left alone. */
    void revertChanges() override;
    void resetToDefaults() override;
    void resized() override;

    juce::ComboBox& getAnalyticsBox() noexcept { return analyticsBox; }
    juce::ComboBox& getHighDpiBox() noexcept { return highDpiBox; }
    juce::ComboBox& getRendererBox() noexcept { return rendererBox; }
    std::array<juce::Label*, 3> getLabels() noexcept { return { &analyticsLabel, &highDpiLabel, &rendererLabel }; }

private:
    void applyHighDpi (bool on);
    void applySoftwareRenderer (bool software);
    void showRenderer (bool software);

    std::function<void (bool)>* highDpiChanged;
    std::function<void (bool)>* softwareRendererChanged;
    bool gpuRendererAvailable;

    // The opening state, for "Cancel".
    bool capturedConsent;
    bool capturedHighDpi;
    bool capturedSoftwareRenderer;
    // What the page last stored, which the Renderer row may not show.
    bool storedSoftwareRenderer;

    juce::ComboBox analyticsBox;
    juce::Label analyticsLabel;
    juce::ComboBox highDpiBox;
    juce::Label highDpiLabel;
    juce::ComboBox rendererBox;
    juce::Label rendererLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemTab)
};

} // namespace orvanta
