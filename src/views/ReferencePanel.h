#pragma once

#include "engine/EngineInterfaces.h"
#include "engine/ReferenceFileLoader.h"
#include "engine/ReferencePlayer.h"
#include "ui/Dividers.h"
#include "ui/HintManager.h"
#include "ui/PillButton.h"
#include "ui/ToggleButton.h"
#include "views/ReferenceWaveform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvanta
{

/** The reference file patterns the dialog offers and the file tests accept. */
inline constexpr const char* kReferenceFilePatterns = "*.wav;*.aiff;*.aif;*.flac;*.ogg;*.mp3;*.m4a";

/** True for an absolute path naming an existing regular file (not a folder,
    pipe or device) whose extension, in any letter case, is a reference format. */
bool isSupportedAudioFile (const juce::String& path);
bool isSupportedAudioFile (const juce::File& file);
/** True when any entry passes `isSupportedAudioFile`. */
bool containsSupportedAudioFile (const juce::StringArray& paths);

/** Sets a button's toggle state without notification, also while it (or a
    parent) is disabled; its own enabled flag is left as it was. */
void forceToggleState (juce::Button& button, bool shouldBeOn);

/** The reference strip: chooses the secondary source (sidechain or file),
    loads a reference file, shows its waveform with the loop region and the
    play head, plays the loop, matches its loudness to the mix and trims it.

    It owns the loader thread and drives the processor's reference player: it
    submits files, takes results on a 33 ms timer, asks for the loop region at
    the host rate and hands each decoded buffer to the player. The player's
    gain is always trim + match. Everything here runs on the message thread;
    destroying the strip silences and clears the player, so the reference
    never sounds without an editor. */
class ReferencePanel : public juce::Component,
                       private juce::Timer
{
public:
    ReferencePanel (ReferencePlayer& player, ILufsSource& lufsSource);
    ~ReferencePanel() override;

    //==============================================================================
    // Callbacks the owner fills; each is skipped while empty.

    /** The host sample rate for playback buffers (0 when missing). */
    std::function<double()> getSampleRate;
    /** After every change the owner may want to store. */
    std::function<void()> onStateChanged;
    /** True when a file's analysis arrived; false when a load starts or fails
        and when the reference is cleared. */
    std::function<void (bool)> onReferenceLoaded;
    /** True while the user hears the secondary source instead of the input. */
    std::function<bool()> isAuditioning;
    /** The user picked a source with SC or FILE. */
    std::function<void (ReferenceSource)> onSourceChanged;
    /** The Close button. */
    std::function<void()> onClose;

    /** True when the current file came from a display-state restore; the owner
        clears it before a load of its own (a file drop) so that the load
        counts as the user's. */
    bool loadedFromState = false;

    //==============================================================================
    // The two places that open a window, replaceable (tests have no display).

    /** Shows the file dialog starting in a folder; the handler gets the chosen
        file, or a default File when cancelled. */
    using FileDialogLauncher = std::function<void (const juce::File& startFolder,
                                                   std::function<void (const juce::File&)> onChosen)>;
    /** Shows the file menu next to the file pill; the handler gets the chosen
        item id, 0 when dismissed. */
    using MenuLauncher =
        std::function<void (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)>;

    FileDialogLauncher launchFileDialog;
    MenuLauncher launchFileMenu;

    //==============================================================================
    void setHintManager (HintManager* manager);

    /** Starts loading a reference file (an empty path forgets it; a path that
        names no file shows "File not found"). Leaves `loadedFromState` as it is;
        only a user's load (not a restore) updates the recent list and the
        browse folder. */
    void loadFile (const juce::String& path);
    void loadFile (const juce::File& file);
    /** A load the user asked for (menu, dialog, drop). */
    void loadUserFile (const juce::String& path);
    /** A load from a restored project or preset. */
    void loadFileFromState (const juce::String& path);
    /** Forgets the reference file; trim and MATCH keep their values, PLAY goes off. */
    void clearReference();

    /** Stores the loop as given (non-finite values count as the default 0..20 s)
        and, with a file loaded, requests a playback buffer of it. */
    void setLoopRegion (double startSeconds, double endSeconds);
    void setMatchEnabled (bool shouldMatch);
    /** Clamped to -12..+12 dB; NaN or infinity counts as 0. */
    void setTrimDb (float newTrimDb);
    void setPlaying (bool shouldPlay);
    /** With a file loaded, asks the loader for the loop region at the host rate. */
    void requestPlaybackBuffer();
    /** Shows which source is in effect and whether a sidechain is available. */
    void setSourceState (ReferenceSource shown, bool sidechainAvailable);

    /** With MATCH on, sets the match gain to mix minus reference loudness
        (clamped to +-24 dB), the mix measured where the reference joins it
        (`ILufsSource::getMixIntegratedLufs`), so that both are heard alike
        whatever the monitor chain after that point does. Keeps the previous
        gain while either loudness is missing, and while the user listens to
        the reference. `forced` marks the calls that follow a user action or a
        new file rather than the periodic one. */
    void updateMatchGain (bool forced);

    //==============================================================================
    const juce::String& getFilePath() const noexcept { return filePath; }
    double getLoopStart() const noexcept { return waveform.getLoopStart(); }
    double getLoopEnd() const noexcept { return waveform.getLoopEnd(); }
    bool isMatchEnabled() const noexcept { return matchButton.getToggleState(); }
    float getTrimDb() const noexcept { return trimDb; }
    float getMatchGainDb() const noexcept { return matchGainDb; }
    bool isPlaying() const noexcept { return playButton.getToggleState(); }
    bool isReferenceLoaded() const noexcept { return fileInfo.ok; }
    bool isLoadedFromState() const noexcept { return loadedFromState; }
    const ReferenceLoadResult& getFileInfo() const noexcept { return fileInfo; }

    // The children the owner reads and switches without notification, and
    // the tests drive.
    ToggleButton& getSidechainButton() noexcept { return sourceSidechainButton; }
    ToggleButton& getFileButton() noexcept { return sourceFileButton; }
    ToggleButton& getPlayButton() noexcept { return playButton; }
    ToggleButton& getMatchButton() noexcept { return matchButton; }
    PillButton& getFilePill() noexcept { return filePill; }
    PillButton& getClearButton() noexcept { return clearButton; }
    PillButton& getCloseButton() noexcept { return closeButton; }
    ReferenceWaveform& getWaveform() noexcept { return waveform; }

    /** The trim readout, which is also the trim gesture's area. */
    juce::Rectangle<int> getTrimReadoutArea() const noexcept;

    /** The 33 ms tick; public so tests can drive it without a message loop. */
    void timerCallback() override;

    static constexpr int kTimerIntervalMs = 33;
    static constexpr float kMaxTrimDb = 12.0f;
    static constexpr float kMaxMatchDb = 24.0f;
    static constexpr int kRematchTicks = 30;
    static constexpr int kLoopRequestDelayTicks = 4;
    static constexpr int kMenuOpenFileId = 1;
    static constexpr int kMenuFirstRecentId = 100;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    /** Takes the current theme's colours for the pills (after a theme change
        the owner sends a look-and-feel change). */
    void lookAndFeelChanged() override;

private:
    void browseForFile();
    void showFileMenu();
    void handleMenuResult (int result, const juce::StringArray& entries);
    void addRecentFile (const juce::String& path);
    /** The recent files worth offering: absolute, existing reference files. */
    static juce::StringArray getOfferedRecentFiles();
    void updateFileLabel();
    void updatePlayIcon();
    void applyPlayerGain();
    void takeAnalysisResult();
    void showEmptyWaveform (const juce::String& text);
    void handleLoopChanged (bool finished);
    void notifyStateChanged();
    void notifyReferenceLoaded (bool loaded);
    void launchDefaultFileDialog (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen);

    ReferencePlayer& player;
    ILufsSource& lufsSource;
    ReferenceFileLoader loader;

    ToggleButton sourceSidechainButton;
    ToggleButton sourceFileButton;
    VerticalDivider sourceDivider;
    ToggleButton playButton;
    PillButton filePill;
    PillButton clearButton;
    ReferenceWaveform waveform;
    ToggleButton matchButton;
    VerticalDivider closeDivider;
    PillButton closeButton;

    juce::String filePath;
    ReferenceLoadResult fileInfo;
    float trimDb = 0.0f;
    float matchGainDb = 0.0f;
    int matchCountdown = 0;
    bool rematchOnNextBuffer = false;
    int loopRequestCountdown = 0;
    bool trimDragging = false;
    float trimDragStartDb = 0.0f;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Component::SafePointer<juce::Component> browserDialog;
    HintManager* hintManager = nullptr;
    HintManager::Handle hint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferencePanel)
};

} // namespace orvanta
