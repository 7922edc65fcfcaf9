#pragma once

#include "shared/NestedTimer.h"

#include <juce_data_structures/juce_data_structures.h>

namespace VantLib
{

/** A juce::PropertiesFile that never loses what the user had on disk.

    It reads, holds and announces keys exactly as juce::PropertiesFile does (same options, same XML
    form: root "PROPERTIES", one "VALUE" per key), but writes differently:
    - the whole file goes to disk through Platform::replaceFileAtomically, so a full disk or a
      crash in the middle of a save leaves the previous file, never a truncated one;
    - a file that existed with content but could not be read (damaged, or unreadable) starts
      empty as JUCE's does, and before the first save replaces it, it is moved aside beside
      itself with ".damaged" appended; when that move fails nothing is written.

    The options are kept here; the JUCE base is told never to save, so neither its timer nor its
    destructor can write. Call save() and saveIfNeeded() on this type (through a
    juce::PropertiesFile pointer they do nothing and the timer saves instead). Only the XML
    storage format is written.
*/
class SafePropertiesFile : public juce::PropertiesFile
{
public:
    SafePropertiesFile (const juce::File& file, const Options& options);
    ~SafePropertiesFile() override;

    /** Writes every key now; false when saving is switched off or the file cannot be written
        (the keys stay in memory and are flagged for the next try). */
    bool save();

    /** Writes when something changed since the last save. */
    bool saveIfNeeded();

    /** True when the file existed at opening but could not be read, so it started empty. */
    bool wasUnreadable() const noexcept { return openedUnreadable; }

    /** Where the unreadable file was moved before it was first replaced; empty until then. */
    juce::File getSetAsideFile() const;

protected:
    void propertyChanged() override;

private:
    bool setAsideUnreadableFile();
    juce::String createXmlText();

    const Options options;
    const bool openedUnreadable;
    bool setAsidePending;
    juce::File setAsideFile;
    NestedTimer saveTimer;

    JUCE_DECLARE_NON_COPYABLE (SafePropertiesFile)
};

} // namespace VantLib
