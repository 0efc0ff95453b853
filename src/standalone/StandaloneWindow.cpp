#include "standalone/StandaloneWindow.h"

#include "editor/OrvantaAudioProcessorEditor.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
/** An on-screen amount larger than any window: every edge stays on screen. */
constexpr int kWholeWindow = 0x10000;
/** JUCE's wrapper's mark for "no position stored". */
constexpr int kNoPosition = -100;
} // namespace

//==============================================================================
/** The notice over the editor; its size follows the editor's, and the
    editor follows the window when the user resizes it. The notice is drawn
    like the editor: at its UI scale, in its theme and text size. */
class StandaloneWindow::Content : public juce::Component, private juce::ComponentListener, private juce::Value::Listener
{
public:
    Content (FeedbackGuardedHolder& h, std::function<void()> onNoticeChanged)
        : holder (h), noticeChanged (std::move (onNoticeChanged))
    {
        editor.reset (holder.processor->createEditorIfNeeded());
        orvantaEditor = dynamic_cast<OrvantaAudioProcessorEditor*> (editor.get());
        editor->addComponentListener (this);
        // Behind the editor: at a scale where the strip's logical height ends
        // inside a pixel row, the editor covers that row.
        addChildComponent (notice);
        addAndMakeVisible (*editor);
        if (orvantaEditor != nullptr)
            orvantaEditor->onLookChanged = [this] { lookChanged(); };

        notice.onUnmute = [this] { holder.setOutputMuted (false); };
        guard.referTo (holder.getOutputMutedValue());
        guard.addListener (this);
        notice.setVisible ((bool) guard.getValue());
        fitToEditor();
    }

    ~Content() override
    {
        guard.removeListener (this);
        if (orvantaEditor != nullptr)
            orvantaEditor->onLookChanged = nullptr;
        editor->removeComponentListener (this);
        holder.processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::AudioProcessorEditor& getEditor() const noexcept { return *editor; }
    FeedbackNotice& getNotice() noexcept { return notice; }
    float getUiScale() const noexcept { return orvantaEditor != nullptr ? orvantaEditor->getUiScale() : 1.0f; }
    /** The notice's height in logical pixels, nothing while it is hidden. */
    int getNoticeLogicalHeight() const noexcept { return notice.isVisible() ? FeedbackNotice::kHeight : 0; }
    /** The room the notice takes above the editor on screen. */
    int getNoticeHeight() const noexcept
    {
        return notice.isVisible() ? FeedbackNotice::heightAtScale (getUiScale()) : 0;
    }

    void resized() override
    {
        auto area = getLocalBounds();
        placeNotice (area.removeFromTop (getNoticeHeight()));
        // A size the user gave the window goes to the editor, which keeps to
        // its own limits; the content then follows what the editor took.
        if (fittingToEditor)
            editor->setTopLeftPosition (area.getPosition());
        else
            editor->setBoundsConstrained (area);
    }

private:
    /** The notice at the editor's logical width, magnified as the editor
        magnifies its content. */
    void placeNotice (juce::Rectangle<int> band)
    {
        const float scale = getUiScale();
        const auto transform = juce::AffineTransform::scale (scale);
        const int logicalWidth = juce::roundToInt ((float) band.getWidth() / scale);
        const juce::Rectangle<int> logical (band.getX(), band.getY(), logicalWidth, FeedbackNotice::kHeight);
        if (notice.getTransform() != transform)
        {
            notice.setTransform ({});
            notice.setBounds (logical);
            notice.setTransform (transform);
        }
        else
        {
            notice.setBounds (logical);
        }
    }

    void fitToEditor()
    {
        const juce::ScopedValueSetter<bool> fitting (fittingToEditor, true);
        setSize (editor->getWidth(), editor->getHeight() + getNoticeHeight());
        resized();
    }

    /** The editor's theme, text size or scale changed. */
    void lookChanged()
    {
        fitToEditor();
        notice.lookChanged();
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            fitToEditor();
    }

    void valueChanged (juce::Value&) override
    {
        notice.setVisible ((bool) guard.getValue());
        fitToEditor();
        if (noticeChanged != nullptr)
            noticeChanged();
    }

    FeedbackGuardedHolder& holder;
    std::function<void()> noticeChanged;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    OrvantaAudioProcessorEditor* orvantaEditor = nullptr;
    FeedbackNotice notice;
    juce::Value guard;
    bool fittingToEditor = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};

//==============================================================================
StandaloneWindow::StandaloneWindow (const juce::String& title, juce::PropertySet& settingsToUse)
    : juce::DocumentWindow (title, ThemePalette::background, minimiseButton | closeButton, false),
      settings (settingsToUse)
{
    // Everything that would recreate the native window (its title bar, its
    // limits, resizing) is set before the window goes on the desktop: a
    // recreated window forgets the frame the window manager reported.
    setUsingNativeTitleBar (true);
    // JUCE sends what it writes only when its connection to the X server is
    // next flushed: a round trip on that connection (the live pointer
    // position) before each write of the hints lets nothing JUCE wrote
    // earlier arrive after them.
    sizeHints.beforeWrite = [] { juce::ignoreUnused (juce::Desktop::getMousePosition()); };
    if (const int fd = sizeHints.getConnectionFd(); fd >= 0)
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { sizeHints.handleEvents(); });
    sizeLimits.setMinimumOnscreenAmounts (kWholeWindow, kWholeWindow, kWholeWindow, kWholeWindow);
    setConstrainer (&sizeLimits);
    setResizable (true, false);

