#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <optional>

namespace orvanta
{

/** The only way the system reads or writes its per-user settings.

    Every access takes one process-wide lock, reads the whole file afresh and
    writes any change to disk before the lock is released. Nothing is cached, so
    the program and the plug-in (which share the file) see each other's writes
    at their next access. Never used on the audio thread. */
class SettingsStore
{
public:
    /** One locked access: the file as read when it was opened. Move-only. */
    class ScopedAccess
    {
    public:
        ScopedAccess (ScopedAccess&& other) noexcept;
        ScopedAccess& operator= (ScopedAccess&&) = delete;
        /** Writes any pending change, then releases the lock. */
        ~ScopedAccess();

        juce::PropertiesFile& operator*() const noexcept { return *file; }
        juce::PropertiesFile* operator->() const noexcept { return file.get(); }
        juce::PropertiesFile& getFile() const noexcept { return *file; }

    private:
        friend class SettingsStore;
        explicit ScopedAccess (juce::CriticalSection& lockToHold);
        void reportChanges() const;

        juce::CriticalSection* lock = nullptr;
        std::unique_ptr<juce::PropertiesFile> file;
        // The file could not be read nor kept aside: this access holds the
        // settings kept in memory instead, and writes nothing to disk.
        bool inMemory = false;
        // What the file held at opening, kept only while a writer is named on
        // the message thread and someone listens.
        const void* writer = nullptr;
        std::optional<juce::StringPairArray> before;

        JUCE_DECLARE_NON_COPYABLE (ScopedAccess)
    };

    static juce::PropertiesFile::Options getOptions();

    /** The settings file: "Vexlune/Orvanta/Orvanta.settings" in the user's
        application-data folder (~/.config on Linux). */
    static juce::File getSettingsFile();

    /** The folder that holds the settings file and the presets. */
    static juce::File getApplicationFolder();

    /** Enters the lock (waiting if another thread holds it) and reads the file.
        A file that exists but cannot be parsed is renamed aside (to
        "Orvanta.settings.bak") first, so the next write cannot silently erase
        what the user had. Where it cannot be renamed, it is left as it is and
        the settings are kept in memory for the rest of the session. */
    static ScopedAccess open();

    /** Where an unparsable settings file is kept. */
    static juce::File getBackupFile();

    /** False for a settings file that cannot be read or is larger, deeper or
        wider than any this program writes: such a file is damage, read by no
        parser. The standalone window's own settings file is checked with it too. */
    static bool isReadableSettingsFile (const juce::File& settingsFile);

    /** Moves a settings file that is not readable (see above) aside, unread, to
        its sibling named with ".bak" appended, so no parser ever sees it and
        the user's file is kept as it was. True when the file may now be read
        (absent, readable, or kept aside); false when an unreadable file could
        not be moved and still stands there: it must not be parsed then. */
    [[nodiscard]] static bool keepAsideIfUnreadable (const juce::File& settingsFile);

    //==============================================================================
    /** Hears which keys the accesses of the message thread change while a
        writer is named. The preferences panel uses it to tell what it changed
        itself from what other editors (other plug-in instances in the same
        host) wrote meanwhile. */
    class ChangeListener
    {
    public:
        virtual ~ChangeListener() = default;
        /** One key an access changed, on behalf of `writer`: its text before
            and after the access (nothing where the key was absent). Called
            while the access still holds the lock, so it must not open another
            one. */
        virtual void settingChanged (const void* writer, const juce::String& key,
                                     const std::optional<juce::String>& textBefore,
                                     const std::optional<juce::String>& textAfter) = 0;
    };

    /** Message thread only. */
    static void addChangeListener (ChangeListener* listener);
    static void removeChangeListener (ChangeListener* listener);

    /** While it lives, the accesses the message thread opens report their
        changes to the listeners as made by `writer` (any address the writer
        is known by). Nests; other threads' accesses are never reported. */
    class ScopedWriter
    {
    public:
        explicit ScopedWriter (const void* writer) noexcept;
        ~ScopedWriter();

    private:
        const void* previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedWriter)
    };

    //==============================================================================
    // Typed readers and writers of single keys. Each opens one access, so none may
    // be called while the calling thread holds one. Readers treat a value that is
    // no finite number (text such as "nan", "inf" or "abc") as missing; writers
    // store their argument unchecked and save at once.

