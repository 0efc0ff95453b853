/*
 * Builds, lays out and paints a fixed-size panel of centred text rows with an icon, a link and a
 * close pill. The constructor sets up every child first and sets the size last, which runs the
 * layout while the parts are ready. The layout also stores the separator's rectangle, which
 * painting only reads, so the line follows the rows. Icon, heading, accent bar and separator are
 * painted directly, while the rest are child components. The pill and the accepted keys meet in
 * one function that calls the host's callback if there is one.
 */
#include "editor/AboutPanel.h"

#include "editor/DesktopLauncher.h"
#include "services/EmbeddedResources.h"
#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
constexpr int kInset = 12;
constexpr int kAccentBarHeight = 2;
constexpr int kHeadingHeight = 30;
constexpr float kHeadingFontHeight = 14.0f;
// Equals kInset plus the 18 pixel gap at the top of resized() (12 + 18 = 30). Change them
// together, or the painted icon drifts from the space kept for it.
constexpr int kIconTop = 30;
constexpr int kIconHeight = 60;
constexpr int kSeparatorIndent = 20;
constexpr int kCloseWidth = 74;
constexpr int kCloseHeight = 28;
constexpr float kCloseFontHeight = 14.0f;

constexpr float kTitleFontHeight = 20.0f;
constexpr float kSubtitleFontHeight = 14.0f;
constexpr float kSmallFontHeight = 12.0f;
constexpr float kLinkFontHeight = 14.0f;

constexpr const char* kLinkText = "vexlune.com";
constexpr const char* kDeveloperCredit = "Mara Lindqvist - development";
constexpr const char* kVisualsCredit = "Teo Varga - visuals, concepts";

// Returns null when the resource is not found or does not parse; paint() then leaves the icon's
// space blank. Only the drawable's white is recoloured, other colours stay.
std::unique_ptr<juce::Drawable> makeIcon()
{
    const auto resource = findEmbeddedResource (ResourceNames::logoIcon);
    if (! resource.isValid())
        return nullptr;
    auto drawable = juce::Drawable::createFromImageData (resource.data, (size_t) resource.size);
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::white, ThemePalette::primary);
    return drawable;
}

void setUpLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centred);
    // Clicks on the text fall through to the panel behind it.
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

void AboutPanel::LinkButton::clicked()
{
    DesktopLauncher::openInBrowser (getURL());
}

AboutPanel::AboutPanel (const juce::String& versionText)
    : icon (makeIcon()),
      linkButton (kLinkText, juce::URL (kHomePage)),
      closeButton ("Close", ThemePalette::textMuted, kCloseFontHeight)
{
    // The title below bypasses this lambda, so textScale is not applied to it here.
    const auto scaled = [] (float height) { return monoFont (height * ThemePalette::textScale); };
    setUpLabel (titleLabel, "Orvanta", monoFontBold (kTitleFontHeight), ThemePalette::textBright);
    setUpLabel (subtitleLabel, "Spectrum Analyzer", scaled (kSubtitleFontHeight), ThemePalette::text);
    setUpLabel (versionLabel, versionText, scaled (kSmallFontHeight), ThemePalette::textDim);
    setUpLabel (creditLabel1, kDeveloperCredit, scaled (kSmallFontHeight), ThemePalette::textDim);
    setUpLabel (creditLabel2, kVisualsCredit, scaled (kSmallFontHeight), ThemePalette::textDim);

    // The false keeps the given font height instead of fitting it to the button's height.
    linkButton.setFont (scaled (kLinkFontHeight), false, juce::Justification::centred);
    linkButton.setColour (juce::HyperlinkButton::textColourId, ThemePalette::accent);

    closeButton.setClickingTogglesState (false);
    closeButton.onClick = [this] { fireClose(); };

    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &subtitleLabel, &versionLabel, &creditLabel1, &creditLabel2, &linkButton, &closeButton })
        addAndMakeVisible (child);

    // Opaque promises that paint() covers every pixel, which its opening fillAll does.
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setSize (kWidth, kHeight);
}

AboutPanel::~AboutPanel() = default;

void AboutPanel::fireClose()
{
    if (onClose != nullptr)
        onClose();
}

void AboutPanel::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    g.fillAll (ThemePalette::surface);

    g.setColour (ThemePalette::primary);
    g.fillRect (0, 0, width, kAccentBarHeight);

    g.setColour (ThemePalette::textBrightSoft);
    g.setFont (monoFontBold (kHeadingFontHeight));
    g.drawText ("About", 0, 0, width, juce::jmin (getHeight(), kHeadingHeight), juce::Justification::centred, true);

    // Scaled to fit the strip from y = 30 to 90 with its proportions kept, and centred across the
    // width.
    if (icon != nullptr)
        icon->drawWithin (g, juce::Rectangle<int> (0, kIconTop, width, kIconHeight).toFloat(),
                          juce::RectanglePlacement::centred, 1.0f);

    g.setColour (ThemePalette::border);
    g.fillRect (separatorBounds);
}

void AboutPanel::resized()
{
    auto inner = getLocalBounds().reduced (kInset);
    // Copied before the rows are cut, as each removeFromTop shrinks inner; the pill thus stays at
    // the bottom whatever the rows use.
    const auto closeArea = inner;

    // The design's rows from the top, heights in logical pixels (gaps are
    // dropped rows); a short panel gives the last rows less or nothing.
    inner.removeFromTop (18);
    inner.removeFromTop (kIconHeight); // the icon itself is painted at kIconTop
    inner.removeFromTop (8);
    titleLabel.setBounds (inner.removeFromTop (28));
    subtitleLabel.setBounds (inner.removeFromTop (20));
    versionLabel.setBounds (inner.removeFromTop (18));
    inner.removeFromTop (12);
    // At 360 x 300 this is y = 176, x = 32 and 296 wide: 336 inside the inset, less 20 on each
    // side.
    separatorBounds = inner.removeFromTop (1).reduced (kSeparatorIndent, 0);
    inner.removeFromTop (12);
    linkButton.setBounds (inner.removeFromTop (20));
    inner.removeFromTop (4);
    creditLabel1.setBounds (inner.removeFromTop (16));
    creditLabel2.setBounds (inner.removeFromTop (16));

    // At 300 high the pill spans y = 260 to 288, and the last credit ends at 245, leaving 15
    // pixels between them.
    closeButton.setBounds (
        closeArea.withSizeKeepingCentre (kCloseWidth, closeArea.getHeight()).removeFromBottom (kCloseHeight));
}

bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    if ((code == juce::KeyPress::escapeKey || code == juce::KeyPress::returnKey) && ! mods.isShiftDown()
        && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        fireClose();
        return true;
    }
    return false;
}

} // namespace orvanta
