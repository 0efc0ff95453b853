/*
 * Checks a page of three combo boxes, for analytics consent, high-DPI spectrum and renderer,
 * against the stored settings and two callbacks. A choice is stored as soon as it is made, and the
 * last two rows also call back. The page shows what was stored when it was built, so tests write
 * settings first and build the page afterwards.
 */
#include "preferences/SystemTab.h"

#include "preferences/PreferenceTestSupport.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

class SystemTabTest : public PreferencesTest
{
protected:
    std::unique_ptr<SystemTab> makePage (bool gpuAvailable)
    {
        // Both callbacks are passed by address and filled in afterwards; the page looks them up
        // when a row is used. The gpuAvailable argument lets the GPU choice be tested where the
        // software renderer is the only one.
        auto page = std::make_unique<SystemTab> (&highDpi, &renderer, gpuAvailable);
        highDpi = [this] (bool on) { spy.add ("highDpi", on); };
        renderer = [this] (bool software) { spy.add ("softwareRenderer", software); };
        return page;
    }

    std::function<void (bool)> highDpi, renderer;
};

TEST_F (SystemTabTest, WithoutASettingsFileShowsTheDefaults)
{
    auto withGpu = makePage (true);
    EXPECT_EQ (withGpu->getAnalyticsBox().getText(), "Off");
    EXPECT_EQ (withGpu->getHighDpiBox().getText(), "On");
    EXPECT_EQ (withGpu->getRendererBox().getText(), "GPU (Direct2D)");
    EXPECT_TRUE (withGpu->getRendererBox().isEnabled());

    // Here only the software renderer exists: the row says so and offers no
    // choice, and the stored preference stays as it was.
    SettingsStore::setSoftwareRenderer (false);
    auto softwareOnly = makePage (SystemTab::kGpuRendererAvailable);
    EXPECT_EQ (softwareOnly->getRendererBox().getText(), "Software");
    EXPECT_EQ (softwareOnly->getRendererBox().getNumItems(), 1);
    EXPECT_FALSE (softwareOnly->getRendererBox().isEnabled());
    EXPECT_FALSE (SettingsStore::getSoftwareRenderer());
    // Two pages were built and neither ran a callback: showing stored values is not a change.
    EXPECT_TRUE (spy.events.empty());
}

TEST_F (SystemTabTest, EachRowStoresAtOnceAndTheLastTwoAct)
{
    struct Case
    {
        const char* row;
        std::function<juce::ComboBox& (SystemTab&)> box;
        int id;
        std::function<bool()> stored;
        bool expectedStored;
        std::string callback;
    };
    const Case cases[] = {
        { "Analytics On", [] (SystemTab& t) -> juce::ComboBox& { return t.getAnalyticsBox(); }, SystemTab::kOnId,
          [] { return SettingsStore::getAnalyticsConsent(); }, true, "" },
        { "High-DPI Off", [] (SystemTab& t) -> juce::ComboBox& { return t.getHighDpiBox(); }, SystemTab::kOffId,
          [] { return SettingsStore::getHighDpiSpectrum(); }, false, "highDpi:off" },
        { "Renderer Software", [] (SystemTab& t) -> juce::ComboBox& { return t.getRendererBox(); },
          SystemTab::kSoftwareId, [] { return SettingsStore::getSoftwareRenderer(); }, true, "softwareRenderer:on" },
    };
    for (const auto& c : cases)
    {
        // Cleared before the page is built, so that each case starts from Off, On and GPU and its
        // choice is a real change.
        clearSettings();
        spy.events.clear();
        auto page = makePage (true);
        choose (c.box (*page), c.id);
        EXPECT_EQ (c.stored(), c.expectedStored) << c.row;
        // An empty name means that no callback may run at all.
        const auto expected = c.callback.empty() ? std::vector<std::string>() : std::vector<std::string> { c.callback };
        EXPECT_EQ (spy.events, expected) << c.row;
    }
}

TEST_F (SystemTabTest, ResetTurnsConsentOffAndAppliesHighDpiAndTheGpuRenderer)
{
    // The opposite of all three defaults, so each row has something to reset.
    SettingsStore::setAnalyticsConsent (true);
    SettingsStore::setHighDpiSpectrum (false);
    SettingsStore::setSoftwareRenderer (true);
    auto page = makePage (true);
    page->resetToDefaults();

    EXPECT_FALSE (SettingsStore::getAnalyticsConsent());
    EXPECT_TRUE (SettingsStore::getHighDpiSpectrum());
    EXPECT_FALSE (SettingsStore::getSoftwareRenderer());
    EXPECT_EQ (page->getAnalyticsBox().getText(), "Off");
    EXPECT_EQ (page->getHighDpiBox().getText(), "On");
    EXPECT_EQ (page->getRendererBox().getText(), "GPU (Direct2D)");
    EXPECT_EQ (spy.events, (std::vector<std::string> { "highDpi:on", "softwareRenderer:off" }));
}

TEST_F (SystemTabTest, RevertPutsBackConsentAndTellsOnlyWhatChanged)
{
    SettingsStore::setHighDpiSpectrum (false);
    auto page = makePage (SystemTab::kGpuRendererAvailable);
    choose (page->getAnalyticsBox(), SystemTab::kOnId);
    spy.events.clear();

    // Consent alone was changed, so both callbacks stay silent.
    page->revertChanges();
    EXPECT_FALSE (SettingsStore::getAnalyticsConsent());
    EXPECT_EQ (page->getAnalyticsBox().getText(), "Off");
    EXPECT_TRUE (spy.events.empty());

    // The reset turns high-DPI on. The second revert must give the opening Off, not the default
    // On, and must not call the renderer, whose preference did not change.
    page->resetToDefaults();
    spy.events.clear();
    page->revertChanges();
    EXPECT_FALSE (SettingsStore::getHighDpiSpectrum());
    EXPECT_EQ (spy.events, (std::vector<std::string> { "highDpi:off" }));
}

TEST_F (SystemTabTest, ThreeRowsOnOneCard)
{
    setTextScale (1.3f);
    auto page = makePage (true);
    page->setSize (596, 464);
    page->applyTheme();
    const auto labels = page->getLabels();
    const juce::Component* boxes[] = { &page->getAnalyticsBox(), &page->getHighDpiBox(), &page->getRendererBox() };
    for (int row = 0; row < 3; ++row)
    {
        // Rows start at 8, 42 and 76. At scale 1.3 the label column is 120 * 1.3 = 156 wide, which
        // puts the boxes at 8 + 156 = 164 and leaves them 424, ending at 588. The row height stays
        // 30.
        const int y = 8 + row * 34;
        EXPECT_EQ (labels[(size_t) row]->getBounds(), juce::Rectangle<int> (8, y, 156, 30)) << row;
        EXPECT_EQ (boxes[row]->getBounds(), juce::Rectangle<int> (164, y, 580 - 156, 30)) << row;
        EXPECT_FLOAT_EQ (labels[(size_t) row]->getFont().getHeight(), 14.0f * 1.3f);
        EXPECT_EQ (labels[(size_t) row]->findColour (juce::Label::textColourId), ThemePalette::textBright);
    }
}

} // namespace orvanta::test