    static constexpr int kNumKeyRemaps = 19;
    static constexpr int kMaxRecentReferenceFiles = 8;
    static constexpr int kDefaultEditorWidth = 1100;
    static constexpr int kDefaultEditorHeight = 600;
    /** The balanced theme (checked against the palette where it is used). */
    static constexpr int kDefaultUiTheme = 2;

    using KeyCodes = std::array<int, kNumKeyRemaps>;

    struct EditorSize
    {
        int width = kDefaultEditorWidth;
        int height = kDefaultEditorHeight;
    };

    static bool getAnalyticsConsent();
    static void setAnalyticsConsent (bool consent);
    static bool getLufsVisible();
    static void setLufsVisible (bool visible);
    static bool getLufsResetOnPlay();
    static void setLufsResetOnPlay (bool reset);
    static bool getLufsRelative();
    static void setLufsRelative (bool relative);
    static bool getSplitView();
    static void setSplitView (bool split);
    static bool getSplitSpectrum();
    static void setSplitSpectrum (bool split);
    static bool getScopeDbCursor();
    static void setScopeDbCursor (bool enabled);
    static bool getBandHints();
    static void setBandHints (bool shown);
    static bool getPianoKeyboard();
    static void setPianoKeyboard (bool shown);
    static bool getKeyboardShortcutsEnabled();
    static void setKeyboardShortcutsEnabled (bool enabled);
    static bool getHighDpiSpectrum();
    static void setHighDpiSpectrum (bool enabled);
    static bool getSoftwareRenderer();
    static void setSoftwareRenderer (bool enabled);

    /** 0 goniometer or 1 polar; any other stored value reads as 0. */
    static int getGoniometerMode();
    static void setGoniometerMode (int mode);

    /** A stored value above 0 clamped to 0.5..2.0; anything else the default. */
    static float getUiScale (float defaultScale);
    static void setUiScale (float scale);
    /** A stored value above 0 clamped to 1.0..1.3; anything else 1.0. The
        global text scale is not changed by either call. */
    static float getTextScale();
    static void setTextScale (float scale);
    /** Not clamped here (the views clamp to 0..2); default 1.0. */
    static float getDisplayBrightness();
    static void setDisplayBrightness (float brightness);
    /** 0 Dark and 1 Light as stored; any other value means Balanced (2). */
    static int getUiTheme();
    static void setUiTheme (int theme);

    /** The editor's size before the UI scale; the editor clamps it. */
    static EditorSize getEditorSize();
    static void setEditorSize (int width, int height);

    /** width = stored width or defaultWidth; visible = stored flag or false. */
    static void loadMeteringPanelState (int& width, bool& visible, int defaultWidth);
    static void saveMeteringPanelState (int width, bool visible);

    /** Replaces both only when both keys exist, both are finite and min < max. */
    static void loadLufsScale (float& minimum, float& maximum);
    /** Writes both keys in one access. */
    static void setLufsScale (float minimum, float maximum);
    /** Replaces the target only when the key exists and is finite. */
    static void loadLufsTarget (float& target);
    static void setLufsTarget (float target);

    /** For each stored "keyRemap_" index: its code, with 'a'..'z' read as upper
        case; entries without a usable key stay as they are. */
    static void loadKeyRemaps (KeyCodes& codes);
    /** Writes all 19 entries in one access. */
    static void saveKeyRemaps (const KeyCodes& codes);

    /** The recent reference files, newest first, without empty entries. */
    static juce::StringArray getRecentReferenceFiles();
    /** Puts the path first, drops other copies of it and keeps at most 8. */
    static void addRecentReferenceFile (const juce::String& path);

    /** Folder in which the reference file browser opens; empty by default. */
    static juce::String getReferenceBrowseFolder();
    static void setReferenceBrowseFolder (const juce::String& folder);

private:
    static juce::CriticalSection& getLock();
};

/** The stored spectrum curve order ("1,2,0,3,4"), empty by default; its
    readers parse and validate it. */
juce::String readCurveDrawOrderSetting();
void writeCurveDrawOrderSetting (const juce::String& order);

} // namespace orvanta
