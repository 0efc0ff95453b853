#include "views/ReferencePanel.h"

#include "services/DisplayState.h"
#include "services/SettingsStore.h"
#include "ui/FileBrowserDialog.h"
#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

#include <cmath>

namespace orvanta
{

namespace
{
constexpr float kButtonFontHeight = 14.0f;
constexpr float kReadoutFontHeight = 12.0f;
constexpr int kRowHeight = 28;
constexpr int kSideMargin = 12;
constexpr float kGap = 8.0f;
constexpr float kDividerWidth = 12.0f;
constexpr float kSourceIconSize = 10.0f;
/** The readout sits in the right 56 px of a 64 px space before the close group. */
constexpr float kReadoutSpace = 64.0f;
constexpr int kReadoutRightInset = 68;
constexpr int kReadoutWidth = 56;
/** Ten pixels of vertical drag per dB of trim. */
constexpr float kTrimDbPerPixel = 0.1f;
/** Names of this many characters or more are cut to 19 and "...". */
constexpr int kLongNameLength = 23;
constexpr int kShortNameLength = 19;
constexpr double kDefaultLoopEnd = 20.0;
constexpr float kNoLoudness = -100.0f;

constexpr const char* kNoFileText = "No reference file";
constexpr const char* kDropPrompt = "Drop an audio file here or click to browse";
constexpr const char* kNotFoundText = "File not found";
constexpr const char* kReadingText = "Reading...";
constexpr const char* kOpenFileText = "Open File...";

#define ORVANTA_ICON(body) R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12">)" body "</svg>"

constexpr const char* kSidechainIcon = ORVANTA_ICON (
    R"(<path d="M1,1.6 C4.6,1.6 4.6,6 7.6,6 M1,10.4 C4.6,10.4 4.6,6 7.6,6 M7.6,6 H10.8 M8.6,3.8 L10.8,6 L8.6,8.2" )"
    R"(fill="none" stroke="#000000" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/>)");
constexpr const char* kFileIcon = ORVANTA_ICON (
    R"(<path d="M2.5,1.3 H7.2 L9.5,3.6 V10.7 H2.5 Z" fill="none" stroke="#000000" stroke-width="1.2" )"
    R"(stroke-linejoin="round"/>)"
    R"(<path d="M7,1.4 V3.8 H9.4" fill="none" stroke="#000000" stroke-width="1.0"/>)"
    R"(<path d="M4.1,7.6 C4.7,5.9 5.3,9.3 5.9,7.6 C6.4,6.4 6.9,8.6 7.5,7.6" fill="none" stroke="#000000" )"
    R"(stroke-width="1.1" stroke-linecap="round"/>)");
constexpr const char* kPlayIcon = ORVANTA_ICON (R"(<path d="M2.5,1.5 L10,6 L2.5,10.5 Z" fill="#000000"/>)");
constexpr const char* kStopIcon =
    ORVANTA_ICON (R"(<rect x="2.5" y="2.5" width="7" height="7" rx="1" ry="1" fill="#000000"/>)");
constexpr const char* kClearIcon = ORVANTA_ICON (
    R"(<path d="M3,3 L9,9 M9,3 L3,9" fill="none" stroke="#000000" stroke-width="1.5" stroke-linecap="round"/>)");
constexpr const char* kCloseIcon =
    ORVANTA_ICON (R"(<path d="M3,4.5 L6,7.5 L9,4.5" fill="none" stroke="#000000" stroke-width="1.5" )"
                  R"(stroke-linecap="round" stroke-linejoin="round"/>)");

#undef ORVANTA_ICON

/** The file name of a path; the whole text when it is no absolute path
    (juce::File takes absolute paths only). */
juce::String fileNameOf (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path).getFileName() : path;
}

/** A line break in a path would split the stored recent list into pieces. */
bool hasLineBreak (const juce::String& path)
{
    return path.containsAnyOf ("\r\n");
}

juce::Array<float> toArray (const std::vector<float>& values)
{
    return juce::Array<float> (values.data(), (int) values.size());
}
} // namespace

//==============================================================================
bool isSupportedAudioFile (const juce::String& path)
{
    // Only regular files: a pipe or a device with an audio name would block
    // the reader, and a folder named "x.wav" is no file.
    return DisplayState::isUsableReferenceFile (path);
}

bool isSupportedAudioFile (const juce::File& file)
{
    return isSupportedAudioFile (file.getFullPathName());
}

bool containsSupportedAudioFile (const juce::StringArray& paths)
{
    for (const auto& path : paths)
        if (isSupportedAudioFile (path))
            return true;
    return false;
}

void forceToggleState (juce::Button& button, bool shouldBeOn)
{
    // JUCE 7 sets the state of a disabled button as it is. Enabling the button
    // around the change would be worse than useless: a button inside a
    // disabled parent reads as disabled, and restoring that reading would
    // leave it disabled for good once the parent is enabled again.
    button.setToggleState (shouldBeOn, juce::dontSendNotification);
}

//==============================================================================
ReferencePanel::ReferencePanel (ReferencePlayer& referencePlayer, ILufsSource& lufs)
    : player (referencePlayer),
      lufsSource (lufs),
      sourceSidechainButton ("SC", ThemePalette::accent, kButtonFontHeight),
      sourceFileButton ("FILE", ThemePalette::accent, kButtonFontHeight),
      playButton ("PLAY", ThemePalette::primary, kButtonFontHeight),
      filePill (kNoFileText, ThemePalette::accent, kButtonFontHeight),
      clearButton ("Clear", ThemePalette::accent, kButtonFontHeight),
      matchButton ("MATCH", ThemePalette::accent, kButtonFontHeight),
      closeButton ("Close", ThemePalette::accent, kButtonFontHeight)
{
    launchFileDialog = [this] (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen)
    { launchDefaultFileDialog (startFolder, std::move (onChosen)); };
    launchFileMenu = [] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
    { menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), std::move (onResult)); };

    sourceSidechainButton.setLeadingIcon (kSidechainIcon, kSourceIconSize);
    sourceFileButton.setLeadingIcon (kFileIcon, kSourceIconSize);
    playButton.setIcon (kPlayIcon);
    clearButton.setIcon (kClearIcon);
    closeButton.setIcon (kCloseIcon);

    // SC and FILE show the source in effect, which only the owner decides.
    sourceSidechainButton.setClickingTogglesState (false);
    sourceFileButton.setClickingTogglesState (false);
    filePill.setClickingTogglesState (false);
    clearButton.setClickingTogglesState (false);
    closeButton.setClickingTogglesState (false);
    matchButton.setToggleState (true, juce::dontSendNotification);

    for (auto* child : std::initializer_list<juce::Component*> { &sourceSidechainButton, &sourceFileButton,
                                                                 &sourceDivider, &playButton, &filePill, &clearButton,
                                                                 &waveform, &matchButton, &closeDivider, &closeButton })
        addAndMakeVisible (child);
    clearButton.setVisible (false);

    sourceSidechainButton.onClick = [this]
    {
        if (onSourceChanged != nullptr)
            onSourceChanged (ReferenceSource::Sidechain);
    };
    sourceFileButton.onClick = [this]
    {
        if (onSourceChanged != nullptr)
            onSourceChanged (ReferenceSource::File);
        if (filePath.isEmpty())
            browseForFile();
    };
    playButton.onClick = [this]
    {
        updatePlayIcon();
        player.setPlaying (playButton.getToggleState());
        notifyStateChanged();
    };
    filePill.onClick = [this] { showFileMenu(); };
    clearButton.onClick = [this] { clearReference(); };
    matchButton.onClick = [this]
    {
        updateMatchGain (true);
        notifyStateChanged();
    };
    closeButton.onClick = [this]
    {
        if (onClose != nullptr)
            onClose();
    };

    waveform.setMessage (kDropPrompt);
    waveform.onClickEmpty = [this] { browseForFile(); };
    waveform.onLoopChanged = [this] (double, double, bool finished) { handleLoopChanged (finished); };

    updateFileLabel();
    startTimer (kTimerIntervalMs);
}

ReferencePanel::~ReferencePanel()
{
    stopTimer();
    // The reference sounds only while a strip exists to show and stop it.
    player.clear();
    player.setPlaying (false);
    hint.reset();
    chooser.reset();
    if (auto* dialog = browserDialog.getComponent())
        dialog->exitModalState (0);
}

//==============================================================================
void ReferencePanel::setHintManager (HintManager* manager)
{
    hintManager = manager;
    // Hover help for the children too; JUCE then also hands the panel its own
    // events twice, so every mouse handler here is idempotent.
    removeMouseListener (this);
    addMouseListener (this, true);
}

void ReferencePanel::loadFile (const juce::File& file)
{
    loadFile (file.getFullPathName());
}

void ReferencePanel::loadUserFile (const juce::String& path)
{
    loadedFromState = false;
    loadFile (path);
}

void ReferencePanel::loadFileFromState (const juce::String& path)
{
    loadedFromState = true;
    loadFile (path);
}

void ReferencePanel::loadFile (const juce::String& path)
{
    filePath = path;
    fileInfo = {};

    // A folder counts as missing; so does a relative path, which names no
    // particular file.
    const bool missing = path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile();

    loader.clear();
    player.clear();
    matchGainDb = 0.0f;
    rematchOnNextBuffer = true;
    applyPlayerGain();
    // PLAY is left alone: when it is on, the new file plays as soon as its
    // first buffer arrives.

    waveform.setData ({}, {}, 0.0);
    waveform.setPlayheadSeconds (-1.0);
    notifyReferenceLoaded (false);

    if (missing)
    {
        waveform.setMessage (path.isEmpty() ? kDropPrompt : kNotFoundText);
    }
    else
    {
        waveform.setMessage (kReadingText);
        loader.loadFile (path);
        // A restored project or preset is not the user's choice: it leaves the
        // user's recent list and browse folder alone.
        if (! loadedFromState)
        {
            addRecentFile (path);
            SettingsStore::setReferenceBrowseFolder (juce::File (path).getParentDirectory().getFullPathName());
        }
    }

    updateFileLabel();
    resized();
    repaint();
    notifyStateChanged();
}

void ReferencePanel::clearReference()
{
    loadedFromState = false;
    filePath.clear();
    fileInfo = {};
    loader.clear();
    player.clear();
    player.setPlaying (false);
    matchGainDb = 0.0f;
    rematchOnNextBuffer = false;
    applyPlayerGain();
    forceToggleState (playButton, false);
    updatePlayIcon();
    showEmptyWaveform (kDropPrompt);
    notifyReferenceLoaded (false);
    updateFileLabel();
    resized();
    repaint();
    notifyStateChanged();
}

void ReferencePanel::showEmptyWaveform (const juce::String& text)
{
    waveform.setData ({}, {}, 0.0);
    waveform.setPlayheadSeconds (-1.0);
    waveform.setMessage (text);
}

void ReferencePanel::setLoopRegion (double startSeconds, double endSeconds)
{
    if (! std::isfinite (startSeconds) || ! std::isfinite (endSeconds))
    {
        startSeconds = 0.0;
        endSeconds = kDefaultLoopEnd;
    }

    waveform.setLoopDirect (startSeconds, endSeconds);
    if (fileInfo.ok)
        requestPlaybackBuffer();
}

void ReferencePanel::setMatchEnabled (bool shouldMatch)
{
    forceToggleState (matchButton, shouldMatch);
    updateMatchGain (true);
}

void ReferencePanel::setTrimDb (float newTrimDb)
{
    const auto clamped = std::isfinite (newTrimDb) ? juce::jlimit (-kMaxTrimDb, kMaxTrimDb, newTrimDb) : 0.0f;
    const auto changed = clamped != trimDb;
    trimDb = clamped;
    applyPlayerGain();
    if (changed)
        repaint (getTrimReadoutArea());
}

void ReferencePanel::setPlaying (bool shouldPlay)
{
    forceToggleState (playButton, shouldPlay);
    updatePlayIcon();
    player.setPlaying (shouldPlay);
}

void ReferencePanel::requestPlaybackBuffer()
{
    if (! fileInfo.ok)
        return;

    const double rate = getSampleRate != nullptr ? getSampleRate() : 0.0;
    loader.requestRegion (waveform.getLoopStart(), waveform.getLoopEnd(), rate);
}

void ReferencePanel::setSourceState (ReferenceSource shown, bool sidechainAvailable)
{
    sourceSidechainButton.setEnabled (true);
    forceToggleState (sourceSidechainButton, shown == ReferenceSource::Sidechain && sidechainAvailable);
    forceToggleState (sourceFileButton, shown == ReferenceSource::File);
    sourceSidechainButton.setEnabled (sidechainAvailable);
    sourceFileButton.setEnabled (true);
}

void ReferencePanel::updateMatchGain (bool forced)
{
    juce::ignoreUnused (forced);
    const auto shownBefore = trimDb + matchGainDb;

    if (! matchButton.getToggleState())
    {
        matchGainDb = 0.0f;
    }
    else
    {
        const auto reference = player.getBufferLoudness();
        // The mix where the reference joins it, not as the meter shows it:
        // the monitor chain after that point acts on both, so a match taken
        // after it would count the chain twice.
        const auto mix = lufsSource.getMixIntegratedLufs();
        // No buffer yet, a silent or unmeasured mix (NaN included): keep the gain.
        if (! (reference > kNoLoudness) || ! (mix > kNoLoudness) || ! std::isfinite (reference)
            || ! std::isfinite (mix))
            return;
        // While the user hears the reference its level holds still, so that
        // what is being judged does not move under the listener.
        if (isAuditioning != nullptr && isAuditioning())
            return;
        matchGainDb = juce::jlimit (-kMaxMatchDb, kMaxMatchDb, mix - reference);
    }

    applyPlayerGain();
    if (trimDb + matchGainDb != shownBefore)
        repaint (getTrimReadoutArea());
}

void ReferencePanel::applyPlayerGain()
{
    player.setGainDb (trimDb + matchGainDb);
}

//==============================================================================
void ReferencePanel::timerCallback()
{
    takeAnalysisResult();

    if (auto buffer = loader.takeDecodedRegion())
    {
        player.setBuffer (std::move (buffer));
        if (rematchOnNextBuffer)
        {
            rematchOnNextBuffer = false;
            updateMatchGain (true);
        }
    }
    else
    {
        player.freeRetired();
    }

    if (loopRequestCountdown > 0 && --loopRequestCountdown == 0)
        requestPlaybackBuffer();

    // The play head moves only while something plays; otherwise it is hidden
    // once and nothing repaints.
    if (fileInfo.ok && player.isPlaying())
        waveform.setPlayheadSeconds (player.getPositionSeconds());
    else
        waveform.setPlayheadSeconds (-1.0);

    if (--matchCountdown <= 0)
    {
        matchCountdown = kRematchTicks;
        updateMatchGain (false);
    }
}

void ReferencePanel::takeAnalysisResult()
{
    ReferenceLoadResult result;
    if (! loader.takeFileInfo (result))
        return;

    if (result.ok)
    {
        fileInfo = result;
        waveform.setData (toArray (result.peakMin), toArray (result.peakMax), result.durationSeconds);

        // The previous loop is kept where it fits; a loop shorter than the
        // minimum (a short file before) starts again at 20 s.
        const double d = result.durationSeconds;
        const double oldStart = waveform.getLoopStart();
        const double oldLength = waveform.getLoopEnd() - oldStart;
        const double length = oldLength < std::min (d, ReferenceWaveform::kMinLoopSeconds)
                                  ? std::min (d, kDefaultLoopEnd)
                                  : std::min ({ d, ReferenceWaveform::kMaxLoopSeconds, oldLength });
        const double start = oldStart < 0.0 ? 0.0 : std::min (d - length, oldStart);
        waveform.setLoopDirect (start, start + length);

        requestPlaybackBuffer();
        updateMatchGain (true);
        notifyReferenceLoaded (true);
    }
    else
    {
        waveform.setMessage (result.errorText.isNotEmpty() ? result.errorText : juce::String (kNotFoundText));
        notifyReferenceLoaded (false);
    }

    updateFileLabel();
    resized();
    repaint();
}

void ReferencePanel::handleLoopChanged (bool finished)
{
    if (finished)
    {
        loopRequestCountdown = 0;
        requestPlaybackBuffer();
    }
    else
    {
        // A drag asks for a decode only once it rests for four ticks.
        loopRequestCountdown = kLoopRequestDelayTicks;
    }
    notifyStateChanged();
}

void ReferencePanel::notifyStateChanged()
{
    if (onStateChanged != nullptr)
        onStateChanged();
}

void ReferencePanel::notifyReferenceLoaded (bool loaded)
{
    if (onReferenceLoaded != nullptr)
        onReferenceLoaded (loaded);
}

//==============================================================================
void ReferencePanel::updateFileLabel()
{
    auto name = fileNameOf (filePath);
    if (filePath.isEmpty())
        name = kNoFileText;
    else if (name.length() >= kLongNameLength)
        name = name.substring (0, kShortNameLength) + "...";

    if (filePill.getButtonText() != name)
    {
        filePill.setButtonText (name);
        filePill.repaint();
    }

    clearButton.setVisible (filePath.isNotEmpty());
    playButton.setEnabled (fileInfo.ok);
    matchButton.setEnabled (fileInfo.ok);
}

void ReferencePanel::updatePlayIcon()
{
    playButton.setIcon (playButton.getToggleState() ? kStopIcon : kPlayIcon);
}

void ReferencePanel::addRecentFile (const juce::String& path)
{
    // Only entries the menu would offer are stored; a line break would also
    // split the stored list.
    if (hasLineBreak (path) || ! isSupportedAudioFile (path))
        return;
    SettingsStore::addRecentReferenceFile (path);
}

juce::StringArray ReferencePanel::getOfferedRecentFiles()
{
    auto entries = SettingsStore::getRecentReferenceFiles();
    for (int i = entries.size(); --i >= 0;)
        if (hasLineBreak (entries[i]) || ! isSupportedAudioFile (entries[i]))
            entries.remove (i);
    return entries;
}

void ReferencePanel::showFileMenu()
{
    const auto entries = getOfferedRecentFiles();

    juce::PopupMenu menu;
    menu.addItem (kMenuOpenFileId, kOpenFileText);
    if (! entries.isEmpty())
    {
        menu.addSeparator();
        for (int i = 0; i < entries.size(); ++i)
            menu.addItem (kMenuFirstRecentId + i, fileNameOf (entries[i]));
    }

    if (launchFileMenu == nullptr)
        return;

    // The menu may outlive the panel (the editor closes while it is open).
    launchFileMenu (std::move (menu), filePill,
                    [safeThis = juce::Component::SafePointer<ReferencePanel> (this), entries] (int result)
                    {
                        if (safeThis != nullptr)
                            safeThis->handleMenuResult (result, entries);
                    });
}

void ReferencePanel::handleMenuResult (int result, const juce::StringArray& entries)
{
    if (result == kMenuOpenFileId)
        browseForFile();
    else if (result >= kMenuFirstRecentId && result < kMenuFirstRecentId + entries.size())
        loadUserFile (entries[result - kMenuFirstRecentId]);
}

void ReferencePanel::browseForFile()
{
    juce::File startFolder;
    const auto stored = SettingsStore::getReferenceBrowseFolder();
    if (juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
    {
        startFolder = juce::File (stored);
    }
    else
    {
        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        startFolder = music.isDirectory() ? music : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    if (launchFileDialog == nullptr)
        return;

    launchFileDialog (startFolder,
                      [safeThis = juce::Component::SafePointer<ReferencePanel> (this)] (const juce::File& chosen)
                      {
                          if (safeThis == nullptr)
                              return;
                          // JUCE's own dialog is a window of its own: on an X server
                          // without a compositor its picture stays over the editor
                          // until the editor paints that area again.
                          if (auto* top = safeThis->getTopLevelComponent())
                              top->repaint();
                          // A cancelled dialog, a folder or a file gone meanwhile: nothing.
                          if (chosen.existsAsFile())
                              safeThis->loadUserFile (chosen.getFullPathName());
                      });
}

void ReferencePanel::launchDefaultFileDialog (const juce::File& startFolder,
                                              std::function<void (const juce::File&)> onChosen)
{
    // A new dialog replaces the one before.
    if (auto* previous = browserDialog.getComponent())
        previous->exitModalState (0);
    if (! juce::JUCEApplicationBase::isStandaloneApp())
    {
        // Inside a host, JUCE's own browser: the desktop's dialog runs as a
        // helper program that changes the host's working directory and
        // environment. Over the editor it was opened from, not wherever
        // JUCE's chooser would centre it on the screen.
        browserDialog = showFileBrowserDialog (*getTopLevelComponent(), kOpenFileText, startFolder,
                                               kReferenceFilePatterns, std::move (onChosen));
        return;
    }
    chooser = std::make_unique<juce::FileChooser> (kOpenFileText, startFolder, kReferenceFilePatterns, true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
                          { onChosen (fc.getResult()); });
}

//==============================================================================
juce::Rectangle<int> ReferencePanel::getTrimReadoutArea() const noexcept
{
    return { getWidth() - kReadoutRightInset - kReadoutWidth, 0, kReadoutWidth, getHeight() };
}

void ReferencePanel::mouseEnter (const juce::MouseEvent& e)
{
    if (hintManager == nullptr)
        return;

    const auto* c = e.eventComponent;
    juce::String label = "CLICK", text;
    if (c == &waveform)
    {
        if (fileInfo.ok)
        {
            label = "DRAG";
            text = "Move loop  |  Edges resize  |  Click sets start";
        }
        else
            text = "Browse for a reference file";
    }
    else if (c == &sourceSidechainButton)
        text = "Compare against the host sidechain";
    else if (c == &sourceFileButton)
        text = "Compare against a reference file";
    else if (c == &closeButton)
    {
        label = "CLICK | KEY B";
        text = "Hide the reference panel";
    }
    else if (c == &filePill)
        text = "Open a reference file  |  Recent files";
    else if (c == &clearButton)
        text = "Clear the reference file";
    else if (c == &matchButton)
        text = "Match reference loudness to your mix";
    else if (c == &playButton)
        text = "Roll the reference  |  R hears it";
    else
    {
        label = "DRAG";
        text = "Reference trim  |  Drop a file to load";
    }

    hint = hintManager->addHint (label, text, HintManager::kHoverPriority);
}

void ReferencePanel::mouseExit (const juce::MouseEvent&)
{
    hint.reset();
}

void ReferencePanel::mouseDown (const juce::MouseEvent& e)
{
    // Set, never toggled or accumulated: the panel may see this event twice.
    if (e.eventComponent != this || ! getTrimReadoutArea().contains (e.getPosition()))
        return;
    if (! trimDragging)
    {
        trimDragging = true;
        trimDragStartDb = trimDb;
    }
}

void ReferencePanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! trimDragging || e.eventComponent != this)
        return;
    // Absolute from the press, so a repeated event lands on the same value.
    setTrimDb (trimDragStartDb - (float) juce::roundToInt (e.getDistanceFromDragStartY()) * kTrimDbPerPixel);
}

void ReferencePanel::mouseUp (const juce::MouseEvent&)
{
    if (! trimDragging)
        return;
    trimDragging = false;
    notifyStateChanged();
}

void ReferencePanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);
    if (getWidth() > 0)
    {
        g.setColour (ThemePalette::border);
        g.fillRect (0, 0, getWidth(), 1);
    }

