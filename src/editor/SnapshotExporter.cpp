/*
 * Turns the editor's current picture into a PNG under the user's folders and reports the result in
 * the hint bar. runSnapshotCommand drives the path: saveSnapshot renders the content with its
 * strip, encodes it in memory and hands the bytes to writeWholeFile, which brings them to their
 * final name by a rename. Failure travels back as an invalid image, an empty file or an empty
 * string, which the caller tests before going on. The folder lookup and the delayed-call scheduler
 * are function-local statics returned by reference, so replacing either affects later snapshots
 * too.
 */
#include "editor/SnapshotExporter.h"

#include "editor/DesktopLauncher.h"
#include "ui/Logo.h"
#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"
#include "visualizers/SpectrumDisplaySettings.h"

#include <cmath>

namespace orvanta
{

namespace
{
// Applies to the content only; the strip constants below are already image pixels. An 800 x 500
// component gives a picture 1600 wide and 1000 + 60 high.
constexpr float kContentScale = 2.0f;
constexpr int kStripHeight = 60;
constexpr int kLogoWidth = 220; // the logo's design width at the strip's height
constexpr float kStripFontHeight = 24.0f;
// Equals kLogoWidth + kTextGap (220 + 24). renderSnapshot places the summary from those two
// constants, so a change to either must be carried over here.
constexpr int kVersionX = 244;
constexpr int kTextGap = 24;
constexpr int kWriteBufferBytes = 16384;
constexpr const char* kFolderName = "Orvanta";
constexpr const char* kSeparator = "  |  ";

juce::String viewNameFor (int viewMode)
{
    switch (viewMode)
    {
        case 0: return "Spectrum";
        case 1: return "Oscilloscope";
        case 2: return "Waterfall";
        default: return {};
    }
}

juce::String modeNameFor (int channelModeIndex)
{
    switch (channelModeIndex)
    {
        case 1: return "Left/Right";
        case 2: return "Tonal/Transient";
        case 3: return "Mono (L+R)";
        default: return "Mid/Side";
    }
}

juce::Array<juce::File> userBaseFolders()
{
    return { juce::File::getSpecialLocation (juce::File::userPicturesDirectory),
             juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory) };
}

/** Writes all bytes under a hidden temporary name beside `target`, then renames
    it to `target`. Any failure removes the temporary file (its owner deletes
   it) and leaves `target` untouched. */
bool writeWholeFile (const juce::File& target, const void* data, size_t size)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the size is read and the file renamed; on
        // Windows an open handle can block the rename.
        juce::FileOutputStream out (temporary.getFile(), kWriteBufferBytes);
        if (! out.openedOk() || ! out.write (data, size))
            return false;
        // The write may so far have reached only the stream's buffer, so a disk error can first
        // appear during the flush. That is why the status is read again afterwards.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // JUCE's stream does not report every short write as an error (a write
    // cut off by a full disk or a size limit): check what actually arrived.
    if (temporary.getFile().getSize() != (juce::int64) size)
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

SnapshotInfo makeSnapshotInfo (const juce::String& version, int viewMode, int channelModeIndex,
                               const ISpectrumDisplaySettings& spectrum)
{
    SnapshotInfo info { version, viewNameFor (viewMode), modeNameFor (channelModeIndex), {} };
    if (viewMode == 0)
    {
        // The order is the exponent of the FFT size: order 12 gives 1 << 12 = 4096.
        info.details << "FFT " << (1 << spectrum.getFftOrder()) << kSeparator << "Slope "
                     << juce::String (spectrum.getSlopeDb(), 1) << " dB/oct" << kSeparator
                     << juce::roundToInt (spectrum.getMinDb()) << ".." << juce::roundToInt (spectrum.getMaxDb())
                     << " dB";
    }
    return info;
}

juce::String joinSnapshotInfo (const SnapshotInfo& info)
{
    juce::StringArray parts;
    // Empty parts are dropped before joining, so no separator is left dangling: a Waterfall
    // snapshot, which has no details, reads "Waterfall  |  Mid/Side".
    for (const auto* part : { &info.viewName, &info.modeName, &info.details })
        if (part->isNotEmpty())
            parts.add (*part);
    return parts.joinIntoString (kSeparator);
}

SnapshotBaseFolders& snapshotBaseFolders()
{
    static SnapshotBaseFolders lookup = userBaseFolders;
    return lookup;
}

juce::File snapshotFolder()
{
    // Calling an empty std::function throws, so a cleared lookup is treated as having no folder.
    if (snapshotBaseFolders() == nullptr)
        return {};
    for (const auto& base : snapshotBaseFolders()())
        if (base.getFullPathName().isNotEmpty() && base.isDirectory())
            return base.getChildFile (kFolderName);
    return {};
}

juce::String snapshotPathText()
{
    const auto folder = snapshotFolder();
    if (folder.getFullPathName().isEmpty())
        return {};
    return folder.getParentDirectory().getFileName() + "/" + folder.getFileName();
}

juce::String snapshotFileName (juce::Time localTime)
{
    // Year first with zero-padded fields makes the names sort by time. Two snapshots within one
    // second get the same name, which saveSnapshot resolves with a numbered sibling.
    return "Orvanta-" + localTime.formatted ("%Y%m%d-%H%M%S") + ".png";
}

juce::Image renderSnapshot (juce::Component& content, const SnapshotInfo& info)
{
    if (content.getWidth() < 1 || content.getHeight() < 1)
        return {};

    const auto width = juce::roundToInt (kContentScale * (float) content.getWidth());
    const auto contentHeight = juce::roundToInt (kContentScale * (float) content.getHeight());
    juce::Image image (juce::Image::RGB, width, contentHeight + kStripHeight, false);
    juce::Graphics g (image);

    // The content root leaves its margins unpainted, and a fresh image holds
    // whatever the allocator gave it: the background goes in first.
    g.fillAll (ThemePalette::background);
    {
        // The saved state confines both the clip and the scale to the content, because the strip
        // is laid out in unscaled image pixels. The clip is set before the scale so that its
        // numbers are image pixels too; it keeps the content from painting into the strip.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, 0, width, contentHeight);
        g.addTransform (juce::AffineTransform::scale (kContentScale));
        // The true argument ignores the component's own alpha, so content that is faded on screen
        // is still drawn at full strength.
        content.paintEntireComponent (g, true);
    }

    g.setColour (ThemePalette::border);
    g.fillRect (0, contentHeight, width, 1);

    {
        // This Logo has no parent and lives for one paint, so it needs explicit bounds.
        // paintEntireComponent draws from the component's own origin, hence the shifted origin,
        // and the clip holds the drawing to the logo's area.
        Logo logo;
        logo.setBounds (0, 0, kLogoWidth, kStripHeight);
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, contentHeight);
        g.reduceClipRegion (logo.getLocalBounds());
        logo.paintEntireComponent (g, true);
    }

