#pragma once

#include "shared/SafePropertiesFile.h"
#include "shared/ScopedChangeListener.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace VantLib
{

/** The plug-in's per-user properties file, one object per process shared by all instances:
    preferences that belong to no preset or project (impulse folder, GUI scale, OpenGL flags, the
    factory preset fingerprint, the appearance). Its change message means some key changed.

    The file is looked for in three places, named as on macOS and found on this system through
    the folder table (Platform::FolderLocations), first found first used:
    "<home>/Library/Application Support/<company>/<name>/<name>.settings", the older single file
    "<home>/Music/Audio Music Apps/<company>/<name>.settings", and otherwise
    "<home>/Music/Audio Music Apps/<company>/<name>/<name>.settings", which is created at once.
    When that cannot be written, the first place is used and written by later saves. The file is
    always replaced whole, so a failed save never leaves it truncated.
*/
class PluginProperties : public juce::ChangeBroadcaster
{
public:
    /** homeFolder "~" stands for the running user's home folder. */
    PluginProperties (const juce::String& applicationName, const juce::String& companyFolder,
                      const juce::String& homeFolder, bool doNotSave);
    ~PluginProperties() override;

    /** A tree stored under key as JUCE's base-64 text of its binary form; an invalid tree when the
        key is absent or its text is not a complete, plausible encoding of a tree (the text is read
        within limits and never trusted). */
    juce::ValueTree getValueTree (const juce::String& key) const;
    void setValueTree (const juce::String& key, const juce::ValueTree& tree);

    /** The open file; other code reads and writes its own keys on it directly. */
    std::unique_ptr<SafePropertiesFile> propertiesFile;

    /** Largest tree that getValueTree decodes, in bytes of its binary form. */
    static constexpr size_t maxValueTreeBytes = 64 * 1024 * 1024;

private:
    ScopedChangeListener fileListener{"PluginProperties"};

    JUCE_DECLARE_NON_COPYABLE (PluginProperties)
};

} // namespace VantLib
