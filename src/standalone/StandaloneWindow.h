#pragma once

#include "editor/StandaloneHost.h"
#include "standalone/FeedbackGuardedHolder.h"
#include "standalone/FeedbackNotice.h"
#include "standalone/NativeSizeHints.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>
#include <optional>

namespace orvanta
{

class OrvantaAudioProcessorEditor;

/** The standalone program's window: the processor's editor below the feedback
    notice (shown while the outputs are silenced, drawn in the editor's theme,
    text size and UI scale), in a window with the desktop's own title bar.

    It keeps the window whole on the screen: it opens centred on the main
    display (or where the user left it, pulled back onto the screen), tells the
    editor how much room the frame and the notice take so the editor can fit
    its scale to the rest, moves the window back onto the screen when the
    editor grows, and tells the window manager the true smallest size (the
    editor's smallest, with the notice). Message thread only. */
class StandaloneWindow : public juce::DocumentWindow, public IStandaloneHost
{
public:
    /** `settings` is the wrapper's settings file (audio devices, plug-in state,
        the feedback guard, the window's position); it outlives the window. */
    StandaloneWindow (const juce::String& title, juce::PropertySet& settings);
    ~StandaloneWindow() override;

    juce::StandalonePluginHolder* getPluginHolder() override { return holder.get(); }
    FeedbackGuardedHolder& getHolder() noexcept { return *holder; }
    OrvantaAudioProcessorEditor* getEditor() const noexcept;
    FeedbackNotice& getNotice() noexcept;

    /** Saves the plug-in state into the settings, as closing the window does. */
    void savePluginState();
    /** Saves and quits the program. */
    void closeButtonPressed() override;

    /** Moves the window, frame and all, into its display's user area; one
        larger than that area stays where it is. */
    void keepOnScreen();

    void parentHierarchyChanged() override;
    void moved() override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    /** The settings keys under which JUCE's wrapper kept the window's place
        (here the top left of its frame). */
    static constexpr const char* kWindowXKey = "windowX";
    static constexpr const char* kWindowYKey = "windowY";

private:
    class Content;

    Content& getContent() const;
    /** The frame the native window knows: none until the window manager
        reports it, and none again in a recreated native window. */
    juce::BorderSize<int> getPeerFrame() const;
    /** The window's size limits: the editor's, plus the notice and the frame. */
    void updateSizeLimits();
    /** Tells the editor what surrounds it on screen: the frame (a guess until
        the window manager has told it) and the notice, which grows with the
        editor's scale. */
    void updateEditorAllowance();
    void placeOnScreen();
    /** The notice appeared or went away. */
    void noticeChanged();
    /** Takes the native frame once the window manager reports it. */
    void adoptFrame();
    /** The window and its frame lie within their display's user area. */
    bool isWholeOnScreen() const;
    /** Tells the window manager the window's limits again (see NativeSizeHints). */
    void writeSizeHints();

    juce::PropertySet& settings;
    std::unique_ptr<FeedbackGuardedHolder> holder;
    juce::ComponentBoundsConstrainer sizeLimits;
    /** The frame the window manager last reported, kept across native windows. */
    std::optional<juce::BorderSize<int>> frame;
    /** The frame the size limits were counted with. */
    juce::BorderSize<int> limitsFrame;
    NativeSizeHints sizeHints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};

} // namespace orvanta
