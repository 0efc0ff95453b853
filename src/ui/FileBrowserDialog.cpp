/*
 * Shows a modal file browser and reports the pick through a callback. The dialog class combines
 * the browser and its filter with JUCE's dialog box; showFileBrowserDialog creates it on the heap,
 * hands its lifetime to the modal manager and returns without waiting for a choice.
 */
#include "ui/FileBrowserDialog.h"

namespace orvanta
{

namespace
{
/** Made before the dialog box, which shows the browser, and gone after it. */
struct BrowserParts
{
    BrowserParts (const juce::String& filePatterns, const juce::File& startFolder)
        : filter (filePatterns, {}, {}),
          browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, startFolder,
                   &filter, nullptr)
    {
    }

    // Declared before the browser, which keeps a pointer to it: members are built in this order
    // and destroyed in reverse.
    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
};

// Bases are built in the order listed, so BrowserParts must come first: the dialog box's
// constructor takes the browser, and a member of this class would not exist yet.
class FileBrowserDialog : private BrowserParts, public juce::FileChooserDialogBox
{
public:
    FileBrowserDialog (const juce::String& title, const juce::File& startFolder, const juce::String& filePatterns)
        : BrowserParts (filePatterns, startFolder),
          juce::FileChooserDialogBox (title, {}, browser, false,
                                      browser.findColour (juce::AlertWindow::backgroundColourId), nullptr)
    {
    }

    juce::File getChosenFile() const
    {
        return browser.getNumSelectedFiles() > 0 ? browser.getSelectedFile (0) : juce::File();
    }
};
} // namespace

juce::Component* showFileBrowserDialog (juce::Component& over, const juce::String& title,
                                        const juce::File& startFolder, const juce::String& filePatterns,
                                        std::function<void (const juce::File&)> onChosen)
{
    auto* dialog = new FileBrowserDialog (title, startFolder, filePatterns);
    dialog->centreWithDefaultSize (&over);
    // The modal manager deletes the dialog after this has run.
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [dialog, onChosen = std::move (onChosen)] (int result)
                                 {
                                     // Zero means cancelled and gives a default File, even if a
                                     // file is still selected in the browser.
                                     const auto chosen = result != 0 ? dialog->getChosenFile() : juce::File();
                                     if (onChosen != nullptr)
                                         onChosen (chosen);
                                 }),
                             true);
    return dialog;
}

} // namespace orvanta
