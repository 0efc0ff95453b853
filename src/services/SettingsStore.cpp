#include "services/SettingsStore.h"

namespace orvanta
{

namespace
{
constexpr int kMillisecondsBeforeSaving = 3000;
}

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

SettingsStore::ScopedAccess::ScopedAccess (juce::CriticalSection& lockToHold) : lock (&lockToHold)
{
    lock->enter();
    // A missing or unparsable file reads as an empty set.
    file = std::make_unique<juce::PropertiesFile> (getSettingsFile(), getOptions());
}

SettingsStore::ScopedAccess::ScopedAccess (ScopedAccess&& other) noexcept
    : lock (std::exchange (other.lock, nullptr)), file (std::move (other.file))
{
}

SettingsStore::ScopedAccess::~ScopedAccess()
{
    // The file object writes any change it still holds when deleted; that must
    // happen before another thread may open the file.
    file.reset();
    if (lock != nullptr)
        lock->exit();
}

} // namespace orvanta
