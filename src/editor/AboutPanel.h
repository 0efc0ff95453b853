#pragma once

#include "ui/PillButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvanta
{

/** The small "About" overlay: icon, name, version, the maker's web site and
    the credits, with a Close pill. It knows nothing of the editor that hosts
    it: every way of closing it (the pill, Escape, Return) only fires
    `onClose`. Opaque, 360 x 300, wants the keyboard focus. Colours and fonts
    are taken once, at construction. Message thread. */
class AboutPanel : public juce::Component
{
public:
    /** `versionText` is shown as given, e.g. "Version 1.3.3". */
    explicit AboutPanel (const juce::String& versionText);
    ~AboutPanel() override;

    /** Fired by the Close pill and by Escape or Return; may be empty. */
    std::function<void()> onClose;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Escape or Return without Shift, Ctrl or Alt close the panel and are
        consumed (also while `onClose` is empty); every other key travels on. */
    bool keyPressed (const juce::KeyPress&) override;

    /** A web link that opens its page through the desktop's opener with an
        argument vector, never through a shell. */
    class LinkButton : public juce::HyperlinkButton
    {
    public:
        using juce::HyperlinkButton::HyperlinkButton;

    protected:
        void clicked() override;
    };

    static constexpr int kWidth = 360;
    static constexpr int kHeight = 300;
    /** The maker's home page, opened by the link; its host is the link's text. */
    static constexpr const char* kHomePage = "https://vexlune.com/";

    // The parts, public so the hosting editor's tests can reach them.
    std::unique_ptr<juce::Drawable> icon; // null when the icon does not parse
    juce::Label titleLabel, subtitleLabel, versionLabel, creditLabel1, creditLabel2;
    LinkButton linkButton;
    PillButton closeButton;
    juce::Rectangle<int> separatorBounds;

private:
    void fireClose();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};

} // namespace orvanta
