#pragma once

#include "ui/HintManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanta
{

class ISpectrumDisplaySettings;

/** What the information strip under a snapshot says. */
struct SnapshotInfo
{
    juce::String version;  // e.g. "1.3.3"; the strip shows "v" + version
    juce::String viewName; // "Spectrum", "Oscilloscope", "Waterfall" or empty
    juce::String modeName; // the channel mode's name
    juce::String details;  // FFT size, tilt and level range; Spectrum view only
};

/** The summary of what is shown: `viewMode` 0..2 names the view (anything else
    gives no name), `channelModeIndex` the channel mode (anything but 1..3 is
    "Mid/Side"); the spectrum's FFT size, tilt and level range are read only
    for the Spectrum view. */
SnapshotInfo makeSnapshotInfo (const juce::String& version, int viewMode, int channelModeIndex,
                               const ISpectrumDisplaySettings& spectrum);

/** The non-empty ones of view, mode and details joined with "  |  ". */
juce::String joinSnapshotInfo (const SnapshotInfo& info);

/** The user's folders a snapshot may go under, in order of preference. */
using SnapshotBaseFolders = std::function<juce::Array<juce::File>()>;

/** The lookup `snapshotFolder` uses: the pictures, desktop and home folders.
    Tests replace it with folders of their own. Message thread. */
SnapshotBaseFolders& snapshotBaseFolders();

/** The first base folder that exists as a directory, with the child "Orvanta"
    (which need not exist yet); an empty file when none exists. */
juce::File snapshotFolder();

/** The snapshot folder as the user would name it, its parent's name and its
    own ("Pictures/Orvanta"); empty when there is no snapshot folder. */
juce::String snapshotPathText();

/** "Orvanta-" + the local time as "%Y%m%d-%H%M%S" + ".png". */
juce::String snapshotFileName (juce::Time localTime);

/** The content at twice its logical size over the theme's background, with a
    60-pixel information strip below it (logo, version, summary). Invalid when
    the content has no area. The picture has no alpha channel: whatever the
    content leaves unpainted shows the background, never stale pixels. */
juce::Image renderSnapshot (juce::Component& content, const SnapshotInfo& info);

/** Renders the content and writes it as a PNG named after `localTime` into
    the snapshot folder (created when missing); a name already taken by a
    file gets "(2)", "(3)", ... before the extension. The picture is encoded first and
    written under a hidden temporary name in the same folder, then renamed, so
    a failure leaves neither a partial picture nor the temporary file.
    Returns the full path written, empty on failure. */
juce::String saveSnapshot (juce::Component& content, const SnapshotInfo& info, juce::Time localTime);

/** `saveSnapshot` at the current time. */
juce::String saveSnapshot (juce::Component& content, const SnapshotInfo& info);

/** True when an open overlay must be closed before a snapshot: one of the
    three panels exists and is visible (a panel being closed is already
    hidden), or the game exists at all (it stays visible until its deletion
    runs). Null pointers stand for closed overlays. */
bool isSnapshotBlocked (const juce::Component* preferencesPanel, const juce::Component* calibrationPanel,
                        const juce::Component* aboutPanel, const juce::Component* gameOverlay);

/** The hint-bar notices of the snapshot command. */
namespace SnapshotNotice
{
inline constexpr const char* label = "KEY E";
inline constexpr const char* refusedText = "Close the panel first";
inline constexpr const char* failedText = "Snapshot failed to save";
/** How long the "saved" notice stays. */
inline constexpr int savedNoticeMs = 2500;

/** "Saved to " + `snapshotPathText()`, or "Snapshot saved" when that is empty.
 */
juce::String savedText();

/** Runs a function once after a delay on the message thread. */
using DelayedCall = std::function<void (int milliseconds, std::function<void()>)>;

/** What schedules the expiry of a "saved" notice; `juce::Timer::callAfterDelay`
    unless a test replaced it. */
DelayedCall& scheduler();

/** The expiry of the notice `slot` holds now. `slot` is a member of
    `owner`. When it runs and `owner` still exists, it clears the slot only
    while the slot still holds that same notice: a later notice (another
    save, a failure, a refusal) is left alone. */
std::function<void()> makeExpiry (juce::Component& owner, HintManager::Handle& slot);
} // namespace SnapshotNotice

/** The snapshot command of an editor `owner` whose notice lives in `slot`, a
    member of `owner`. Blocked: shows "Close the panel first" and writes
    nothing. Otherwise clears the slot (no earlier notice in the picture),
    saves `content`, and on success opens the folder in the file manager and
    shows "Saved to ..." for 2500 ms; on failure shows "Snapshot failed to
    save". The refusal and the failure stay until another notice replaces them.
    Returns the path written, empty when blocked or failed. Message thread. */
juce::String runSnapshotCommand (juce::Component& owner, juce::Component& content, const SnapshotInfo& info,
                                 bool blocked, HintManager& hints, HintManager::Handle& slot);

} // namespace orvanta