    const auto font = monoFont (kStripFontHeight);
    g.setFont (font);
    auto x = kVersionX;
    if (info.version.isNotEmpty())
    {
        const auto text = "v" + info.version;
        // Rounded up, 83.2 to 84 for example, because a box narrower than the text could cost the
        // last glyph.
        const auto textWidth = (int) std::ceil (font.getStringWidthFloat (text));
        g.setColour (ThemePalette::textMuted);
        g.drawText (text, kVersionX, contentHeight, textWidth, kStripHeight, juce::Justification::centredLeft, false);
        // Leaves one gap after the version: a text 84 wide gives 220 + 48 + 84 = 352. Without a
        // version the summary may start at kVersionX.
        x = kLogoWidth + 2 * kTextGap + textWidth;
    }

    const auto summary = joinSnapshotInfo (info);
    // Skipped when nothing is left between x and the right margin. Without a version, an image 268
    // wide has 268 - 24 = 244, which is no more than x, so the summary is omitted.
    if (summary.isNotEmpty() && x < width - kTextGap)
    {
        g.setColour (ThemePalette::textDim);
        g.drawText (summary, x, contentHeight, width - kTextGap - x, kStripHeight, juce::Justification::centredRight,
                    false);
    }
    return image;
}

juce::String saveSnapshot (juce::Component& content, const SnapshotInfo& info, juce::Time localTime)
{
    const auto image = renderSnapshot (content, info);
    if (! image.isValid())
        return {};

    // createDirectory also succeeds when the folder already exists, but fails when a plain file
    // occupies its name.
    const auto folder = snapshotFolder();
    if (folder.getFullPathName().isEmpty() || folder.createDirectory().failed())
        return {};

    auto file = folder.getChildFile (snapshotFileName (localTime));
    if (file.existsAsFile())
        file = file.getNonexistentSibling (true);

    // Encoded in memory first, so that nothing reaches the disk unless the
    // whole picture exists.
    juce::MemoryOutputStream encoded;
    if (! juce::PNGImageFormat().writeImageToStream (image, encoded))
        return {};
    if (! writeWholeFile (file, encoded.getData(), encoded.getDataSize()))
        return {};
    return file.getFullPathName();
}

