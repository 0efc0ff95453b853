#pragma once

// Where the snapshot tests leave their pictures for a person to look at.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace orvanta::test
{

/** A folder of that name beside the test program, created when missing. */
inline juce::File snapshotOutputFolder (const juce::String& folderName)
{
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                      .getParentDirectory()
                      .getChildFile (folderName);
    folder.createDirectory();
    return folder;
}

/** Writes the image as a PNG file, replacing an earlier one. */
inline void writePngFile (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

} // namespace orvanta::test