    holder = std::make_unique<FeedbackGuardedHolder> (&settings);
    setContentOwned (new Content (*holder, [this] { noticeChanged(); }), true);
    updateSizeLimits();
    updateEditorAllowance();
    if (auto* editor = getEditor())
        editor->refitToScreen();
    placeOnScreen();
    addToDesktop();
}

void StandaloneWindow::parentHierarchyChanged()
{
    juce::DocumentWindow::parentHierarchyChanged();
    // A new native window starts without limits, and JUCE hands a window its
    // limits only when they change: without them the window manager would
    // be told the window has no smallest size.
    if (auto* peer = getPeer())
        peer->setConstrainer (&sizeLimits);
    adoptFrame();
    writeSizeHints();
}

StandaloneWindow::~StandaloneWindow()
{
    // Where the frame is: a window manager puts the frame where the next start
    // asks to put the window, so the window comes back where it was.
    const auto origin = getPeerFrame().addedTo (getBounds()).getPosition();
    settings.setValue (kWindowXKey, origin.x);
    settings.setValue (kWindowYKey, origin.y);
    // The editor goes before the processor, and the processor plays no more
    // while its editor goes.
    holder->stopPlaying();
    clearContentComponent();
    holder.reset();
    if (const int fd = sizeHints.getConnectionFd(); fd >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (fd);
}

StandaloneWindow::Content& StandaloneWindow::getContent() const
{
    return *static_cast<Content*> (getContentComponent());
}

OrvantaAudioProcessorEditor* StandaloneWindow::getEditor() const noexcept
{
    if (getContentComponent() == nullptr)
        return nullptr;
    return dynamic_cast<OrvantaAudioProcessorEditor*> (&getContent().getEditor());
}

FeedbackNotice& StandaloneWindow::getNotice() noexcept
{
    return getContent().getNotice();
}

void StandaloneWindow::savePluginState()
{
    holder->savePluginState();
}

void StandaloneWindow::closeButtonPressed()
{
    savePluginState();
    juce::JUCEApplicationBase::quit();
}

juce::BorderSize<int> StandaloneWindow::getPeerFrame() const
{
    if (const auto* peer = getPeer())
        if (const auto reported = peer->getFrameSizeIfPresent())
            return *reported;
    return {};
}

void StandaloneWindow::updateSizeLimits()
{
    auto* editor = getEditor();
    const auto* editorLimits = editor != nullptr ? editor->getConstrainer() : nullptr;
    if (editorLimits == nullptr)
        return;
    // JUCE checks a top-level window's size with the frame its native window
    // knows, and tells the window manager these limits less that frame: the
    // editor's own, with the notice.
    limitsFrame = getPeerFrame();
    const auto around = limitsFrame.addedTo (getContentComponentBorder())
                            .addedTo (juce::BorderSize<int> (getContent().getNoticeHeight(), 0, 0, 0));
    sizeLimits.setSizeLimits (editorLimits->getMinimumWidth() + around.getLeftAndRight(),
                              editorLimits->getMinimumHeight() + around.getTopAndBottom(),
                              editorLimits->getMaximumWidth() + around.getLeftAndRight(),
                              editorLimits->getMaximumHeight() + around.getTopAndBottom());
    writeSizeHints();
}

void StandaloneWindow::updateEditorAllowance()
{
    if (auto* editor = getEditor())
    {
        editor->setScreenAllowance (frame.value_or (OrvantaAudioProcessorEditor::defaultScreenAllowance()));
        // The notice grows with the editor's scale.
        editor->setScaledScreenAllowance ({ getContent().getNoticeLogicalHeight(), 0, 0, 0 });
    }
}

bool StandaloneWindow::isWholeOnScreen() const
{
    const auto outer = getPeerFrame().addedTo (getBounds());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (outer);
    return display == nullptr || display->userArea.contains (outer);
}

void StandaloneWindow::writeSizeHints()
{
    auto* peer = getPeer();
    if (peer == nullptr)
        return;
    // As JUCE counts them: physical pixels, without the frame it knows.
    const auto scale = peer->getPlatformScaleFactor();
    const auto frameNow = getPeerFrame();
    const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (getBounds());
    const auto limit = [scale] (int size, int frameSize) { return juce::jmax (1, (int) (scale * size) - frameSize); };
    NativeSizeHints::Hints hints;
    hints.x = physical.getX();
    hints.y = physical.getY();
    hints.width = physical.getWidth();
    hints.height = physical.getHeight();
    hints.minWidth = limit (sizeLimits.getMinimumWidth(), frameNow.getLeftAndRight());
    hints.minHeight = limit (sizeLimits.getMinimumHeight(), frameNow.getTopAndBottom());
    hints.maxWidth = limit (sizeLimits.getMaximumWidth(), frameNow.getLeftAndRight());
    hints.maxHeight = limit (sizeLimits.getMaximumHeight(), frameNow.getTopAndBottom());
    sizeHints.keep (peer->getNativeHandle(), hints);
}

void StandaloneWindow::placeOnScreen()
{
    auto bounds = getBounds();
    const int x = settings.getIntValue (kWindowXKey, kNoPosition);
    const int y = settings.getIntValue (kWindowYKey, kNoPosition);
    if (x != kNoPosition && y != kNoPosition)
    {
        bounds.setPosition (x, y);
    }
    else if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        bounds.setCentre (main->userArea.getCentre());
    }
    setBoundsConstrained (bounds);
}