juce::String saveSnapshot (juce::Component& content, const SnapshotInfo& info)
{
    return saveSnapshot (content, info, juce::Time::getCurrentTime());
}

bool isSnapshotBlocked (const juce::Component* preferencesPanel, const juce::Component* calibrationPanel,
                        const juce::Component* aboutPanel, const juce::Component* gameOverlay)
{
    const auto shown = [] (const juce::Component* panel) { return panel != nullptr && panel->isVisible(); };
    return shown (preferencesPanel) || shown (calibrationPanel) || shown (aboutPanel) || gameOverlay != nullptr;
}

namespace SnapshotNotice
{
juce::String savedText()
{
    const auto where = snapshotPathText();
    return where.isEmpty() ? juce::String ("Snapshot saved") : "Saved to " + where;
}

DelayedCall& scheduler()
{
    static DelayedCall call = [] (int milliseconds, std::function<void()> function) {
        juce::Timer::callAfterDelay (milliseconds, std::move (function));
    };
    return call;
}

std::function<void()> makeExpiry (juce::Component& owner, HintManager::Handle& slot)
{
    // The hint's id is the notice's token: ids are never reused by a
    // manager, so a later notice in the slot never matches.
    const auto token = slot.isEmpty() ? -1 : slot.getId();
    // The slot is a member of the owner, so its address is valid only while the owner lives. The
    // SafePointer must therefore be tested before slotPointer is followed.
    return [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), slotPointer = &slot, token] {
        if (safeOwner == nullptr || slotPointer->isEmpty() || slotPointer->getId() != token)
            return;
        slotPointer->reset();
    };
}
} // namespace SnapshotNotice

juce::String runSnapshotCommand (juce::Component& owner, juce::Component& content, const SnapshotInfo& info,
                                 bool blocked, HintManager& hints, HintManager::Handle& slot)
{
    if (blocked)
    {
        slot = hints.addHint (SnapshotNotice::label, SnapshotNotice::refusedText, HintManager::kNoticePriority);
        return {};
    }

    slot.reset();
    const auto path = saveSnapshot (content, info);
    if (path.isEmpty())
    {
        slot = hints.addHint (SnapshotNotice::label, SnapshotNotice::failedText, HintManager::kNoticePriority);
        return {};
    }

    DesktopLauncher::revealInFileManager (juce::File (path));
    slot = hints.addHint (SnapshotNotice::label, SnapshotNotice::savedText(), HintManager::kNoticePriority);
    // makeExpiry reads the token from the slot at this moment, so it must run after the new hint
    // has been stored. With an empty scheduler the saved notice gets no expiry.
    if (auto& schedule = SnapshotNotice::scheduler())
        schedule (SnapshotNotice::savedNoticeMs, SnapshotNotice::makeExpiry (owner, slot));
    return path;
}

} // namespace orvanta
