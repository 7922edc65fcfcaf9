// The routing patch bay's "Save as new impulse file": the suggested name and the export into the
// user impulse folder.

#include "gui/impulse/ConvolutionLayoutPatchbay.h"

namespace VantLib
{
namespace
{
const juce::String impulseExtension (".tovi3");

/** A name that stays inside the folder it is joined to: juce::File::getChildFile would follow
    separators and "..", and take a leading "~" for the home folder. */
bool isPlainExportName (const juce::String& name)
{
    return ! name.containsChar ('/') && ! name.containsChar ('\\') && ! name.startsWithChar ('~');
}

/** A file's name without extension, with every "_" made a blank. */
juce::String spacedName (const juce::File& file)
{
    return file.getFileNameWithoutExtension().replace ("_", " ");
}
} // namespace

juce::String ConvolutionLayoutPatchbay::suggestFileName (const juce::StringArray& paths)
{
    const juce::String fallback ("New Impulse" + impulseExtension);

    if (paths.size() == 1)
    {
        const auto file = juce::File::createFileWithoutCheckingPath (paths[0]);
        const auto name = spacedName (file);

        if (name.endsWith (" C"))
            return name.dropLastCharacters (2) + " stereo" + impulseExtension;

        if (file.getFileExtension() == ".tovi")
            return file.getFileNameWithoutExtension() + impulseExtension;

        return fallback;
    }

    if (paths.size() == 2)
    {
        const auto first = spacedName (juce::File::createFileWithoutCheckingPath (paths[0]));
        const auto last = spacedName (juce::File::createFileWithoutCheckingPath (paths[1]));
        const auto isPair = (first.endsWith (" L") && last.endsWith (" R")) ||
                            (first.endsWith (" R") && last.endsWith (" L"));
        const auto stem = [] (const juce::String& name)
        { return name.length() < 3 ? juce::String() : name.dropLastCharacters (2); };

        if (isPair && stem (first) == stem (last))
            return stem (first) + " true stereo" + impulseExtension;
    }

    return fallback;
}

void ConvolutionLayoutPatchbay::exportImpulseFile (const juce::String& typedName)
{
    auto& processor = mainData.getProcessor();
    const auto name = typedName.endsWith (impulseExtension) ? typedName : typedName + impulseExtension;
    const auto folderPath = processor.getBaseDirectoryPath();

    if (folderPath.isEmpty())
    {
        processor.addErrorMessage ("No default folder specified");
        return;
    }

    if (! juce::File::isAbsolutePath (folderPath) || ! juce::File (folderPath).isDirectory())
    {
        processor.addErrorMessage ("This folder doesn't exist: " + folderPath);
        return;
    }

    const juce::File folder (folderPath);
    const auto file = folder.getChildFile (name);

    if (! isPlainExportName (typedName) || file.getParentDirectory() != folder)
    {
        processor.addErrorMessage ("Invalid file name: " + typedName);
        return;
    }

    // A folder of that name counts too: the writer could not replace it.
    if (file.exists())
    {
        processor.addErrorMessage ("A file with the same name exists: " + file.getFullPathName());
        return;
    }

    const auto& arrangement = getArrangement();
    juce::String errorText;
    bool resampled = false, truncated = false;
    arrangement.writeImpulseFile (file, errorText, mainData.getImpulseFileAttributes(),
                                  arrangement.getImpulseImage(), resampled, -1.0, truncated);

    if (errorText.isNotEmpty())
        processor.addErrorMessage ("A problem occurred:\n" + errorText);
    else
        processor.addMessage (
            juce::String (resampled ? "File was exported and resampled to:" : "File was exported to:") +
            file.getFullPathName());

    mainData.impulseFileWritten.sendChangeMessage();
}

} // namespace VantLib
