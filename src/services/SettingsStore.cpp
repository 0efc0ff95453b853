#include "services/SettingsStore.h"

#include "services/ShortcutKeys.h"
#include "services/StructureLimits.h"
#include "services/ThemeLimits.h"
#include "services/ValueChecks.h"

namespace orvanta
{

static_assert (SettingsStore::kDefaultUiTheme == ThemeLimits::kBalanced);

namespace
{
constexpr int kMillisecondsBeforeSaving = 3000;

constexpr float kMinUiScale = 0.5f;
constexpr float kMaxUiScale = 2.0f;
constexpr float kDefaultBrightness = 1.0f;
constexpr int kNumGoniometerModes = 2;

/** Where a settings file that cannot be read is kept, as it was. */
juce::File backupFileFor (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".bak");
}

// An absent key reads as empty text, which every ValueChecks reader treats as
// missing, so the typed readers need no separate test for the key.
bool readBool (const juce::String& key, bool defaultValue)
{
    auto access = SettingsStore::open();
    return ValueChecks::readBool (access->getValue (key)).value_or (defaultValue);
}

void write (const juce::String& key, const juce::var& value)
{
    auto access = SettingsStore::open();
    access->setValue (key, value);
    access->saveIfNeeded();
}

juce::String keyRemapKey (int index)
{
    return "keyRemap_" + juce::String (index);
}

// Both are touched on the message thread only.
const void* currentWriter = nullptr;
juce::Array<SettingsStore::ChangeListener*>& changeListeners()
{
    static juce::Array<SettingsStore::ChangeListener*> listeners;
    return listeners;
}

/** The settings while the file cannot be read nor kept aside; touched under
    the store's lock only. */
juce::StringPairArray& settingsInMemory()
{
    static juce::StringPairArray settings (false);
    return settings;
}

bool isMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

/** The first `count` entries of a list stored one to a line that hold more
    than whitespace and that `keep` accepts, as StringArray::addTokens at
    "\n" and String::trim read them. The text after the last one is not even
    split: a settings file can hold a list of any length, and the program
    keeps only a few entries. */
template <typename Keep>
juce::StringArray firstEntries (const juce::String& text, int count, Keep&& keep)
{
    juce::StringArray entries;
    auto line = text.getCharPointer();
    while (entries.size() < count && ! line.isEmpty())
    {
        auto end = line;
        bool blank = true;
        for (auto next = end; ! end.isEmpty() && next.getAndAdvance() != '\n'; end = next)
            blank = blank && end.isWhitespace();

        if (! blank)
            if (juce::String entry (line, end); keep (entry))
                entries.add (std::move (entry));

        line = end;
        if (! line.isEmpty())
            ++line; // the line break
    }
    return entries;
}
} // namespace

juce::PropertiesFile::Options SettingsStore::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orvanta";
    options.filenameSuffix = ".settings";
    options.folderName = "Vexlune/Orvanta";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Never reached: no file object outlives one access, and writers save at once.
    options.millisecondsBeforeSaving = kMillisecondsBeforeSaving;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File SettingsStore::getApplicationFolder()
{
    // JUCE's own default on Linux is a visible folder in the home directory;
    // the settings belong under the user's application-data folder instead.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Vexlune")
        .getChildFile ("Orvanta");
}

juce::File SettingsStore::getSettingsFile()
{
    const auto options = getOptions();
    return getApplicationFolder().getChildFile (options.applicationName + options.filenameSuffix);
}

juce::CriticalSection& SettingsStore::getLock()
{
    static juce::CriticalSection lock;
    return lock;
}

SettingsStore::ScopedAccess SettingsStore::open()
{
    return ScopedAccess (getLock());
}

bool SettingsStore::isReadableSettingsFile (const juce::File& settingsFile)
{
    return StructureLimits::xmlFileIsWithin (settingsFile, StructureLimits::XmlLimits::forSettings());
}

bool SettingsStore::keepAsideIfUnreadable (const juce::File& settingsFile)
{
    if (! settingsFile.existsAsFile() || isReadableSettingsFile (settingsFile))
        return true;
    return settingsFile.moveFileTo (backupFileFor (settingsFile));
}

