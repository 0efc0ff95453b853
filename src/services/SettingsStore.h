#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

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

        juce::CriticalSection* lock = nullptr;
        std::unique_ptr<juce::PropertiesFile> file;

        JUCE_DECLARE_NON_COPYABLE (ScopedAccess)
    };

    static juce::PropertiesFile::Options getOptions();

    /** The settings file: "Vexlune/Orvanta/Orvanta.settings" in the user's
        application-data folder (~/.config on Linux). */
    static juce::File getSettingsFile();

    /** The folder that holds the settings file and the presets. */
    static juce::File getApplicationFolder();

    /** Enters the lock (waiting if another thread holds it) and reads the file. */
    static ScopedAccess open();

private:
    static juce::CriticalSection& getLock();
};

} // namespace orvanta
