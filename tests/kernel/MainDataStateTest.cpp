/*
 * Checks how the plugin's main data saves its state, restores it on the same or another kind of
 * track, and loads impulse files. States are built by hand or saved by one processor and then read
 * into another, after which the tests look at file paths, layout codes, attributes and messages.
 * The files must be on disk before a state is read, because moved files and siblings for another
 * channel layout are looked up during that call. The closing tests cover a processor that is
 * already prepared, and when a restore counts as an edit of the preset.
 */
#include "kernel/ChannelMixLayout.h"
#include "kernel/ConvolutionPluginV2_MainData.h"

#include "impulse/ImpulseContainer.h"
#include "impulse/ToviFixtureWriter.h"
#include "kernel/ConvolutionTestProcessor.h"
#include "support/HostSave.h"
#include "support/MessageLoop.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using tovi::test::ConvolutionTestProcessor;
using VantLib::AudioFileArrangement;

namespace
{
// A mono input with a stereo output. The layout tests set it against the default processor, which
// has a stereo input.
const auto monoToStereo =
    ConvolutionTestProcessor::buses (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo());

/** A ".tovi3" impulse with the given channels (a click on each) and attributes. */
void writeToviThree (const juce::File& file, int numChannels, bool partnerLibrary = false,
                     const juce::String& description = {})
{
    VantLib::AudioSampleBufferVant impulse (numChannels, 64, 48000.0);
    // A new JUCE buffer is not guaranteed to be zeroed, so it is cleared before the clicks go in.
    impulse.samples.clear();

    // The click of channel c sits at sample c, so the channels can be told apart. With 64 samples
    // this holds for up to 64 channels.
    for (int c = 0; c < numChannels; ++c)
        impulse.samples.setSample (c, c, 1.0f);

    VantLib::Settings attributes ("ImpulseFileAttributes");

    // The attributes are written only when asked for, so a file made with the defaults has neither
    // of them.
    if (partnerLibrary)
        attributes.setBoolProperty ("TALO", true);

    if (description.isNotEmpty())
        attributes.setString ("Description", description);

    // The folder has to exist before the container is written; callers rely on this for paths in
    // sub-folders.
    file.getParentDirectory().createDirectory();
    juce::String errorText;
    VantLib::writeImpulseContainer (file, impulse, attributes, {}, errorText);
    // A failure here leaves only this helper, and the calling test goes on without a usable file.
    ASSERT_TRUE (errorText.isEmpty()) << errorText;
}

struct StoredLocation
{
    juce::String absolutePath, relativePath, libraryId;
    bool savedOnWindows = false;
};

/** A state as another machine would have saved it: one item per location, tracks from 0. */
juce::ValueTree stateWithItems (const std::vector<StoredLocation>& locations)
{
    juce::ValueTree arrangement ("AudioFileArrangement");
    // The other parts of a full state are left out, so reading this tree also resets the
    // parameters to their defaults.
    arrangement.setProperty ("MemoryAccessIdentifier", "", nullptr);

    for (size_t i = 0; i < locations.size(); ++i)
    {
        juce::ValueTree location ("MultiPlatformFileLocation");
        location.setProperty ("SavedOnWindows", locations[i].savedOnWindows, nullptr);
        location.setProperty ("AbsolutePath", locations[i].absolutePath, nullptr);
        location.setProperty ("RelativePath", locations[i].relativePath, nullptr);

        // An empty library id leaves the property out altogether instead of storing an empty text.
        if (locations[i].libraryId.isNotEmpty())
            location.setProperty ("ReferencePathType", locations[i].libraryId, nullptr);

        juce::ValueTree item ("Item");
        item.appendChild (location, nullptr);
        item.setProperty ("TrackNumber", (int) i, nullptr);
        arrangement.appendChild (item, nullptr);
    }

    juce::ValueTree state ("ConvolutionPluginMainData");
    state.appendChild (arrangement, nullptr);
    return state;
}

VantLib::MultiPlatformFileLocation::Fields fieldsOfItem (VantLib::ConvolutionPluginV2_MainData& mainData,
                                                         int index)
{
    const auto item = mainData.getArrangement().getItem (index);
    // An index without an item gives empty fields, so a test fails on its comparison and does not
    // crash.
    return item != nullptr ? item->location.getFields() : VantLib::MultiPlatformFileLocation::Fields();
}

void readState (ConvolutionTestProcessor& processor, const juce::ValueTree& state, bool adjust = false,
                int savedInputs = -1)
{
    // The channel counts of the track come from the processor itself, so a test chooses them
    // through the buses it is made with. savedInputs stands for the inputs of the track on which
    // the state was saved.
    processor.mainData.readState (state, adjust, savedInputs, -1, processor.getTotalNumInputChannels(),
                                  processor.getTotalNumOutputChannels());
}
} // namespace