juce::File SettingsStore::getBackupFile()
{
    return backupFileFor (getSettingsFile());
}

SettingsStore::ScopedAccess::ScopedAccess (juce::CriticalSection& lockToHold) : lock (&lockToHold)
{
    lock->enter();
    // A missing or unparsable file reads as an empty set.
    const auto settingsFile = getSettingsFile();
    // One made deep or wide enough to overflow or stall the parser would do so
    // at every start of the program and of every plug-in: it is kept aside
    // unread, as an unparsable one is.
    if (keepAsideIfUnreadable (settingsFile))
    {
        // Settings kept in memory while a file stood in the way end with it.
        settingsInMemory().clear();
        file = std::make_unique<juce::PropertiesFile> (settingsFile, getOptions());

        // An unparsable file always reads as empty; only then is it worth
        // parsing twice. It is moved aside before any write of this access
        // replaces it.
        if (file->getAllProperties().size() == 0 && settingsFile.existsAsFile() && ! file->reload()
            && ! settingsFile.moveFileTo (backupFileFor (settingsFile)))
            file.reset();
    }

    // A file that could not be kept aside is left exactly as it is, unread
    // and unwritten: the settings live in memory until it can be.
    if (file == nullptr)
    {
        auto options = getOptions();
        options.doNotSave = true;
        file = std::make_unique<juce::PropertiesFile> (juce::File(), options);
        file->getAllProperties() = settingsInMemory();
        inMemory = true;
    }

    if (isMessageThread() && currentWriter != nullptr && ! changeListeners().isEmpty())
    {
        writer = currentWriter;
        before = file->getAllProperties();
    }
}

void SettingsStore::ScopedAccess::reportChanges() const
{
    const auto& after = file->getAllProperties();
    const auto& keysAfter = after.getAllKeys();
    const auto& textsAfter = after.getAllValues();
    for (int i = 0; i < keysAfter.size(); ++i)
    {
        const auto& key = keysAfter[i];
        const bool existed = before->containsKey (key);
        if (! existed || (*before)[key] != textsAfter[i])
            for (auto* listener : changeListeners())
                listener->settingChanged (writer, key,
                                          existed ? std::optional<juce::String> ((*before)[key]) : std::nullopt,
                                          textsAfter[i]);
    }
    for (const auto& key : before->getAllKeys())
        if (! after.containsKey (key))
            for (auto* listener : changeListeners())
                listener->settingChanged (writer, key, (*before)[key], std::nullopt);
}

SettingsStore::ScopedAccess::ScopedAccess (ScopedAccess&& other) noexcept
    : lock (std::exchange (other.lock, nullptr)),
      file (std::move (other.file)),
      inMemory (other.inMemory),
      writer (other.writer),
      before (std::exchange (other.before, std::nullopt))
{
}

SettingsStore::ScopedAccess::~ScopedAccess()
{
    if (file != nullptr && before.has_value())
        reportChanges();
    if (file != nullptr && inMemory)
    {
        settingsInMemory() = file->getAllProperties();
    }
    // The file object writes any change it still holds when deleted; that must
    // happen before another thread may open the file.
    file.reset();
    if (lock != nullptr)
        lock->exit();
}

//==============================================================================
void SettingsStore::addChangeListener (ChangeListener* listener)
{
    jassert (isMessageThread());
    changeListeners().addIfNotAlreadyThere (listener);
}

void SettingsStore::removeChangeListener (ChangeListener* listener)
{
    jassert (isMessageThread());
    changeListeners().removeFirstMatchingValue (listener);
}

SettingsStore::ScopedWriter::ScopedWriter (const void* writer) noexcept : previous (currentWriter)
{
    jassert (isMessageThread());
    currentWriter = writer;
}

SettingsStore::ScopedWriter::~ScopedWriter()
{
    currentWriter = previous;
}

