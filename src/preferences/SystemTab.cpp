/*
 * Runs three combo boxes over stored preferences: a pick goes through the box's onChange to
 * SettingsStore and, for the spectrum and renderer rows, on to a callback held elsewhere. The
 * constructor reads the stored values once, and that snapshot is what a cancel returns to. Code
 * that moves a box itself does so without notification and calls the setter or apply method
 * separately, so onChange does not store the same change a second time. Writes to the store happen
 * while a ScopedWriter naming this page is in scope.
 */
#include "preferences/SystemTab.h"

#include "services/SettingsStore.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
constexpr int kLabelWidth = 120;
constexpr int kCardHeight = 98; // three rows

// Both ids are nonzero because a juce::ComboBox reserves 0 for "nothing selected". The handlers
// test for kOnId alone, so an empty selection would count as off.
int onOffId (bool on)
{
    return on ? SystemTab::kOnId : SystemTab::kOffId;
}

void fire (std::function<void (bool)>* callback, bool value)
{
    if (callback != nullptr && *callback)
        (*callback) (value);
}
} // namespace

// storedSoftwareRenderer is copied from capturedSoftwareRenderer, which relies on the header
// declaring the captured field first: members are initialised in declaration order, whatever the
// order of this list.
SystemTab::SystemTab (std::function<void (bool)>* highDpi, std::function<void (bool)>* softwareRenderer,
                      bool gpuAvailable)
    : highDpiChanged (highDpi),
      softwareRendererChanged (softwareRenderer),
      gpuRendererAvailable (gpuAvailable),
      capturedConsent (SettingsStore::getAnalyticsConsent()),
      capturedHighDpi (SettingsStore::getHighDpiSpectrum()),
      capturedSoftwareRenderer (SettingsStore::getSoftwareRenderer()),
      storedSoftwareRenderer (capturedSoftwareRenderer)
{
    analyticsBox.addItem ("Off", kOffId);
    analyticsBox.addItem ("On", kOnId);
    analyticsBox.setSelectedId (onOffId (capturedConsent), juce::dontSendNotification);
    analyticsBox.onChange = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        SettingsStore::setAnalyticsConsent (analyticsBox.getSelectedId() == kOnId);
    };
    addAndMakeVisible (analyticsBox);
    addCaption (analyticsLabel, "Analytics");

    highDpiBox.addItem ("Off", kOffId);
    highDpiBox.addItem ("On", kOnId);
    highDpiBox.setSelectedId (onOffId (capturedHighDpi), juce::dontSendNotification);
    highDpiBox.onChange = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        applyHighDpi (highDpiBox.getSelectedId() == kOnId);
    };
    addAndMakeVisible (highDpiBox);
    addCaption (highDpiLabel, "High-DPI Spectrum");

    if (gpuRendererAvailable)
        rendererBox.addItem ("GPU (Direct2D)", kGpuId);
    rendererBox.addItem ("Software", kSoftwareId);
    // With one renderer there is nothing to choose: the row says which one
    // draws, whatever the stored preference says.
    rendererBox.setEnabled (gpuRendererAvailable);
    showRenderer (capturedSoftwareRenderer);
    rendererBox.onChange = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        applySoftwareRenderer (rendererBox.getSelectedId() == kSoftwareId);
    };
    addAndMakeVisible (rendererBox);
    addCaption (rendererLabel, "Renderer");
}

void SystemTab::showRenderer (bool software)
{
    // Without a GPU renderer either argument selects kSoftwareId, because the constructor did not
    // add the GPU item and its id would match nothing. With one, false selects id 1 and true
    // selects id 2.
    rendererBox.setSelectedId (software || ! gpuRendererAvailable ? kSoftwareId : kGpuId, juce::dontSendNotification);
}

void SystemTab::applyHighDpi (bool on)
{
    SettingsStore::setHighDpiSpectrum (on);
    fire (highDpiChanged, on);
}

void SystemTab::applySoftwareRenderer (bool software)
{
    // The value is stored before the callback fires, so a listener that reads the setting back
    // finds the new one. storedSoftwareRenderer has to follow each write, since revertChanges
    // compares against it.
    SettingsStore::setSoftwareRenderer (software);
    storedSoftwareRenderer = software;
    fire (softwareRendererChanged, software);
}

void SystemTab::resetToDefaults()
{
    const SettingsStore::ScopedWriter writer (this);
    SettingsStore::setAnalyticsConsent (false);
    analyticsBox.setSelectedId (kOffId, juce::dontSendNotification);
    highDpiBox.setSelectedId (kOnId, juce::dontSendNotification);
    // Called even when the value was already on, so a reset fires the callback every time; the
    // same holds for the renderer below.
    applyHighDpi (true);
    showRenderer (false);
    applySoftwareRenderer (false);
}

void SystemTab::revertChanges()
{
    const SettingsStore::ScopedWriter writer (this);
    if (analyticsBox.getSelectedId() != onOffId (capturedConsent))
    {
        SettingsStore::setAnalyticsConsent (capturedConsent);
        analyticsBox.setSelectedId (onOffId (capturedConsent), juce::dontSendNotification);
    }
    if (highDpiBox.getSelectedId() != onOffId (capturedHighDpi))
    {
        highDpiBox.setSelectedId (onOffId (capturedHighDpi), juce::dontSendNotification);
        applyHighDpi (capturedHighDpi);
    }
    // Compares the stored value, not the box. Without a GPU renderer, take an opening value of
    // true: a reset stores false while the box stays on id 2, so only this field shows that true
    // must be written back.
    if (storedSoftwareRenderer != capturedSoftwareRenderer)
    {
        showRenderer (capturedSoftwareRenderer);
        applySoftwareRenderer (capturedSoftwareRenderer);
    }
}

void SystemTab::applyTheme()
{
    const auto font = rowFont();
    for (auto* label : getLabels())
        styleLabel (*label, font, ThemePalette::textBright);
    for (auto* box : { &analyticsBox, &highDpiBox, &rendererBox })
        styleComboBox (*box, ThemePalette::textBright, ThemePalette::surface);
}

void SystemTab::resized()
{
    // The layout runs again at each size change and adds its card anew, so the cards of the
    // previous pass are cleared first.
    clearCards();
    auto area = getLocalBounds();
    auto card = addCard (area, kCardHeight);
    const int labelWidth = labelWidthFor (card, kLabelWidth);
    placeRow (card, analyticsLabel, analyticsBox, labelWidth);
    placeRow (card, highDpiLabel, highDpiBox, labelWidth);
    placeRow (card, rendererLabel, rendererBox, labelWidth);
}

} // namespace orvanta