TEST (MainDataState, writeThenReadGivesTheSameItemsHashAndSettings)
{
    ConvolutionTestProcessor saved;
    const auto file = saved.userFile ("Halls/Hall.wav");
    // Two channels in one file make two items in the arrangement, which is why the child at index
    // 1 is examined below.
    ASSERT_TRUE (
        tovi::test::writeFloatWave (file, 2, 100, 48000.0, [] (int, int i) { return i == 0 ? 1.0f : 0.0f; }));
    saved.mainData.loadImpulseFiles ({file.getFullPathName()});

    auto& parameters = saved.mainData.getParameters();
    parameters.setDouble ("Pitch", 3.0);
    VantLib::Envelope pan (parameters.getPanEnvelope());
    pan.addPoint (false, false, 0.25, 0.75);
    parameters.setPanEnvelope (pan.toValueTree());
    saved.mainData.getImpulseZoom().setDouble ("Start", 0.125);

    const auto state = saved.mainData.writeState();

    ASSERT_EQ (state.getType().toString(), "ConvolutionPluginMainData");
    const auto itemLocation = state.getChildWithName ("AudioFileArrangement")
                                  .getChild (1)
                                  .getChildWithName ("MultiPlatformFileLocation");
    // This holds on systems other than Windows, as do the forward slashes in the relative path.
    EXPECT_FALSE ((bool) itemLocation["SavedOnWindows"]);
    EXPECT_EQ (itemLocation["AbsolutePath"].toString(), file.getFullPathName());
    EXPECT_EQ (itemLocation["RelativePath"].toString(), "Halls/Hall.wav");
    EXPECT_EQ (itemLocation["ReferencePathType"].toString(), "UserImpulses");
    EXPECT_EQ ((int) state.getChildWithName ("AudioFileArrangement").getChild (1)["TrackNumber"], 1);

    const char* settingsOrder[] = {
        "AudioFileArrangement",   "Parameters",     "ImpulseFileAttributes",       "IRFileBrowserSettings",
        "AudioThumbnailSettings", "IRZoomSettings", "EarlyReflectionsZoomSettings"};
    // The number and the order of the parts are both fixed here, so adding or moving one in
    // writeState() has to be followed in this list.
    ASSERT_EQ (state.getNumChildren(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (state.getChild (i).getType().toString(), settingsOrder[i]);

    // Read into a model whose own state differs in every part.
    ConvolutionTestProcessor restored;
    restored.mainData.getParameters().setDouble ("Pitch", -5.0);
    restored.mainData.getThumbnailSettings().setLogarithmic (false);
    // The pitch of -5.0 and the changed thumbnail setting must both give way to the saved values;
    // the comparison of the trees at the end would show anything left over.
    readState (restored, state);

    auto& a = saved.mainData.getArrangement();
    auto& b = restored.mainData.getArrangement();
    EXPECT_EQ (b.getHashCode(), a.getHashCode());
    ASSERT_EQ (b.getNumChannels(), 2);

    // Items are compared by the identity of their location, one per channel, and must come back in
    // track order.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (b.getItem (i)->trackNumber, i);
        EXPECT_EQ (b.getItem (i)->location.getIdentityString(), a.getItem (i)->location.getIdentityString());
    }

    const auto again = restored.mainData.writeState();

    // Starts at 1 because the arrangement at index 0 was already compared through its hash and its
    // items. isEquivalentTo goes through properties and children, not just the type.
    for (int i = 1; i < 7; ++i)
        EXPECT_TRUE (again.getChild (i).isEquivalentTo (state.getChild (i))) << settingsOrder[i];
}

TEST (MainDataState, storedLocationsFindTheirFilesAgain)
{
    // Each stored location has an absolute path that does not lead to the file, so only the
    // library and the relative path can find it.
    struct LocationCase
    {
        const char* name;
        StoredLocation stored;
        const char* fileInFolder; // where the file lies now, inside the test's folder
        const char* libraryId;    // the library the location refers to after the load
    };

    // In the first case "Halls\\Big Hall.wav" has to be turned into Halls/Big Hall.wav and then
    // looked up in the user library, which gives User/Halls/Big Hall.wav.
    const std::vector<LocationCase> cases{
        {"saved on Windows: the relative path with backslashes",
         {"C:\\Users\\x\\Halls\\Big Hall.wav", "Halls\\Big Hall.wav", "UserImpulses", true},
         "User/Halls/Big Hall.wav",
         "UserImpulses"},
        {"an unknown library falls back to the first",
         {"/nowhere/Hall.wav", "Hall.wav", "SomeOtherLibrary"},
         "User/Hall.wav",
         "UserImpulses"},
        {"a content library installed elsewhere",
         {"/old/place/Library.Tovi3/Halls/Church.wav", "Halls/Church.wav", "Tovi3ContentLibrary"},
         "Library.Tovi3/Halls/Church.wav",
         "Tovi3ContentLibrary"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConvolutionTestProcessor processor;
        const auto file = processor.folder.getChildFile (c.fileInFolder);
        ASSERT_TRUE (tovi::test::writeFloatWave (file, 1, 10, 48000.0, [] (int, int) { return 0.1f; }));

        readState (processor, stateWithItems ({c.stored}));

        const auto fields = fieldsOfItem (processor.mainData, 0);
        // The absolute path is replaced by the place where the file was found, so the next save
        // stores a path that is valid on this machine.
        EXPECT_EQ (fields.absolutePath, file.getFullPathName());
        ASSERT_NE (fields.referenceCallback, nullptr);
        EXPECT_EQ (fields.referenceCallback->getLibraryId(), c.libraryId);
        EXPECT_FALSE (fields.relativePath.containsChar ('\\'));
    }
}

// The impulse and the pitch are set first, so the test shows that missing parts reset old values
// and do not leave them standing.
TEST (MainDataState, aTreeWithMissingPartsReadsAsDefaults)
{
    ConvolutionTestProcessor processor;
    auto& mainData = processor.mainData;
    const auto file = processor.userFile ("Hall.wav");
    ASSERT_TRUE (tovi::test::writeFloatWave (file, 1, 10, 48000.0, [] (int, int) { return 0.1f; }));
    mainData.loadImpulseFiles ({file.getFullPathName()});
    mainData.getParameters().setDouble ("Pitch", 3.0);

    juce::ValueTree state ("ConvolutionPluginMainData");
    juce::ValueTree arrangement ("AudioFileArrangement");
    // An item with no location and no track number still counts as one channel, with track 0 and
    // an empty path.
    arrangement.appendChild (juce::ValueTree ("Item"), nullptr);
    state.appendChild (arrangement, nullptr);
    readState (processor, state);

    ASSERT_EQ (mainData.getArrangement().getNumChannels(), 1);
    EXPECT_EQ (mainData.getArrangement().getItem (0)->trackNumber, 0);
    EXPECT_TRUE (fieldsOfItem (mainData, 0).absolutePath.isEmpty());
    // The property is gone, not set to a default value, so later reads fall back to the default
    // that each caller passes.
    EXPECT_FALSE (mainData.getParameters().tree.hasProperty ("Pitch"));
    EXPECT_EQ (mainData.getParameters().getChannelLayoutCode(), 0);

    // An invalid tree is accepted as well and empties the arrangement.
    readState (processor, juce::ValueTree());
    EXPECT_EQ (mainData.getArrangement().getNumChannels(), 0);
    EXPECT_TRUE (mainData.getArrangement().getMemoryAccessIdentifier().isEmpty());
}

TEST (MainDataState, moreItemsThanAnImpulseCanHaveAreCapped)
{
    ConvolutionTestProcessor processor;
    // The file need not exist: the items are counted whether or not their location can be found.
    std::vector<StoredLocation> locations (300, {"/nowhere/Hall.wav", "Hall.wav", "UserImpulses"});
    readState (processor, stateWithItems (locations));

    EXPECT_EQ (processor.mainData.getArrangement().getNumChannels(), AudioFileArrangement::maxItemsFromFiles);
}

TEST (MainDataState, aRelocationMarkerPointsEveryItemOfTheMissingFileAtTheNewOne)
{
    ConvolutionTestProcessor processor;
    const auto missing = processor.userFile ("Halls/Hall.tovi3");
    const auto moved = processor.userFile ("Halls/Hall new.tovi3");
    writeToviThree (moved, 2);
    // The marker is named after the missing file with "_relocated" added and lies beside it. Its
    // text is the new file name; the spaces and the line break around it must be trimmed.
    ASSERT_TRUE (
        juce::File (missing.getFullPathName() + "_relocated").replaceWithText ("  Hall new.tovi3\n"));

    // Both items name the same missing file, as the two channels of one impulse do.
    readState (processor, stateWithItems ({{missing.getFullPathName(), "Halls/Hall.tovi3", "UserImpulses"},
                                           {missing.getFullPathName(), "Halls/Hall.tovi3", "UserImpulses"}}));

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (fieldsOfItem (processor.mainData, i).absolutePath, moved.getFullPathName());
        EXPECT_EQ (processor.mainData.getArrangement().getItem (i)->trackNumber, i);
    }

    // Two items were changed, but the replacement is reported once for the file.
    const auto lines = processor.getMessages().getLines();
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (lines[0], "Replaced " + missing.getFullPathName() + " with " + moved.getFullPathName() + "\n");
}

TEST (MainDataState, aMarkerThatIsNotAPlainImpulseFileNameBesideTheMissingFileIsIgnored)
{
    struct MarkerCase
    {
        const char* name;
        std::function<juce::String (const juce::File& folder)> content;
    };

    // For the parent step, the absolute path, the sub-folder and the link, a real impulse file
    // exists at the target. They are refused for the form of the name or for being a link, not
    // because nothing is there.
    const std::vector<MarkerCase> cases{
        {"a parent folder step", [] (const juce::File&) { return "../Elsewhere.tovi3"; }},
        {"an absolute path",
         [] (const juce::File& f) { return f.getChildFile ("Elsewhere.tovi3").getFullPathName(); }},
        {"a sub-folder", [] (const juce::File&) { return "Sub/Hall new.tovi3"; }},
        {"a link", [] (const juce::File&) { return "Link.tovi3"; }},
        {"not an impulse file", [] (const juce::File&) { return "Notes.txt"; }},
        {"a folder", [] (const juce::File&) { return "Folder.tovi3"; }},
        {"a file that is not there", [] (const juce::File&) { return "Gone.tovi3"; }},
        {"nothing", [] (const juce::File&) { return ""; }},
        {"the parent folder", [] (const juce::File&) { return ".."; }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConvolutionTestProcessor processor;
        const auto halls = processor.userFile ("Halls");
        const auto missing = halls.getChildFile ("Hall.tovi3");
        writeToviThree (processor.userFile ("Elsewhere.tovi3"), 1);
        // Writing this file also creates the Halls folder, which the files placed there next need.
        writeToviThree (halls.getChildFile ("Sub/Hall new.tovi3"), 1);
        ASSERT_TRUE (halls.getChildFile ("Notes.txt").replaceWithText ("x"));
        // A folder with the extension of an impulse file: the extension alone must not be enough.
        ASSERT_TRUE (halls.getChildFile ("Folder.tovi3").createDirectory());
        ASSERT_TRUE (processor.userFile ("Elsewhere.tovi3")
                         .createSymbolicLink (halls.getChildFile ("Link.tovi3"), true));
        ASSERT_TRUE (juce::File (missing.getFullPathName() + "_relocated")
                         .replaceWithText (c.content (processor.userFile ({}))));

        readState (processor,
                   stateWithItems ({{missing.getFullPathName(), "Halls/Hall.tovi3", "UserImpulses"}}));

        // With the marker ignored, the item keeps the path of the missing file, and no replacement
        // is reported.
        EXPECT_EQ (fieldsOfItem (processor.mainData, 0).absolutePath, missing.getFullPathName());
        EXPECT_TRUE (processor.getMessages().getLines().isEmpty());
    }
}

//==============================================================================
namespace
{
/** A state saved on a stereo track with the file loaded there. */
juce::ValueTree saveOnStereoTrack (const juce::StringArray& files)
{
    // The default processor has a stereo input and output, so a file with four channels is saved
    // with layout code 4000 and one with two channels with 3000.
    ConvolutionTestProcessor stereo;
    stereo.mainData.loadImpulseFiles (files);
    return stereo.mainData.writeState();
}

juce::String fileNameInUse (ConvolutionTestProcessor& processor)
{
    // Looks at the first item only, which is enough where all channels come from one file.
    return juce::File (fieldsOfItem (processor.mainData, 0).absolutePath).getFileName();
}
} // namespace

TEST (MainDataLayoutFiles, aTrueStereoStateOnAMonoTrackSwitchesToItsStereoSibling)
{
    ConvolutionTestProcessor mono (monoToStereo);
    const auto trueStereo = mono.userFile ("Room true stereo.tovi3");
    writeToviThree (trueStereo, 4);
    writeToviThree (mono.userFile ("Room stereo.tovi3"), 2);

    const auto state = saveOnStereoTrack ({trueStereo.getFullPathName()});
    // Four items before the switch and two after it show that the arrangement was rebuilt from the
    // sibling, not merely renamed.
    ASSERT_EQ (state.getChildWithName ("AudioFileArrangement").getNumChildren(), 4);

    // Saved with two inputs and read on a track with one. The true stereo file gives way to the
    // stereo one, and the code becomes the 2000 of two impulse channels from mono to stereo.
    readState (mono, state, true, 2);

    EXPECT_EQ (fileNameInUse (mono), "Room stereo.tovi3");
    EXPECT_EQ (mono.mainData.getArrangement().getNumChannels(), 2);
    EXPECT_EQ (mono.mainData.getParameters().getChannelLayoutCode(), 2000);
}

TEST (MainDataLayoutFiles, aStereoStateOnAStereoInputSwitchesToItsTrueStereoSibling)
{
    ConvolutionTestProcessor stereo;
    // The capital S differs from the other file names, so the layout word has to be found whatever
    // its case in this direction too.
    const auto stereoFile = stereo.userFile ("Room Stereo.tovi3");
    writeToviThree (stereoFile, 2);
    writeToviThree (stereo.userFile ("Room true stereo.tovi3"), 4);

    ConvolutionTestProcessor mono (monoToStereo);
    mono.mainData.loadImpulseFiles ({stereoFile.getFullPathName()});
    ASSERT_EQ (mono.mainData.getParameters().getChannelLayoutCode(), 2000);

    // The reverse direction: saved with one input and read with two, so the four-channel sibling
    // fits and the code goes from 2000 to 4000.
    readState (stereo, mono.mainData.writeState(), true, 1);

    EXPECT_EQ (fileNameInUse (stereo), "Room true stereo.tovi3");
    EXPECT_EQ (stereo.mainData.getParameters().getChannelLayoutCode(), 4000);
}

// Each case breaks one condition for the switch and, apart from the first, puts a fitting stereo
// sibling beside the file. The file and the saved code 4000 must then stay as they are, although
// the track has a mono input.
TEST (MainDataLayoutFiles, theFileStaysWhenNoSiblingFitsOrTheArrangementIsNotOneFileInOrder)
{
    struct StayCase
    {
        const char* name;
        std::function<juce::ValueTree (ConvolutionTestProcessor&)> state;
        bool adjust;
    };

    // Writes the files into the folder of the given processor and returns their paths in the order
    // of the names, which becomes the channel order of the load.
    const auto writeRooms = [] (ConvolutionTestProcessor& p, const juce::StringArray& names, int channels)
    {
        juce::StringArray paths;

        for (const auto& name : names)
        {
            writeToviThree (p.userFile (name), channels);
            paths.add (p.userFile (name).getFullPathName());
        }

        return paths;
    };

    const std::vector<StayCase> cases{
        {"no sibling",
         [&] (ConvolutionTestProcessor& p)
         { return saveOnStereoTrack (writeRooms (p, {"Room true stereo.tovi3"}, 4)); },
         true},
        {"adjusting is off",
         [&] (ConvolutionTestProcessor& p)
         {
             writeRooms (p, {"Room stereo.tovi3"}, 2);
             return saveOnStereoTrack (writeRooms (p, {"Room true stereo.tovi3"}, 4));
         },
         false},
        {"a name without a layout word",
         [&] (ConvolutionTestProcessor& p)
         {
             writeRooms (p, {"Room stereo.tovi3"}, 2);
             return saveOnStereoTrack (writeRooms (p, {"Room.tovi3"}, 4));
         },
         true},
        {"two different files",
         [&] (ConvolutionTestProcessor& p)
         {
             writeRooms (p, {"Room stereo.tovi3"}, 2);
             // Two files of two channels also make four channels and code 4000, so it is not the
             // channel count that stops the switch here.
             return saveOnStereoTrack (
                 writeRooms (p, {"Room true stereo.tovi3", "Hall true stereo.tovi3"}, 2));
         },
         true},
        {"channels in another order",
         [&] (ConvolutionTestProcessor& p)
         {
             writeRooms (p, {"Room stereo.tovi3"}, 2);
             auto state = saveOnStereoTrack (writeRooms (p, {"Room true stereo.tovi3"}, 4));
             // Copies of a ValueTree share their data, so changing the items here changes the
             // state that is returned.
             auto items = state.getChildWithName ("AudioFileArrangement");
             items.getChild (0).setProperty ("TrackNumber", 1, nullptr);
             items.getChild (1).setProperty ("TrackNumber", 0, nullptr);
             return state;
         },
         true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConvolutionTestProcessor mono (monoToStereo);
        const auto state = c.state (mono);
        // Read from the state before it is restored, so the expected name comes from what was
        // saved.
        const auto savedFile = juce::File (state.getChildWithName ("AudioFileArrangement")
                                               .getChild (0)
                                               .getChildWithName ("MultiPlatformFileLocation")["AbsolutePath"]
                                               .toString())
                                   .getFileName();

        readState (mono, state, c.adjust, 2);

        EXPECT_EQ (fileNameInUse (mono), savedFile);
        EXPECT_EQ (mono.mainData.getParameters().getChannelLayoutCode(), 4000);
    }
}

TEST (MainDataLayoutFiles, theLayoutWordIsFoundWhateverItsCase)
{
    ConvolutionTestProcessor mono (monoToStereo);
    // The words TRUE STEREO have to be matched as a whole: replacing STEREO alone would leave TRUE
    // in the name and miss the sibling.
    const auto shouting = mono.userFile ("Room TRUE STEREO.tovi3");
    writeToviThree (shouting, 4);
    writeToviThree (mono.userFile ("Room stereo.tovi3"), 2);

    readState (mono, saveOnStereoTrack ({shouting.getFullPathName()}), true, 2);

    EXPECT_EQ (fileNameInUse (mono), "Room stereo.tovi3");
}

TEST (MainDataLayoutFiles, choosingALayoutLoadsTheSiblingOnlyWhenKeepingTheFile)
{
    ConvolutionTestProcessor stereo;
    const auto trueStereo = stereo.userFile ("Room true stereo.tovi3");
    writeToviThree (trueStereo, 4);
    writeToviThree (stereo.userFile ("Room mono.tovi3"), 1);
    stereo.mainData.loadImpulseFiles ({trueStereo.getFullPathName()});

    // With both flags off only the code changes: 2500 is the layout for a single impulse channel
    // on a stereo track, yet the four-channel file stays loaded.
    stereo.mainData.setChannelLayout (2500, false, false);
    EXPECT_EQ (fileNameInUse (stereo), "Room true stereo.tovi3");
    EXPECT_EQ (stereo.mainData.getParameters().getChannelLayoutCode(), 2500);

    // Going back to 4000 makes the next call a real change of layout again.
    stereo.mainData.setChannelLayout (4000, false, false);
    // The same code with both flags on now loads the mono sibling, and the replacement is
    // reported.
    stereo.mainData.setChannelLayout (2500, true, true);
    EXPECT_EQ (fileNameInUse (stereo), "Room mono.tovi3");
    EXPECT_EQ (stereo.mainData.getParameters().getChannelLayoutCode(), 2500);

    const auto lines = stereo.getMessages().getLines();
    ASSERT_EQ (lines.size(), 1);
    // This message has bare file names and ends in a space, while the one for a relocated file has
    // full paths and ends in a line break.
    EXPECT_EQ (lines[0], "Replaced Room true stereo.tovi3 with Room mono.tovi3 ");
}

//==============================================================================
TEST (MainDataLoad, theLayoutFollowsTheTrackAndTheImpulseChannels)
{
    struct LoadCase
    {
        juce::AudioChannelSet in, out;
        int impulseChannels;
        int expectedCode; // 3001 is stored before the load: it means "unchanged"
    };

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // The same file can give different codes: two channels mean 1000 from mono to mono, 2000 from
    // mono to stereo and 3000 from stereo to stereo. Three channels have no layout of their own,
    // and neither do two from stereo to mono, so the stored code stays.
    const std::vector<LoadCase> cases{
        {mono, mono, 2, 1000},     {mono, stereo, 1, 1000},   {mono, stereo, 2, 2000},
        {mono, stereo, 4, 2001},   {stereo, stereo, 1, 2500}, {stereo, stereo, 2, 3000},
        {stereo, stereo, 4, 4000}, {stereo, stereo, 3, 3001}, {mono, stereo, 3, 3001},
        {stereo, mono, 2, 3001},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " to " + c.out.getDescription() + ", " +
                      juce::String (c.impulseChannels) + " impulse channels");
        ConvolutionTestProcessor processor (ConvolutionTestProcessor::buses (c.in, c.out));
        const auto file = processor.userFile ("Impulse.wav");
        ASSERT_TRUE (tovi::test::writeFloatWave (file, c.impulseChannels, 10, 48000.0,
                                                 [] (int, int) { return 0.1f; }));
        // Stored before the load and not the result of any fitting case, so an unchanged code
        // cannot be mistaken for a chosen one.
        processor.mainData.getParameters().setChannelLayout (3001);

        processor.mainData.loadImpulseFiles ({file.getFullPathName()});

        // All channels of the file are loaded even where no layout fits them.
        EXPECT_EQ (processor.mainData.getArrangement().getNumChannels(), c.impulseChannels);
        EXPECT_EQ (processor.mainData.getParameters().getChannelLayoutCode(), c.expectedCode);
    }
}

TEST (MainDataLoad, theLayoutNameIsReportedOnlyWhenAskedAndChanged)
{
    ConvolutionTestProcessor processor;
    const auto file = processor.userFile ("Impulse.wav");
    ASSERT_TRUE (tovi::test::writeFloatWave (file, 2, 10, 48000.0, [] (int, int) { return 0.1f; }));

    // This load sets the layout to 3000, but the report is off by default, so nothing is written.
    processor.mainData.loadImpulseFiles ({file.getFullPathName()});
    EXPECT_TRUE (processor.getMessages().getLines().isEmpty());

    processor.mainData.switches.layoutReport = true;
    processor.mainData.loadImpulseFiles ({file.getFullPathName()});
    EXPECT_TRUE (processor.getMessages().getLines().isEmpty()); // the routing did not change

    // Moving the code away from 3000 makes the next load of the same file change it back, which is
    // what triggers the report.
    processor.mainData.getParameters().setChannelLayout (1000);
    processor.mainData.loadImpulseFiles ({file.getFullPathName()});
    EXPECT_EQ (processor.getMessages().getLines(), juce::StringArray ("Stereo to Stereo"));
}

TEST (MainDataLoad, theFileAttributesSetTheDirectImpulseMode)
{
    ConvolutionTestProcessor processor;
    auto& mainData = processor.mainData;
    const auto partner = processor.userFile ("Partner.tovi3");
    // The only attributes that matter here are TALO, which leads to mode 1, and the description,
    // which must reach the main data.
    writeToviThree (partner, 2, true, "A partner hall");
    const auto plain = processor.userFile ("Plain.wav");
    ASSERT_TRUE (tovi::test::writeFloatWave (plain, 2, 10, 48000.0, [] (int, int) { return 0.1f; }));

    mainData.loadImpulseFiles ({partner.getFullPathName()});
    EXPECT_EQ (mainData.getParameters().getInt ("DirectImpulseMode", -1), 1);
    EXPECT_EQ (mainData.getImpulseFileAttributes().getString ("Description", {}), "A partner hall");

    mainData.loadImpulseFiles ({plain.getFullPathName()});
    EXPECT_EQ (mainData.getParameters().getInt ("DirectImpulseMode", -1), 2);
    // A wave file brings no attributes, and those of the file before it must not linger; the mode
    // goes back to 2 with them.
    EXPECT_EQ (mainData.getImpulseFileAttributes().tree.getNumProperties(), 0);
}

TEST (MainDataLoad, anOlderFormatFileGivesItsHeadersAttributesAndAStateTakesThemAgain)
{
    ConvolutionTestProcessor processor;
    auto& mainData = processor.mainData;
    const auto file = processor.userFile ("Hall.tovi");
    const auto data =
        tovi::test::ToviFixtureWriter::compatibilityFile ({{1.0f, 0.5f}, {0.25f, 0.0f}}, false, 48000.0);
    // The fixture is raw data written by hand, so its folder has to be created first.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));

    mainData.loadImpulseFiles ({file.getFullPathName()});

    ASSERT_EQ (mainData.getArrangement().getNumChannels(), 2);
    // These values come from the header that the fixture writer puts into the file; as with the
    // newer format, TALO leads to mode 1.
    EXPECT_TRUE (mainData.getImpulseFileAttributes().getBoolProperty ("TALO", false));
    EXPECT_EQ (mainData.getImpulseFileAttributes().getString ("Description", {}), "A small hall");
    EXPECT_EQ (mainData.getParameters().getInt ("DirectImpulseMode", -1), 1);

    // A state whose attributes were lost reads them from its one file again.
    auto state = mainData.writeState();
    // Only the properties go; the empty part stays in the state. The file on disk is then the one
    // place left to get the description from.
    state.getChildWithName ("ImpulseFileAttributes").removeAllProperties (nullptr);
    readState (processor, state);

    EXPECT_EQ (mainData.getImpulseFileAttributes().getString ("Description", {}), "A small hall");
}

TEST (MainDataLoad, anUnreadableFileKeepsTheImpulseAndReportsTheError)
{
    ConvolutionTestProcessor processor;
    auto& mainData = processor.mainData;
    const auto file = processor.userFile ("Impulse.wav");
    ASSERT_TRUE (tovi::test::writeFloatWave (file, 2, 10, 48000.0, [] (int, int) { return 0.1f; }));
    mainData.loadImpulseFiles ({file.getFullPathName()});
    // Taken before the failed load, so that any change to the arrangement would show in the
    // comparison.
    const auto hash = mainData.getArrangement().getHashCode();

    const auto broken = processor.userFile ("Broken.wav");
    ASSERT_TRUE (broken.replaceWithText ("not audio"));
    mainData.loadImpulseFiles ({broken.getFullPathName()});

    EXPECT_EQ (mainData.getArrangement().getHashCode(), hash);
    EXPECT_EQ (mainData.getParameters().getChannelLayoutCode(), 3000);
    const auto errors = processor.getErrors().getLines();
    ASSERT_EQ (errors.size(), 1);
    // The error names the file that could not be read, while the layout stays at the 3000 of the
    // first load.
    EXPECT_TRUE (errors[0].contains (broken.getFullPathName()));
}

TEST (MainDataState, readingAStateWhilePreparedMakesItsKernelCurrentAtOnce)
{
    ConvolutionTestProcessor processor;
    const auto file = processor.userFile ("Hall.wav");
    ASSERT_TRUE (
        tovi::test::writeFloatWave (file, 2, 100, 48000.0, [] (int, int i) { return i == 0 ? 1.0f : 0.0f; }));
    processor.mainData.loadImpulseFiles ({file.getFullPathName()});
    const auto state = processor.mainData.writeState();

    // Loading an empty list clears the impulse, so the processor is prepared with a kernel that is
    // not valid. This gives a known starting point from which the restore has to recover.
    processor.mainData.loadImpulseFiles ({});
    processor.prepareLikeHost (48000.0, 512);
    const auto* failed = processor.mainData.getTransitionProcessor().getCurrentKernel();
    ASSERT_NE (failed, nullptr);
    EXPECT_FALSE (failed->isValid());

    readState (processor, state);

    // No messages are delivered after readState(), so the new kernel must have been put in place
    // within that call.
    const auto* current = processor.mainData.getTransitionProcessor().getCurrentKernel();
    ASSERT_NE (current, nullptr);
    EXPECT_NE (current, failed);
    EXPECT_TRUE (current->isValid()) << processor.mainData.getLastError();
}

TEST (MainDataState, aRestoresOwnChangeMessagesAreNoEditOfTheUserButEditsAfterItAre)
{
    ConvolutionTestProcessor saved;
    const auto hall = saved.userFile ("Hall.tovi3");
    writeToviThree (hall, 2);
    saved.mainData.loadImpulseFiles ({hall.getFullPathName()});
    saved.mainData.getParameters().setDouble ("Pitch", 3.0);
    const auto state = saved.mainData.writeState();
    const auto room = saved.userFile ("Room.tovi3");
    writeToviThree (room, 2);

    struct Case
    {
        const char* what;
        std::function<void (ConvolutionTestProcessor&)> edit;
        bool modified;
    };

    // The first case has no edit; its empty function is tested before the call. The last one shows
    // that loading a file through the user's path counts as an edit even while the preset is
    // settling.
    const Case cases[] = {
        {"the restore alone", {}, false},
        {"a setting edited",
         [] (ConvolutionTestProcessor& p) { p.mainData.getParameters().setDouble ("DampingLow", -3.0); },
         true},
        {"an impulse the user picked",
         [&room] (ConvolutionTestProcessor& p) { p.mainData.loadImpulseFiles ({room.getFullPathName()}); },
         true},
    };

    for (const auto& c : cases)
    {
        ConvolutionTestProcessor processor;
        tovi::test::SteppedClock clock;
        // The test drives this clock and never moves it on, so the 3000 of settling cannot run out
        // on a slow machine; it ends only with endPresetSettling().
        processor.getPresetSettleTimer().setClock (clock.function());
        processor.beginPresetSettling (3000);

        // Restored on a loader thread, its change messages delivered on the message thread.
        std::thread loader ([&] { readState (processor, state); });
        // Joined before the messages are delivered, so the whole restore is done and nothing more
        // can be posted by that thread.
        loader.join();
        ASSERT_TRUE (tovi::test::drainPendingMessages());
        // Proves that the restore took effect; otherwise an unmodified preset would say nothing.
        EXPECT_EQ (processor.mainData.getParameters().getDoubleProperty ("Pitch", 0.0), 3.0) << c.what;
        EXPECT_FALSE (processor.isActivePresetModified()) << c.what << ": the restore's messages";

        if (c.edit)
        {
            c.edit (processor);
            // The change reaches the preset through messages, so the test waits until it is
            // marked, with a long limit for slow machines.
            EXPECT_TRUE (
                tovi::test::pumpMessagesUntil ([&] { return processor.isActivePresetModified(); }, 60000))
                << c.what;
        }

        ASSERT_TRUE (tovi::test::drainPendingMessages());
        EXPECT_EQ (processor.isActivePresetModified(), c.modified) << c.what;
        // Ending the settling must neither add a modification after a plain restore nor drop the
        // one made by an edit.
        processor.endPresetSettling();
        EXPECT_EQ (processor.isActivePresetModified(), c.modified) << c.what << ", settled";
    }

    // Outside a settling a restore still marks the preset modified, as an A/B switch does.
    ConvolutionTestProcessor processor;
    readState (processor, state);
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_TRUE (processor.isActivePresetModified());
}