//==============================================================================
bool SettingsStore::getAnalyticsConsent() { return readBool ("analyticsConsent", false); }
void SettingsStore::setAnalyticsConsent (bool consent) { write ("analyticsConsent", consent); }
bool SettingsStore::getLufsVisible() { return readBool ("lufsVisible", false); }
void SettingsStore::setLufsVisible (bool visible) { write ("lufsVisible", visible); }
bool SettingsStore::getLufsResetOnPlay() { return readBool ("lufsResetOnPlay", false); }
void SettingsStore::setLufsResetOnPlay (bool reset) { write ("lufsResetOnPlay", reset); }
bool SettingsStore::getLufsRelative() { return readBool ("lufsRelative", false); }
void SettingsStore::setLufsRelative (bool relative) { write ("lufsRelative", relative); }
bool SettingsStore::getSplitView() { return readBool ("splitView", false); }
void SettingsStore::setSplitView (bool split) { write ("splitView", split); }
bool SettingsStore::getSplitSpectrum() { return readBool ("splitSpectrum", false); }
void SettingsStore::setSplitSpectrum (bool split) { write ("splitSpectrum", split); }
bool SettingsStore::getScopeDbCursor() { return readBool ("scopeDbCursor", true); }
void SettingsStore::setScopeDbCursor (bool enabled) { write ("scopeDbCursor", enabled); }
bool SettingsStore::getBandHints() { return readBool ("bandHints", true); }
void SettingsStore::setBandHints (bool shown) { write ("bandHints", shown); }
bool SettingsStore::getPianoKeyboard() { return readBool ("pianoKeyboard", false); }
void SettingsStore::setPianoKeyboard (bool shown) { write ("pianoKeyboard", shown); }
bool SettingsStore::getKeyboardShortcutsEnabled() { return readBool ("keyboardShortcutsEnabled", true); }
void SettingsStore::setKeyboardShortcutsEnabled (bool enabled) { write ("keyboardShortcutsEnabled", enabled); }
bool SettingsStore::getHighDpiSpectrum() { return readBool ("highDpiSpectrum", true); }
void SettingsStore::setHighDpiSpectrum (bool enabled) { write ("highDpiSpectrum", enabled); }
bool SettingsStore::getSoftwareRenderer() { return readBool ("softwareRenderer", false); }
void SettingsStore::setSoftwareRenderer (bool enabled) { write ("softwareRenderer", enabled); }

int SettingsStore::getGoniometerMode()
{
    auto access = open();
    const int mode = ValueChecks::readInt (access->getValue ("goniometerMode")).value_or (0);
    return (unsigned int) mode < (unsigned int) kNumGoniometerModes ? mode : 0;
}

void SettingsStore::setGoniometerMode (int mode) { write ("goniometerMode", mode); }

float SettingsStore::getUiScale (float defaultScale)
{
    auto access = open();
    const auto scale = ValueChecks::readFiniteFloat (access->getValue ("uiScale"));
    // The validity test comes before the clamp: a stored 0 is no scale at all.
    if (! scale || *scale <= 0.0f)
        return defaultScale;
    return juce::jlimit (kMinUiScale, kMaxUiScale, *scale);
}

void SettingsStore::setUiScale (float scale) { write ("uiScale", (double) scale); }

float SettingsStore::getTextScale()
{
    auto access = open();
    const auto scale = ValueChecks::readFiniteFloat (access->getValue ("textScale"));
    // The palette's own rule, so the stored and the applied scale share one
    // range; a missing value is the default, the bottom of that range.
    return sanitiseTextScale (scale ? *scale : ThemeLimits::kMinTextScale);
}

void SettingsStore::setTextScale (float scale) { write ("textScale", (double) scale); }

float SettingsStore::getDisplayBrightness()
{
    auto access = open();
    return ValueChecks::readFiniteFloat (access->getValue ("displayBrightness")).value_or (kDefaultBrightness);
}

void SettingsStore::setDisplayBrightness (float brightness) { write ("displayBrightness", (double) brightness); }

int SettingsStore::getUiTheme()
{
    auto access = open();
    const int theme = ValueChecks::readInt (access->getValue ("uiTheme")).value_or (kDefaultUiTheme);
    return (theme == ThemeLimits::kDark || theme == ThemeLimits::kLight) ? theme : kDefaultUiTheme;
}

void SettingsStore::setUiTheme (int theme) { write ("uiTheme", theme); }

