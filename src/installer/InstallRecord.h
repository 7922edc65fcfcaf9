#pragma once

#include <juce_core/juce_core.h>

/** What one row put on the disk: its target folder, then each folder, file and link below it
    (paths relative to the target, "/" between components). A row keeps it as
    "<product>_<kind id>.installed" beside the installer's settings, so that a later run can
    remove exactly what was installed.

    The file is XML: the root "INSTALLED" with the attribute "target", then one "FOLDER", "FILE"
    or "LINK" element per item with the attribute "path".
*/
struct InstallRecord
{
    juce::String target;
    juce::StringArray folders, files, links;

    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Replaces the file at once, making its folder when missing; answers the system's reason
        when that fails, else nothing. */
    juce::String save (const juce::File& file) const;
};