void StandaloneWindow::keepOnScreen()
{
    if (! isOnDesktop() || isWholeOnScreen())
        return;
    const auto outer = getPeerFrame().addedTo (getBounds());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (outer);
    // A window the user made larger than the screen stays where it is.
    if (display != nullptr && outer.getWidth() <= display->userArea.getWidth()
        && outer.getHeight() <= display->userArea.getHeight())
        setBoundsConstrained (getBounds());
}

void StandaloneWindow::noticeChanged()
{
    updateSizeLimits();
    updateEditorAllowance();
    if (auto* editor = getEditor())
        editor->refitToScreen();
    keepOnScreen();
}

// The hints also carry the window's place and size, which a window manager
// reads when it places a new window: they follow each move and resize.
void StandaloneWindow::moved()
{
    juce::DocumentWindow::moved();
    adoptFrame();
    writeSizeHints();
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    adoptFrame();
    writeSizeHints();
}

void StandaloneWindow::childBoundsChanged (juce::Component* child)
{
    // The window takes the content's new size; the limits follow the editor's,
    // and a window that grew comes back onto the screen.
    juce::DocumentWindow::childBoundsChanged (child);
    updateSizeLimits();
    keepOnScreen();
}

// The window manager reports its frame only once it has framed the window:
// from then on the limits and the editor's room count it exactly. The window
// is not moved for it unless it overflows the screen: a window manager still
// placing a new window may undo a move made meanwhile.
void StandaloneWindow::adoptFrame()
{
    if (getPeerFrame() != limitsFrame)
        updateSizeLimits();

    const auto reported = getPeerFrame();
    // JUCE itself takes an empty frame for one not reported yet.
    if ((reported.getTopAndBottom() == 0 && reported.getLeftAndRight() == 0) || (frame && *frame == reported))
        return;

    frame = reported;
    updateEditorAllowance();
    if (! isWholeOnScreen())
    {
        if (auto* editor = getEditor())
            editor->refitToScreen();
        keepOnScreen();
    }
}

} // namespace orvanta