    g.setColour (fileInfo.ok ? ThemePalette::text : ThemePalette::textMuted);
    g.setFont (monoFont (kReadoutFontHeight * ThemePalette::textScale));
    g.drawText (juce::String (trimDb + matchGainDb, 1) + " dB", getTrimReadoutArea(), juce::Justification::centredRight,
                true);
}

void ReferencePanel::lookAndFeelChanged()
{
    // The pills keep the colour they were given; the palette's roles change with the theme.
    for (auto* pill : { &sourceSidechainButton, &sourceFileButton, &matchButton })
        pill->textColour = ThemePalette::accent;
    for (auto* pill : { &filePill, &clearButton, &closeButton })
        pill->textColour = ThemePalette::accent;
    playButton.textColour = ThemePalette::primary;
    for (auto* child : getChildren())
        child->repaint();
    repaint();
}

void ReferencePanel::resized()
{
    playButton.setSize (kRowHeight, kRowHeight);
    closeButton.setSize (kRowHeight, kRowHeight);
    filePill.setSize (filePill.getIdealWidth(), kRowHeight);
    sourceSidechainButton.setSize (sourceSidechainButton.getIdealWidth(), kRowHeight);
    sourceFileButton.setSize (sourceFileButton.getIdealWidth(), kRowHeight);
    if (clearButton.isVisible())
        clearButton.setSize (kRowHeight, kRowHeight);

    const auto row = (float) kRowHeight;
    const auto item = [row] (juce::Component& c, float width)
    { return juce::FlexItem (c).withWidth (width).withHeight (row); };
    const auto gap = [] (float width) { return juce::FlexItem().withWidth (width); };

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    auto& items = box.items;
    items.add (item (sourceSidechainButton, (float) sourceSidechainButton.getIdealWidth()));
    items.add (item (sourceFileButton, (float) sourceFileButton.getIdealWidth()));
    items.add (gap (kGap));
    items.add (item (sourceDivider, kDividerWidth));
    items.add (gap (kGap));
    items.add (item (playButton, (float) playButton.getIdealWidth()));
    items.add (gap (kGap));
    items.add (item (filePill, (float) filePill.getIdealWidth()));
    if (clearButton.isVisible())
    {
        items.add (gap (kGap));
        items.add (item (clearButton, (float) clearButton.getIdealWidth()));
    }
    items.add (gap (kGap));
    items.add (juce::FlexItem (waveform).withHeight (row).withFlex (1.0f));
    items.add (gap (kGap));
    items.add (item (matchButton, (float) matchButton.getIdealWidth()));
    items.add (gap (kReadoutSpace));
    items.add (gap (kGap));
    items.add (item (closeDivider, kDividerWidth));
    items.add (gap (kGap));
    items.add (item (closeButton, (float) kRowHeight));

    box.performLayout (juce::Rectangle<int> (kSideMargin, 0, juce::jmax (0, getWidth() - 2 * kSideMargin), getHeight())
                           .toFloat());
}

} // namespace orvanta
