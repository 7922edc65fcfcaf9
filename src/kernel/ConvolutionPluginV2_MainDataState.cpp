/*
 * Turns the impulse arrangement and the settings objects into one value tree and back, and loads
 * the impulse files a user picks. A restore rebuilds the items first, then the settings, and only
 * then looks for moved files, swaps the file to suit a changed input count and rereads the file's
 * attributes, since each step works on what the earlier ones left. The kernels are renewed last,
 * outside the arrangement lock. Where the arrangement lock and the item lock are both held, the
 * arrangement lock is taken first; keep that order in new code to avoid a deadlock.
 */
#include "kernel/ConvolutionPluginV2_MainData.h"

#include "impulse/ImpulseContainer.h"
#include "impulse/MemoryException.h"
#include "impulse/ToviImpulseFileReader.h"
#include "kernel/ChannelMixLayout.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <new>
#include <sys/stat.h>

namespace VantLib
{
namespace
{
// These strings are the node and property names inside saved states. Changing one makes the reader
// miss that part of the states saved before.
const juce::Identifier rootType{"ConvolutionPluginMainData"};
const juce::Identifier arrangementType{"AudioFileArrangement"};
const juce::Identifier itemType{"Item"};
const juce::Identifier locationType{"MultiPlatformFileLocation"};
const juce::Identifier memoryAccessIdentifierKey{"MemoryAccessIdentifier"};
const juce::Identifier trackNumberKey{"TrackNumber"};
const juce::Identifier savedOnWindowsKey{"SavedOnWindows"};
const juce::Identifier absolutePathKey{"AbsolutePath"};
const juce::Identifier relativePathKey{"RelativePath"};
const juce::Identifier referencePathTypeKey{"ReferencePathType"};

//==============================================================================
juce::ValueTree writeLocation (const MultiPlatformFileLocation& location)
{
    const auto fields = location.getFields();
    juce::ValueTree tree (locationType);
    // Written as false so that readLocation takes its other branch and considers the absolute path
    // as well as the relative one.
    tree.setProperty (savedOnWindowsKey, false, nullptr);
    tree.setProperty (absolutePathKey, fields.absolutePath, nullptr);
    tree.setProperty (relativePathKey, fields.relativePath, nullptr);

    // Without a library the property is left out; the reader then looks up an empty identifier and
    // normally ends at the first callback.
    if (fields.referenceCallback != nullptr)
        tree.setProperty (referencePathTypeKey, fields.referenceCallback->getLibraryId(), nullptr);

    return tree;
}

/** The library the stored path refers to; the first one (the user's impulse folder) when the
    stored identifier names none. */
FileAccessCallback* findReferenceCallback (const AudioFileArrangement::Callbacks& callbacks,
                                           const juce::String& libraryId)
{
    for (auto* callback : callbacks)
        if (callback->getLibraryId() == libraryId)
            return callback;

    return callbacks.getFirst();
}

/** A stored location, pointed at the file where it is found now. */
MultiPlatformFileLocation readLocation (const juce::ValueTree& tree,
                                        const AudioFileArrangement::Callbacks& callbacks)
{
    MultiPlatformFileLocation::Fields fields;

    // With no callbacks at all the stored paths are not read, and the location is built from
    // default fields.
    if (! callbacks.isEmpty())
    {
        fields.referenceCallback = findReferenceCallback (callbacks, tree[referencePathTypeKey].toString());

        // A project saved on Windows carries only its path relative to the library.
        if (tree.getProperty (savedOnWindowsKey, false))
        {
            // The absolute path is ignored here, and the separators are converted: "Halls\Big.wav"
            // becomes "Halls/Big.wav".
            fields.relativePath = tree[relativePathKey].toString().replaceCharacter ('\\', '/');
        }
        else
        {
            const auto absolutePath = tree[absolutePathKey].toString();

            // juce::File expects an absolute path, so an empty or relative string is filtered out
            // first and leaves the field empty.
            if (juce::File::isAbsolutePath (absolutePath))
                fields.absolutePath = juce::File (absolutePath).getFullPathName();

            fields.relativePath = tree[relativePathKey].toString();
        }
    }

    MultiPlatformFileLocation location (fields);
    juce::String errorText;
    const auto found = location.resolveFile (errorText);

    // The found path is adopted only when the lookup reported no error. Otherwise the location
    // keeps its stored paths, which relocateMissingFiles can still work from.
    if (found.isNotEmpty() && errorText.isEmpty())
        location.setAbsolutePath (found);

    return location;
}

//==============================================================================
/** A plain file, not a link, a folder or a device that could block a read. */
bool isRegularFile (const juce::File& file)
{
    struct stat info
    {
    };

    // lstat describes a link itself, whereas stat would follow it and report the target as a
    // regular file.
    return file != juce::File() && ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 &&
           S_ISREG (info.st_mode);
}

// The list is built on the first call and kept, because registering the formats on each lookup
// would be wasted work. Initialising a function's static is thread-safe. The semicolons let
// hasFileExtension test all the extensions in one call.
const juce::String& getImpulseFileExtensions()
{
    static const juce::String extensions = []
    {
        juce::StringArray list{".tovi3", ".tovi"};
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            list.addArray (formats.getKnownFormat (i)->getFileExtensions());

        return list.joinIntoString (";");
    }();

    return extensions;
}

/** A name without any folder part: the marker may only name a file beside the missing one. */
bool isPlainFileName (const juce::String& name)
{
    // "." and ".." contain no separator, so they need tests of their own. "Hall.wav" passes;
    // "../Hall.wav" and an empty marker do not.
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\") && name != "." && name != ".." &&
           ! juce::File::isAbsolutePath (name);
}

/** The file that a "_relocated" marker beside a missing file names, when it is an impulse file
    in the same folder; none otherwise. */
juce::File findRelocatedFile (const juce::File& missingFile)
{
    // For a missing "Hall.wav" the marker is "Hall.wav_relocated" in the same folder.
    const juce::File marker (missingFile.getFullPathName() + "_relocated");

    if (! isRegularFile (marker))
        return {};

    // Trimming keeps a line break at the end of the marker from becoming part of the file name.
    const auto name = marker.loadFileAsString().trim();

    if (! isPlainFileName (name))
        return {};

    // The target has to pass the same regular-file test as the marker and carry a known extension.
    // An empty File tells the caller that there is no replacement.
    const auto target = missingFile.getParentDirectory().getChildFile (name);
    return isRegularFile (target) && target.hasFileExtension (getImpulseFileExtensions()) ? target
                                                                                          : juce::File();
}

//==============================================================================
/** The inputs a layout uses: one more than its largest input index, 0 without connections. */
int countLayoutInputs (int code)
{
    // Routes from inputs 0 and 1 give max (0 + 1, 1 + 1) = 2; an empty layout leaves the count at
    // 0.
    int count = 0;

    for (const auto& route : createChannelLayout (code))
        count = std::max (count, route.input + 1);

    return count;
}

/** The layout for a user's load: from the processor's channels and the impulse's; 0 to keep
    the routing as it is. */
int chooseLayoutCode (int numInputs, int numOutputs, int numImpulseChannels)
{
    // One input and one output settle the layout whatever the impulse holds, so this comes before
    // the test that needs two outputs.
    if (numInputs == 1 && numOutputs == 1)
        return 1000;

    if (numInputs < 1 || numOutputs < 2)
        return 0;

    const bool monoInput = numInputs == 1;

    // At least two outputs are certain from here on. A four-channel impulse gives 2001 with one
    // input and 4000 with more; a three-channel one gives 0.
    switch (numImpulseChannels)
    {
        case 1:
            return monoInput ? 1000 : 2500;
        case 2:
            return monoInput ? 2000 : 3000;
        case 4:
            return monoInput ? 2001 : 4000;
        default:
            return 0;
    }
}

/** Counts a restore out by a message posted behind every change message it caused; without a
    message loop none of those comes either, and it counts out at once. */
void countOutBehindItsMessages (const std::shared_ptr<std::atomic<int>>& inFlight)
{
    // The lambda holds its own shared pointer, so the counter still exists if the model is gone
    // when the message runs. callAsync returns false when it could not post, and the count is then
    // lowered directly; exactly one of the two decrements happens.
    if (! juce::MessageManager::callAsync ([inFlight] { --*inFlight; }))
        --*inFlight;
}

// Children and properties go under one lock, so code that takes the lock does not see a
// half-cleared tree. The change message is sent even when the attributes were already empty.
void clearAttributes (Settings& attributes)
{
    const juce::ScopedLock sl (attributes.lock);
    attributes.tree.removeAllChildren (nullptr);
    attributes.tree.removeAllProperties (nullptr);
    attributes.sendChangeMessage();
}

/** Whether the arrangement is exactly one file in its channel order (item k is track k). */
bool isOneFileInChannelOrder (const AudioFileArrangement& arrangement)
{
    // Held for the whole walk so that items cannot be replaced between two getItem calls.
    const juce::ScopedLock sl (arrangement.getItemLock());
    const auto first = arrangement.getItem (0);

    if (first == nullptr)
        return false;

    // getItem returning null ends the loop. Tracks 0, 1 of one file pass; tracks 1, 0 fail at k =
    // 0, and a second file fails at its first item.
    for (int k = 0; const auto item = arrangement.getItem (k); ++k)
        if (item->trackNumber != k || item->location != first->location)
            return false;

    return true;
}
} // namespace

//==============================================================================
juce::ValueTree ConvolutionPluginV2_MainData::writeState()
{
    // Keeps the arrangement and the settings of one saved state together against code that changes
    // them under this lock, such as a restore or a layout switch.
    const juce::ScopedLock sl (arrangementLock);
    juce::ValueTree root (rootType);
    juce::ValueTree arrangementTree (arrangementType);

    {
        const juce::ScopedLock itemLock (arrangement.getItemLock());
        arrangementTree.setProperty (memoryAccessIdentifierKey, arrangement.getMemoryAccessIdentifier(),
                                     nullptr);

        // Items are appended in arrangement order, and restoreArrangement reads them back in that
        // order, so the position needs no property of its own.
        for (int i = 0; const auto item = arrangement.getItem (i); ++i)
        {
            juce::ValueTree itemTree (itemType);
            itemTree.appendChild (writeLocation (item->location), nullptr);
            itemTree.setProperty (trackNumberKey, item->trackNumber, nullptr);
            arrangementTree.appendChild (itemTree, nullptr);
        }
    }

    root.appendChild (arrangementTree, nullptr);

    // Each copy becomes a child of the root, and its node type is what restoreSettingsFromState
    // later finds it by.
    for (auto* settings : getStateSettings())
        root.appendChild (settings->getStateCopy(), nullptr);

    return root;
}

// The order of the steps matters: the relocation needs the restored items, the format adjustment
// compares against the restored layout code, and the attributes must come from whichever file the
// arrangement ends up with.
void ConvolutionPluginV2_MainData::readState (const juce::ValueTree& state, bool adjustFormat,
                                              int savedInputs, int savedOutputs, int currentInputs,
                                              int currentOutputs)
{
    juce::ignoreUnused (savedOutputs, currentOutputs);

    // Counted before the first change. The guard stands outside the locked block, so it counts out
    // after the kernels are renewed too, and also when an exception leaves the method.
    ++*restoresInFlight;
    const juce::ScopeGuard countOut{[this] { countOutBehindItsMessages (restoresInFlight); }};

    {
        const juce::ScopedLock sl (arrangementLock);

        restoreArrangement (state.getChildWithName (arrangementType));

        for (auto* settings : getStateSettings())
            restoreSettingsFromState (*settings, state);

        if (const auto report = relocateMissingFiles(); report.isNotEmpty())
            processor.addMessage (report);

        // Tries layout 4000 to 2000 and, only if that changed nothing, 2000 to 4000. The message
        // about a swapped file is added only while an editor is open.
        if (adjustFormat)
        {
            const bool report = processor.getEditorCount() > 0;

            if (! adjustImpulseFormat (savedInputs, currentInputs, 4000, 2000, report))
                adjustImpulseFormat (savedInputs, currentInputs, 2000, 4000, report);
        }

        // The attributes are reread only when the arrangement rests on a single file that exists.
        // With several files, or a missing one, those restored from the state stay.
        if (const auto paths = arrangement.getDistinctFilePaths(); paths.size() == 1 &&
                                                                   juce::File::isAbsolutePath (paths[0]) &&
                                                                   juce::File (paths[0]).existsAsFile())
            loadImpulseFileAttributes (paths[0], impulseFileAttributes);
    }

    // Without the lock: dropping the old kernels waits for their builds, which take it.
    if (processor.isPrepared())
        installNewKernel();
    else
        transitionProcessor->flushIncomingKernels();
}

// Lists the same objects that writeState stores, so listening to all of them covers the saved
// state. The pointers refer to members of the model; the caller must not delete them or use them
// after the model is gone.
juce::Array<juce::ChangeBroadcaster*> ConvolutionPluginV2_MainData::getStateBroadcasters()
{
    juce::Array<juce::ChangeBroadcaster*> broadcasters{&arrangement};

    for (auto* settings : getStateSettings())
        broadcasters.add (settings);

    return broadcasters;
}

// Calls the function with both state locks held, or returns false without calling it when another
// thread has either. It does not wait for a lock, so a caller must be ready to try again or go
// without.
bool ConvolutionPluginV2_MainData::callWithStateLocksIfFree (const std::function<void()>& write)
{
    const juce::ScopedTryLock sl (arrangementLock);

    if (! sl.isLocked())
        return false;

    // If this one is taken, returning also releases the arrangement lock through its scoped
    // holder.
    const juce::ScopedTryLock itemLock (arrangement.getItemLock());

    if (! itemLock.isLocked())
        return false;

    write();
    return true;
}

// The one list behind saving, restoring and the change broadcasters. A settings object added here
// joins all three; the array size in the return type must grow with it.
std::array<Settings*, 6> ConvolutionPluginV2_MainData::getStateSettings()
{
    return {&parameters,        &impulseFileAttributes, &browserSettings,
            &thumbnailSettings, &impulseZoom,           &earlyReflectionsZoom};
}

// Collects the items first and hands them over in a single call. A state without an arrangement
// node yields no items and an empty identifier, so the arrangement is restored from an empty list.
void ConvolutionPluginV2_MainData::restoreArrangement (const juce::ValueTree& arrangementTree)
{
    const auto& callbacks = arrangement.getCallbacks();
    std::vector<AudioFileArrangement::Item> items;

    for (const auto& itemTree : arrangementTree)
    {
        // A loaded impulse never has more items; a state with more is damaged.
        if ((int) items.size() >= AudioFileArrangement::maxItemsFromFiles)
            break;

        // An item stored without a track number gets track 0, and one without a location node gets
        // empty paths.
        items.emplace_back (readLocation (itemTree.getChildWithName (locationType), callbacks),
                            (int) itemTree.getProperty (trackNumberKey, 0));
    }

    arrangement.restore (arrangementTree[memoryAccessIdentifierKey].toString(), items);
}

// Returns one line of text for each file replaced, and an empty string when nothing was. If
// "/lib/A.wav" is missing and "/lib/A.wav_relocated" contains "B.wav", the location is pointed at
// "/lib/B.wav", provided that file passes the checks.
juce::String ConvolutionPluginV2_MainData::relocateMissingFiles()
{
    const juce::ScopedLock sl (arrangement.getItemLock());
    juce::String report;

    for (const auto& location : arrangement.getFileLocations (true))
    {
        juce::String errorText;

        // A location that still resolves is left alone, even if a marker lies beside it.
        if (location.resolveFile (errorText).isNotEmpty())
            continue;

        const auto candidate = location.getRelativeCandidate();

        if (! juce::File::isAbsolutePath (candidate))
            continue;

        const auto target = findRelocatedFile (juce::File (candidate));

        if (target == juce::File())
            continue;

        arrangement.replaceLocation (location, target.getFullPathName());
        report << "Replaced " << candidate << " with " << target.getFullPathName() << "\n";
    }

    return report;
}

// The object's own node type selects its part of the state. If the state has no such child,
// replaceState receives an invalid tree.
void ConvolutionPluginV2_MainData::restoreSettingsFromState (Settings& settings, const juce::ValueTree& state)
{
    juce::Identifier type;

    {
        // Held only to read the type; it is released again before replaceState runs.
        const juce::ScopedLock sl (settings.lock);
        type = settings.tree.getType();
    }

    settings.replaceState (state.getChildWithName (type));
}

//==============================================================================
bool ConvolutionPluginV2_MainData::adjustImpulseFormat (int savedInputs, int currentInputs, int fromCode,
                                                        int toCode, bool report)
{
    const juce::ScopedLock sl (arrangementLock);

    // Both counts must match exactly: the saved one the inputs of the old layout, the current one
    // those of the new layout. Any other change of inputs leaves file and layout as restored.
    if (savedInputs != countLayoutInputs (fromCode) || currentInputs != countLayoutInputs (toCode))
        return false;

    return switchToLayoutFile (fromCode, toCode, report);
}

// The endings a file name may have for a layout, in order of preference. switchToLayoutFile uses
// the list of the old layout to strip the name and that of the new layout to extend it. An unknown
// code gives an empty list, with which no sibling is found.
juce::StringArray ConvolutionPluginV2_MainData::getLayoutFileWords (int code)
{
    switch (code)
    {
        case 1000:
        case 2500:
            return {"mono", "stereo", "true stereo"};
        case 2000:
        case 3000:
            return {"stereo", "true stereo", "mono"};
        case 2001:
        case 3001:
        case 4000:
            return {"true stereo", "stereo", "mono"};
        default:
            return {};
    }
}

// Changes the file and the layout together, or returns false with both untouched: every refusal
// comes before setFiles.
bool ConvolutionPluginV2_MainData::switchToLayoutFile (int fromCode, int toCode, bool report)
{
    const juce::ScopedLock sl (arrangementLock);

    // A hand-made arrangement, with several files or reordered tracks, is not replaced, because
    // setFiles would discard that order.
    if (parameters.getChannelLayoutCode() != fromCode || ! isOneFileInChannelOrder (arrangement))
        return false;

    const auto locations = arrangement.getFileLocations (true);

    if (locations.size() != 1)
        return false;

    juce::String ignored;
    const auto currentPath = locations.front().resolveFile (ignored);
    // An unresolved path becomes an empty File, which makes the loop below skip every word.
    const auto current = juce::File::isAbsolutePath (currentPath) ? juce::File (currentPath) : juce::File();
    const auto name = current.getFileNameWithoutExtension();
    const auto newWords = getLayoutFileWords (toCode);
    juce::File sibling;

    for (const auto& oldWord : getLayoutFileWords (fromCode))
    {
        if (current == juce::File() || newWords.isEmpty() || ! name.endsWithIgnoreCase (oldWord))
            continue;

        // From 4000 to 2000, "Hall true stereo.wav" loses "true stereo", leaving "Hall ". The
        // first candidate is then "Hall stereo.wav", the next "Hall true stereo.wav", and the
        // first that exists wins.
        const auto stem = name.dropLastCharacters (oldWord.length());

        for (const auto& newWord : newWords)
        {
            const auto candidate = current.getSiblingFile (stem + newWord + current.getFileExtension());

            if (candidate.existsAsFile())
            {
                sibling = candidate;
                break;
            }
        }

        if (sibling != juce::File())
            break;
    }

    // The lists of two layouts share words, so the search can land on the current file itself.
    // That counts as no replacement.
    if (sibling == juce::File() || sibling.getFullPathName().equalsIgnoreCase (current.getFullPathName()))
        return false;

    juce::String errorText;
    arrangement.setFiles ({sibling.getFullPathName()}, true, &errorText);

    // The locations were copied before setFiles, so the first one still names the old file here.
    if (report)
        processor.addMessage ("Replaced " + locations.front().getFileName() + " with " +
                              sibling.getFileName() + " " + errorText);

    parameters.setChannelLayout (toCode);
    return true;
}

// With keepFile set and a stored layout other than 0, this first tries to swap the file for one
// named after the new layout. That switch sets the layout itself, hence the early return;
// otherwise only the layout changes and the file stays.
void ConvolutionPluginV2_MainData::setChannelLayout (int code, bool keepFile, bool report)
{
    const juce::ScopedLock sl (arrangementLock);
    const int storedCode = parameters.getChannelLayoutCode();

    if (storedCode != 0 && keepFile && switchToLayoutFile (storedCode, code, report))
        return;

    parameters.setChannelLayout (code);
}

// Names the two places in the saved tree that a layout change can touch: the arrangement, because
// the file may be swapped, and the layout property of the parameters.
VantAudioProcessor::StateParts ConvolutionPluginV2_MainData::getChannelLayoutStateParts()
{
    using Part = VantAudioProcessor::StatePart;
    return {Part{rootType, arrangementType},
            Part{rootType, Parameters::type, Parameters::getInterconnectionLayoutKey()}};
}

//==============================================================================
void ConvolutionPluginV2_MainData::loadImpulseFiles (const juce::StringArray& files)
{
    juce::String errorText;
    // Must come before the layout is chosen, which depends on the channel count of the new
    // arrangement.
    arrangement.setFiles (files, true, &errorText);

    const int code = chooseLayoutCode (processor.getTotalNumInputChannels(),
                                       processor.getTotalNumOutputChannels(), arrangement.getNumChannels());

    if (code != 0 && parameters.setChannelLayout (code) && switches.layoutReport.load())
        processor.addMessage (getChannelLayoutName (code));

    // With several files only the first one supplies the attributes; without files those of the
    // previous impulse are removed.
    if (files.isEmpty())
        clearAttributes (impulseFileAttributes);
    else
        loadImpulseFileAttributes (files[0], impulseFileAttributes);

    // Read after the attributes are renewed, so that the flag belongs to the new file. A file that
    // sets no flag, or an empty selection, gives mode 2.
    parameters.setDirectImpulseMode (impulseFileAttributes.getBoolProperty ("TALO", false) ? 1 : 2);

    if (errorText.isNotEmpty())
        processor.addErrorMessage (errorText);
}

// Clears first, so each early return leaves no attributes of the previous file behind. File types
// other than the two handled below end up with none.
void ConvolutionPluginV2_MainData::loadImpulseFileAttributes (const juce::String& path, Settings& attributes)
{
    clearAttributes (attributes);

    if (! juce::File::isAbsolutePath (path))
        return;

    const juce::File file (path);

    // The extension is compared up to the end of the name, so a ".tovi3" file does not match here
    // and reaches the second branch.
    if (file.hasFileExtension (".tovi"))
    {
        ToviImpulseFileReader reader;

        // A file too large for its memory budget, or for the memory left, has no attributes.
        try
        {
            if (! reader.load (path))
                return;
        }
        catch (const MemoryException&)
        {
            return;
        }
        catch (const std::bad_alloc&)
        {
            return;
        }

        juce::String description;

        {
            // The header belongs to the reader, so the text is taken out of it while the reader's
            // lock is held.
            const juce::ScopedLock sl (reader.getLock());

            if (const auto* header = reader.getHeader())
                description = header->getStringAttribute ("description");
        }

        attributes.setBoolProperty ("TALO", reader.getBoolAttribute ("TALO", false));
        attributes.setString ("Description", description);
    }
    else if (file.hasFileExtension (".tovi3"))
    {
        juce::String ignored;

        try
        {
            // The container reader fills the attributes itself. If memory runs out, the load goes
            // on with whatever was stored up to then.
            readImpulseContainerFile (file, ignored, false, false, &attributes);
        }
        catch (const std::bad_alloc&)
        {
        }
    }
}

} // namespace VantLib
