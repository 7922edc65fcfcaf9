/*
 * Keeps settings in a juce::PropertiesFile but does the writing itself. A change flags the file
 * and, depending on the options, starts a timer, saves at once or waits for an explicit call.
 * These routes meet in save(), which moves an unreadable original aside, builds the XML and
 * replaces the file in one step, under the lock that also guards the keys.
 */
#include "shared/SafePropertiesFile.h"

#include "platform/AtomicFile.h"

namespace VantLib
{
namespace
{
// The base holds and reads the keys; it must never write or run a save timer of its own.
juce::PropertiesFile::Options withoutSaving (juce::PropertiesFile::Options options)
{
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    return options;
}
} // namespace

// An existing file of zero bytes does not count as unreadable, as it holds nothing to preserve.
// setAsidePending copies openedUnreadable, so it must stay declared after it.
SafePropertiesFile::SafePropertiesFile (const juce::File& f, const Options& o)
    : juce::PropertiesFile (f, withoutSaving (o))
    , options (o)
    , openedUnreadable (! isValidFile() && getFile().existsAsFile() && getFile().getSize() > 0)
    , setAsidePending (openedUnreadable)
{
    jassert (options.storageFormat == storeAsXML);
    saveTimer.callback = [this] { saveIfNeeded(); };
}

SafePropertiesFile::~SafePropertiesFile()
{
    // The last save has to happen here, while this class's members still exist; the base
    // destructor has saving switched off.
    saveTimer.stopTimer();
    saveIfNeeded();
}

juce::File SafePropertiesFile::getSetAsideFile() const
{
    const juce::ScopedLock sl (getLock());
    return setAsideFile;
}

void SafePropertiesFile::propertyChanged()
{
    juce::PropertiesFile::propertyChanged(); // change message and the needs-saving flag

    // At 100 ms, changes at 0 and 60 give one save no sooner than 160. A negative delay leaves
    // saving to explicit calls and the destructor.
    if (options.millisecondsBeforeSaving > 0)
        saveTimer.startTimer (options.millisecondsBeforeSaving);
    else if (options.millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

bool SafePropertiesFile::saveIfNeeded()
{
    const juce::ScopedLock sl (getLock());
    return ! needsToBeSaved() || save();
}

bool SafePropertiesFile::save()
{
    const juce::ScopedLock sl (getLock());
    // The timer repeats until stopped, and this save covers the change it was waiting for. If the
    // save fails, the next change, explicit call or destruction tries again.
    saveTimer.stopTimer();

    const auto& destination = getFile();

    if (options.doNotSave || destination == juce::File() || destination.isDirectory() ||
        ! destination.getParentDirectory().createDirectory())
        return false;

    if (! setAsideUnreadableFile())
        return false;

    const auto text = createXmlText();
    const std::unique_ptr<juce::InterProcessLock::ScopedLockType> processLock (
        options.processLock != nullptr ? new juce::InterProcessLock::ScopedLockType (*options.processLock)
                                       : nullptr);

    if (processLock != nullptr && ! processLock->isLocked())
        return false;

    if (Platform::replaceFileAtomically (destination, text.toRawUTF8(), text.getNumBytesAsUTF8()).failed())
        return false;

    // Cleared only after the replacement succeeded, so the early returns above leave unsaved
    // changes flagged.
    setNeedsToBeSaved (false);
    return true;
}

bool SafePropertiesFile::setAsideUnreadableFile()
{
    if (! setAsidePending)
        return true;

    if (getFile().exists())
    {
        // An earlier ".damaged" file is kept: the new one then gets a number in its name.
        const auto target =
            getFile().getSiblingFile (getFile().getFileName() + ".damaged").getNonexistentSibling (false);

        if (! getFile().moveFileTo (target))
            return false;

        setAsideFile = target;
    }

    setAsidePending = false;
    return true;
}

// The document juce::PropertiesFile writes: a value that is itself XML is stored as the element's
// child, any other value as the "val" attribute.
juce::String SafePropertiesFile::createXmlText()
{
    juce::XmlElement document ("PROPERTIES");
    const auto& values = getAllProperties();

    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = document.createNewChildElement ("VALUE");
        element->setAttribute ("name", values.getAllKeys()[i]);

        const auto& value = values.getAllValues()[i];

        // A value such as "<A/>" parses and becomes a child, which the element then owns; "abc"
        // does not and goes into the attribute.
        if (auto child = juce::parseXML (value))
            element->addChildElement (child.release());
        else
            element->setAttribute ("val", value);
    }

    return document.toString();
}

} // namespace VantLib