SettingsStore::EditorSize SettingsStore::getEditorSize()
{
    auto access = open();
    EditorSize size;
    size.width = ValueChecks::readInt (access->getValue ("editorWidth")).value_or (kDefaultEditorWidth);
    size.height = ValueChecks::readInt (access->getValue ("editorHeight")).value_or (kDefaultEditorHeight);
    return size;
}

void SettingsStore::setEditorSize (int width, int height)
{
    auto access = open();
    access->setValue ("editorWidth", width);
    access->setValue ("editorHeight", height);
    access->saveIfNeeded();
}

void SettingsStore::loadMeteringPanelState (int& width, bool& visible, int defaultWidth)
{
    auto access = open();
    width = ValueChecks::readInt (access->getValue ("meteringPanelW")).value_or (defaultWidth);
    visible = ValueChecks::readBool (access->getValue ("meteringVisible")).value_or (false);
}

void SettingsStore::saveMeteringPanelState (int width, bool visible)
{
    auto access = open();
    access->setValue ("meteringPanelW", width);
    access->setValue ("meteringVisible", visible);
    access->saveIfNeeded();
}

void SettingsStore::loadLufsScale (float& minimum, float& maximum)
{
    auto access = open();
    const auto storedMin = ValueChecks::readFiniteFloat (access->getValue ("lufsScaleMin"));
    const auto storedMax = ValueChecks::readFiniteFloat (access->getValue ("lufsScaleMax"));
    if (storedMin && storedMax && *storedMin < *storedMax)
    {
        minimum = *storedMin;
        maximum = *storedMax;
    }
}

void SettingsStore::setLufsScale (float minimum, float maximum)
{
    auto access = open();
    access->setValue ("lufsScaleMin", (double) minimum);
    access->setValue ("lufsScaleMax", (double) maximum);
    access->saveIfNeeded();
}

void SettingsStore::loadLufsTarget (float& target)
{
    auto access = open();
    if (const auto stored = ValueChecks::readFiniteFloat (access->getValue ("lufsTarget")))
        target = *stored;
}

void SettingsStore::setLufsTarget (float target) { write ("lufsTarget", (double) target); }

void SettingsStore::loadKeyRemaps (KeyCodes& codes)
{
    auto access = open();
    for (int i = 0; i < kNumKeyRemaps; ++i)
    {
        if (const auto code = ValueChecks::readInt (access->getValue (keyRemapKey (i))))
            // X11 reports letters as typed; the shortcut table uses upper case.
            codes[(size_t) i] = ShortcutKeys::normaliseKeyCode (*code, false);
    }
}

void SettingsStore::saveKeyRemaps (const KeyCodes& codes)
{
    auto access = open();
    for (int i = 0; i < kNumKeyRemaps; ++i)
        access->setValue (keyRemapKey (i), codes[(size_t) i]);
    access->saveIfNeeded();
}

juce::StringArray SettingsStore::getRecentReferenceFiles()
{
    auto access = open();
    return firstEntries (access->getValue ("refRecentFiles"), kMaxRecentReferenceFiles,
                         [] (const juce::String&) { return true; });
}

void SettingsStore::addRecentReferenceFile (const juce::String& path)
{
    auto access = open();
    auto files = firstEntries (access->getValue ("refRecentFiles"), kMaxRecentReferenceFiles - 1,
                               [&path] (const juce::String& entry) { return entry != path; });
    files.insert (0, path);
    access->setValue ("refRecentFiles", files.joinIntoString ("\n"));
    access->saveIfNeeded();
}

juce::String SettingsStore::getReferenceBrowseFolder()
{
    auto access = open();
    return access->getValue ("refBrowseDir");
}

void SettingsStore::setReferenceBrowseFolder (const juce::String& folder) { write ("refBrowseDir", folder); }

//==============================================================================
juce::String readCurveDrawOrderSetting()
{
    auto access = SettingsStore::open();
    return access->getValue ("curveDrawOrder");
}

void writeCurveDrawOrderSetting (const juce::String& order) { write ("curveDrawOrder", order); }

} // namespace orvanta
