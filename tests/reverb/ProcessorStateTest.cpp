/*
 * Saves the reverb processor's state, alters it or the processor, loads it again and checks the
 * settings, the impulse and the sound that come back. The usual path is getStateInformation() into
 * a memory block, readChunk() into a tree to inspect or edit, a write back to bytes and
 * setStateInformation(). Tests that compare several ways of loading run a table of rows through
 * saveChangeAndLoad(), which saves, lets the test change the processor and then loads. Every
 * processor is built on the folders of an Installation, so the home, the library and the impulse
 * files have to be set up before the step that reads them. Sound is compared by rendering the same
 * seeded burst.
 */
#include "reverb/ReverbTestSupport.h"

#include "equalizer/EqualizerCoreFilter.h"
#include "platform/BoundedValueTreeReader.h"

#include <gtest/gtest.h>

#include <optional>

using tovi::test::Installation;
using tovi::test::parameterWithId;
using tovi::test::ReverbUnderTest;

namespace
{
// The same rate that writeImpulseFile() gives its impulses, so the later preparation at 44100 is a
// real change of rate.
constexpr double processorStateSampleRate = 48000.0;
constexpr int processorStateBlockSize = 256;

// The inverse of writeChunk(): a saved state becomes a tree that a test can look into or edit.
juce::ValueTree readChunk (const juce::MemoryBlock& chunk)
{
    return VantLib::Platform::BoundedValueTreeReader().read (chunk.getData(), chunk.getSize());
}

/** A user impulse of two channels: a spike and a short decay of its own. */
float userImpulseSample (int channel, int index)
{
    // The spike tells the channels apart: it sits at index 100 in channel 0 and at 150 in channel
    // 1. The factor ((index % 7) - 3) / 3 steps from -1 to 1 every seven samples, so the decay
    // averages out near zero. The sum stays below 0.9 in size, which 16-bit audio holds without
    // clipping.
    return (index == 100 + 50 * channel ? 0.8f : 0.0f) +
           0.1f * std::exp (-(float) index / 300.0f) * (float) ((index % 7) - 3) / 3.0f;
}

juce::AudioBuffer<float> makeUserImpulse (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> impulse (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            impulse.setSample (c, i, userImpulseSample (c, i));

    return impulse;
}

/** Writes 16-bit FLAC at the test's rate. */
void writeFlac (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to a file that exists. Without the deletion, writing over an
    // impulse would leave the old audio in front and the file would still read as before.
    file.deleteFile();
    juce::FlacAudioFormat flac;
    // The writer owns the stream. It completes and closes the file when it is destroyed at the end
    // of this function, so the FLAC is whole once the call returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (new juce::FileOutputStream (file), processorStateSampleRate,
                              (unsigned int) audio.getNumChannels(), 16, {}, 0));
    // A failed ASSERT leaves this helper only, with the failure recorded; the calling test runs
    // on. The macro also needs the function to return void.
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

// Encodes a tree in the binary form that readChunk() decodes, so an edited state can go back
// through setStateInformation().
juce::MemoryBlock writeChunk (const juce::ValueTree& root)
{
    juce::MemoryOutputStream stream;
    root.writeToStream (stream);
    return stream.getMemoryBlock();
}

/** Takes the processor out of its fresh state (in which it follows a mono input by itself) and
    stores that as its default state. */
void makeSettled (ReverbUnderTest& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    auto root = readChunk (chunk);
    root.setProperty ("StateIsFresh", false, nullptr);
    const auto settled = writeChunk (root);
    processor.setStateInformation (settled.getData(), (int) settled.getSize());
    // Has to follow the load: the default is taken from the current state, which carries the
    // cleared flag only now.
    processor.storeDefaultState();
}

/** Sets a switch of the preset-independent settings, or removes it. */
void setIndependentOption (ReverbUnderTest& processor, const juce::Identifier& key, std::optional<bool> value)
{
    auto& settings = *processor.getPresetIndependentState();
    auto tree = settings.getStateCopy();

    // The option has three cases: on, off and absent. Absent is not the same as false; the tables
    // below expect a missing key to act like one that is on.
    if (value.has_value())
        tree.setProperty (key, *value, nullptr);
    else
        tree.removeProperty (key, nullptr);

    // The edit was made on a copy, so it reaches the processor only through this call.
    settings.replaceState (tree);
}

// The ways a state can come back. The test tables use it as a column, and saveChangeAndLoad()
// pairs each kind with its own way of saving and loading. A new kind needs a case in both switches
// there and in describe().
enum class Load
{
    presetFile,
    defaultState,
    hostChunk,
    abSwitch
};

const char* describe (Load load)
{
    switch (load)
    {
        case Load::presetFile:
            return "preset file";
        case Load::defaultState:
            return "default state";
        case Load::hostChunk:
            return "host chunk";
        case Load::abSwitch:
            return "A/B switch";
    }

    // Not reached for the four kinds; it gives the function a value on the path behind the switch,
    // which has no default case.
    return "";
}

/** Captures the state that a load of the given kind brings back later (the default state, a
    preset file, a host chunk or the other A/B slot), lets change() alter the processor, then
    loads it. */
void saveChangeAndLoad (ReverbUnderTest& processor, Load load, const std::function<void()>& change)
{
    // Declared ahead of both switches because the first one fills the chunk or the preset file and
    // the second one reads it.
    juce::MemoryBlock chunk;
    const auto presetFile = tovi::test::makeTemporaryFolder ("preset").getChildFile ("Saved.Tovi3Preset");

    switch (load)
    {
        case Load::presetFile:
            // The preset file gets the same bytes as the host chunk, so rows for these two kinds
            // differ only in the call that loads them.
            processor.getStateInformation (chunk);
            ASSERT_TRUE (presetFile.replaceWithData (chunk.getData(), chunk.getSize()));
            break;
        case Load::defaultState:
            processor.storeDefaultState();
            break;
        case Load::hostChunk:
            processor.getStateInformation (chunk);
            break;
        case Load::abSwitch:
            // The first switch leaves the current settings in one slot and moves to the other,
            // which change() then alters. The second switch, further down, returns to the settings
            // left behind.
            processor.switchAB();
            break;
    }

    change();

    switch (load)
    {
        case Load::presetFile:
            processor.loadStateFile (presetFile, true);
            break;
        case Load::defaultState:
            processor.restoreDefaultState();
            break;
        case Load::hostChunk:
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            break;
        case Load::abSwitch:
            processor.switchAB();
            break;
    }
}

// Builds a state that names the impulse, using a processor that is gone when the function returns.
// The file must be readable during this call; a caller may ruin it afterwards, as the chunk is
// expected to depend on the file and not to carry its samples.
juce::MemoryBlock stateWithUserImpulse (const Installation& installation, const juce::File& impulse)
{
    ReverbUnderTest saving (installation.folders);
    saving.getMainData().loadImpulseFiles ({impulse.getFullPathName()});
    juce::MemoryBlock chunk;
    saving.getStateInformation (chunk);
    return chunk;
}
} // namespace

TEST (ProcessorState, chunkCarriesTheReverbKeysAndChildrenInOrder)
{
    Installation installation;
    installation.installLibrary();
    ReverbUnderTest processor (installation.folders);
    // A mono input makes the two stored channel counts differ, 1 in and 2 out, so swapped keys
    // would show.
    ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto root = readChunk (chunk);

    // A missing property reads as 0 when cast to int, so these three checks also fail when a key
    // is absent.
    EXPECT_EQ ((int) root["Tovi3StateAPILevel"], 2);
    EXPECT_EQ ((int) root["Tovi3TotalNumInChannelsWhenSaved"], 1);
    EXPECT_EQ ((int) root["Tovi3TotalNumOutChannelsWhenSaved"], 2);

    const auto tovi3 = root.getChildWithName ("Tovi3");
    const auto mainData = root.getChildWithName ("ConvolutionPluginMainData");
    ASSERT_TRUE (tovi3.isValid());
    ASSERT_TRUE (mainData.isValid());
    EXPECT_EQ (root.indexOf (mainData), root.indexOf (tovi3) + 1);
    EXPECT_EQ (mainData.getChildWithName ("AudioFileArrangement").getNumChildren(), 4);

    juce::StringArray children;

    for (const auto& child : root)
        children.add (child.getType().toString());

    // Comparing the whole list as one string catches a missing child, an extra one and a changed
    // order alike.
    EXPECT_EQ (children.joinIntoString (" "),
               "VantAudioProcessorData Parameters Tovi3 ConvolutionPluginMainData EqualizerCore "
               "SpectrumAnalyzerConfiguration");
}

TEST (ProcessorState, restoredChunkBringsBackTheImpulseAndTheSound)
{
    Installation installation;
    installation.installLibrary();
    const auto impulse = installation.home.getChildFile ("User/Room.tovi3");
    tovi::test::writeImpulseFile (impulse, 2, 2000, userImpulseSample);
    const auto chunk = stateWithUserImpulse (installation, impulse);

    // The two processors get their impulse at different times: the original loads it before it is
    // prepared, the restored one receives its state when already prepared. Both orders must lead
    // to the same sound.
    ReverbUnderTest original (installation.folders), restored (installation.folders);
    original.getMainData().loadImpulseFiles ({impulse.getFullPathName()});
    original.prepareLikeHost (processorStateSampleRate, processorStateBlockSize);
    restored.prepareLikeHost (processorStateSampleRate, processorStateBlockSize);
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (restored.getMainData().getArrangement().getDistinctFilePaths(),
               juce::StringArray (impulse.getFullPathName()));

    // The burst lasts 4 * 256 = 1024 samples. Convolved with 2000 samples it ends after 3023,
    // apart from any added delay, so the 4096 rendered samples take in the whole tail.
    const auto input =
        tovi::test::makeBurst (2, 16 * processorStateBlockSize, 4 * processorStateBlockSize, 9);
    EXPECT_LE (tovi::test::largestDifference (original.render (input, {processorStateBlockSize}),
                                              restored.render (input, {processorStateBlockSize})),
               1.0e-6f);
}

TEST (ProcessorState, savedImpulseThatCannotBeReadIsReportedOnceAndLeavesTheDrySignal)
{
    // One way to ruin an impulse between saving and loading. The spoil function runs once the
    // chunk exists and must leave a file that the processor cannot load.
    struct Case
    {
        const char* what;
        // The extension picks the writer in the loop: "flac" goes through writeFlac(), anything
        // else through writeImpulseFile().
        const char* fileName;
        std::function<void (const juce::File&)> spoil;
    };

    const Case cases[] = {
        {"overwritten with other bytes", "Room.tovi3",
         [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("not an impulse")); }},
        {"cut short", "Room.tovi3",
         [] (const juce::File& f)
         {
             juce::MemoryBlock bytes;
             ASSERT_TRUE (f.loadFileAsData (bytes));
             ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize() / 2));
         }},
        {"deleted", "Room.tovi3", [] (const juce::File& f) { ASSERT_TRUE (f.deleteFile()); }},
        // A few kilobytes that decode to 23 MB: more than the reader grants a file of that size.
        {"refused by the reader's memory bound", "Room.flac",
         [] (const juce::File& f)
         {
             // One minute at 48000 is 2,880,000 samples; two channels of 4-byte floats make
             // 23,040,000 bytes.
             juce::AudioBuffer<float> silence (2, 60 * (int) processorStateSampleRate);
             // A new AudioBuffer is not zeroed. Left-over memory would not compress to a few
             // kilobytes, and the case depends on a small file that decodes to a large size.
             silence.clear();
             writeFlac (f, silence);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Installation installation;
        const auto impulse = installation.home.getChildFile ("User").getChildFile (c.fileName);

        if (impulse.hasFileExtension ("flac"))
            writeFlac (impulse, makeUserImpulse (2, 2000));
        else
            tovi::test::writeImpulseFile (impulse, 2, 2000, userImpulseSample);

        const auto chunk = stateWithUserImpulse (installation, impulse);
        c.spoil (impulse);

        ReverbUnderTest processor (installation.folders);
        processor.prepareLikeHost (processorStateSampleRate, processorStateBlockSize);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        const auto errors = processor.getErrors().getLines();
        ASSERT_EQ (errors.size(), 1) << errors.joinIntoString ("|");
        // The report has to name the file, so that a user knows which impulse is gone.
        EXPECT_TRUE (errors[0].contains (impulse.getFileName())) << errors[0];

        const auto input =
            tovi::test::makeBurst (2, 8 * processorStateBlockSize, 4 * processorStateBlockSize, 2);
        // The limit is zero: without an impulse the input must come out sample for sample, with no
        // change of gain and no delay.
        EXPECT_LE (tovi::test::largestDifference (processor.render (input, {processorStateBlockSize}), input),
                   0.0f);

        // Kernels built again for the same impulse tell nothing new, at this rate or another.
        processor.releaseResources();
        processor.prepareLikeHost (processorStateSampleRate, processorStateBlockSize);
        processor.releaseResources();
        processor.prepareLikeHost (44100.0, processorStateBlockSize);
        EXPECT_EQ (processor.getErrors().getLines().size(), 1);
    }
}

TEST (ProcessorState, chunksThatAreEmptyRandomCutOrForeignKeepThePreviousState)
{
    Installation installation;
    installation.installLibrary();

    // Serves twice: it supplies the valid chunk that is cut below, and the sound that an untouched
    // processor makes.
    ReverbUnderTest reference (installation.folders);
    reference.prepareLikeHost (processorStateSampleRate, processorStateBlockSize);
    juce::MemoryBlock valid;
    reference.getStateInformation (valid);
    const auto input =
        tovi::test::makeBurst (2, 12 * processorStateBlockSize, 2 * processorStateBlockSize, 4);
    const auto expected = reference.render (input, {processorStateBlockSize});

    std::vector<std::pair<juce::String, juce::MemoryBlock>> chunks;
    // An empty block passes a size of zero to setStateInformation().
    chunks.push_back ({"empty", {}});

    for (const unsigned seed : {1u, 2u, 3u})
        for (const int size : {1, 16, 300, 5000})
        {
            // The generator starts again for each size, so with one seed the shorter chunks are
            // beginnings of the longer ones. Fixed seeds give the same bytes on every run, so a
            // failure can be repeated.
            std::mt19937 random (seed);
            juce::MemoryBlock bytes ((size_t) size);

            for (size_t i = 0; i < bytes.getSize(); ++i)
                bytes[i] = (char) (random() & 0xff);

            chunks.push_back (
                {"random " + juce::String (size) + " bytes, seed " + juce::String (seed), bytes});
        }

    // The cuts run from a single byte to everything but the last one. Even that nearly complete
    // chunk must be turned down as a whole and not loaded in part.
    for (const size_t cut :
         {(size_t) 1, (size_t) 10, valid.getSize() / 3, valid.getSize() / 2, valid.getSize() - 1})
        chunks.push_back ({"cut at " + juce::String ((int) cut), juce::MemoryBlock (valid.getData(), cut)});

    {
        // This tree is well formed and has a child of a type the processor does use, but another
        // root type. A loader that only searched for the child would wrongly accept it.
        juce::ValueTree foreign ("SomethingElse");
        foreign.appendChild (juce::ValueTree ("ConvolutionPluginMainData"), nullptr);
        juce::MemoryOutputStream stream;
        foreign.writeToStream (stream);
        chunks.push_back ({"another product's tree", stream.getMemoryBlock()});
    }

    for (const auto& [what, chunk] : chunks)
    {
        SCOPED_TRACE (what);
        ReverbUnderTest processor (installation.folders);
        processor.prepareLikeHost (processorStateSampleRate, processorStateBlockSize);
        const auto before = processor.getMainData().writeState();

        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        EXPECT_TRUE (processor.getMainData().writeState().isEquivalentTo (before));
        // The comparison above covers the main data only; rendering also shows whether a parameter
        // outside it has moved.
        EXPECT_LE (
            tovi::test::largestDifference (processor.render (input, {processorStateBlockSize}), expected),
            1.0e-6f);
    }
}

TEST (ProcessorState, statesBeforeLevelTwoMarkTheirDampingAsTheOldForm)
{
    struct Row
    {
        int level; // -1: no level key
        double dampingLow;
        bool oldFormat;
    };

    // The mark needs both a stored level below 2 and a damping other than zero: -3.0 at level 1
    // sets it, 0.0 at level 1 does not. The last row shows that a missing level key is not taken
    // as level 0.
    const Row rows[] = {
        {1, -3.0, true}, {0, -3.0, true}, {1, 0.0, false}, {2, -3.0, false}, {-1, -3.0, false}};

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("level " + juce::String (row.level) + ", low " + juce::String (row.dampingLow));
        Installation installation;
        ReverbUnderTest processor (installation.folders);
        processor.getMainData().getParameters().setDouble ("DampingLow", row.dampingLow);

        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        auto root = readChunk (chunk);

        if (row.level < 0)
            root.removeProperty ("Tovi3StateAPILevel", nullptr);
        else
            root.setProperty ("Tovi3StateAPILevel", row.level, nullptr);

        juce::MemoryOutputStream stream;
        root.writeToStream (stream);
        // Goes back into the processor that saved it, so the level key is the only thing that
        // differs from the current state.
        processor.setStateInformation (stream.getData(), (int) stream.getDataSize());

        // The fallback is false, so a row that expects no mark passes whether the property is
        // absent or stored as false.
        EXPECT_EQ (processor.getMainData().getParameters().getBoolProperty ("DampingOldFormat", false),
                   row.oldFormat);
    }
}

TEST (ProcessorState, equaliserBandsAndTheirNodeComeBackFromAChunk)
{
    Installation installation;
    installation.installLibrary();
    juce::MemoryBlock chunk;

    {
        // The saving processor lives in this block only, so the chunk is all that the restored one
        // can learn from.
        ReverbUnderTest saving (installation.folders);
        auto& equalizer = saving.getEqualizer();
        // Channel 5 on, channel 0 off, phase mode 1 and order 8 all differ from the defaults
        // checked at the end of the test, so they can only come out of the chunk.
        equalizer.getBand (2).setMsChannelActive (5, true);
        equalizer.getBand (2).setMsChannelActive (0, false);
        equalizer.getBand (6).setPhaseMode (1);
        equalizer.getBand (7).setGainQLink (0);
        // The arguments are the order, the calculation precision and the window type, as the
        // getters further down read them back.
        equalizer.getFIRConfiguration().set (8, 1, 13);

        // Band 4 (indices 58 to 73): a bypassed band pass at 3.00kHz.
        saving.getParameters()[10 + 16 * 3 + 0]->setValueNotifyingHost (0.08f);
        // Band parameters start at index 10 with 16 to a band, so band index 3 starts at 10 + 48 =
        // 58. Offset 1 is then 59 and offset 15 is 73, the last of the band.
        saving.getParameters()[10 + 16 * 3 + 1]->setValueNotifyingHost (0.64f);
        saving.getParameters()[10 + 16 * 3 + 15]->setValueNotifyingHost (1.0f);
        saving.getStateInformation (chunk);
    }

    const auto root = readChunk (chunk);
    const auto mainData = root.getChildWithName ("ConvolutionPluginMainData");
    const auto node = root.getChildWithName ("EqualizerCore");
    ASSERT_TRUE (node.isValid());
    EXPECT_EQ (root.indexOf (node), root.indexOf (mainData) + 1);
    EXPECT_EQ (node.getNumChildren(), 10);

    const auto stored = root.getChildWithName ("Parameters");

    // From 10 to 137 is 128 parameters, which is eight bands of 16.
    for (int index = 10; index <= 137; ++index)
        EXPECT_TRUE (stored.hasProperty ("id_" + juce::String (index))) << index;

    ReverbUnderTest restored (installation.folders);
    restored.prepareLikeHost (processorStateSampleRate, processorStateBlockSize);
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // Used again after the second load below, which relies on the processor keeping the same
    // equalizer object through setStateInformation().
    auto& equalizer = restored.getEqualizer();

    EXPECT_TRUE (equalizer.getBand (2).isMsChannelActive (5));
    EXPECT_FALSE (equalizer.getBand (2).isMsChannelActive (0));
    EXPECT_EQ (equalizer.getBand (6).getParameters().phaseMode, 1);
    EXPECT_EQ (equalizer.getBand (7).getParameters().gainQLink, 0);
    EXPECT_EQ (equalizer.getFIRConfiguration().getOrder(), 8);
    EXPECT_EQ (equalizer.getFIRConfiguration().getCalcPrecision(), 1);
    EXPECT_EQ (equalizer.getFIRConfiguration().getWindowType(), 13);

    const auto band = equalizer.getBand (3).getParameters();
    EXPECT_EQ (band.type, 16);
    EXPECT_TRUE (band.bypass);
    // Compares the displayed text with the one that 0.64 gives, so a tiny rounding of the stored
    // value does not matter.
    EXPECT_EQ (restored.getParameters()[10 + 16 * 3 + 1]->getCurrentValueAsText(),
               restored.getParameters()[10 + 16 * 3 + 1]->getText (0.64f, 100));

    // A chunk of this product without the node gives the node's defaults.
    auto withoutNode = root.createCopy();
    // createCopy() copies deeply. A plain copy of a ValueTree shares its data, and the removal
    // would then reach root too.
    withoutNode.removeChild (withoutNode.getChildWithName ("EqualizerCore"), nullptr);
    juce::MemoryOutputStream stream;
    withoutNode.writeToStream (stream);
    // The processor still holds the values of the first load, so this shows that a missing node
    // resets them and does not leave them standing.
    restored.setStateInformation (stream.getData(), (int) stream.getDataSize());

    EXPECT_TRUE (equalizer.getBand (2).isMsChannelActive (0));
    EXPECT_FALSE (equalizer.getBand (2).isMsChannelActive (5));
    EXPECT_EQ (equalizer.getBand (6).getParameters().phaseMode, 0);
    EXPECT_EQ (equalizer.getFIRConfiguration().getOrder(), 6);
}

TEST (ProcessorState, keepDryWetSettingsHoldsTheLevelsOnPresetAndDefaultLoadsOnly)
{
    struct Row
    {
        std::optional<bool> keep;
        Load load;
        bool levelsKept;
    };

    // The option counts for preset and default loads, where off is the one case that takes the
    // stored levels. Host chunks and A/B switches bring the stored levels back even when it is on.
    const Row rows[] = {{{}, Load::presetFile, true},     {true, Load::presetFile, true},
                        {false, Load::presetFile, false}, {{}, Load::defaultState, true},
                        {true, Load::defaultState, true}, {false, Load::defaultState, false},
                        {{}, Load::hostChunk, false},     {true, Load::hostChunk, false},
                        {true, Load::abSwitch, false},    {{}, Load::abSwitch, false}};

    // The order matters: setAll() writes the level to the first two and the on/off value to the
    // last two. The check at the end tells them apart by the ending "Gain".
    const char* const levels[] = {"Dry Gain", "Wet Gain", "DRYONOFF", "WETONOFF"};

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (describe (row.load)) + ", option " +
                      (row.keep.has_value() ? (*row.keep ? "on" : "off") : "absent"));
        Installation installation;
        ReverbUnderTest processor (installation.folders);
        setIndependentOption (processor, "KeepDryWetSettings", row.keep);

        auto setAll = [&processor, &levels] (float level, float onOff, float preDelay)
        {
            parameterWithId (processor, levels[0]).setValue (level);
            parameterWithId (processor, levels[1]).setValue (level);
            parameterWithId (processor, levels[2]).setValue (onOff);
            parameterWithId (processor, levels[3]).setValue (onOff);
            parameterWithId (processor, "PREDELAY").setValue (preDelay);
        };

        setAll (0.4f, 1.0f, 0.3f);
        // The saved state has gains of 0.4, switches at 1 and a pre-delay of 0.3; the change sets
        // 0.7, 0 and 0.6. Kept levels therefore read 0.7 and 0 afterwards, loaded ones 0.4 and 1.
        saveChangeAndLoad (processor, row.load, [&setAll] { setAll (0.7f, 0.0f, 0.6f); });

        // The option does not hold the pre-delay, so its return to 0.3 proves in every row that
        // the load took place.
        EXPECT_FLOAT_EQ (parameterWithId (processor, "PREDELAY").getValue(), 0.3f);

        for (const auto* id : levels)
        {
            const float expected = row.levelsKept ? (juce::String (id).endsWith ("Gain") ? 0.7f : 0.0f)
                                                  : (juce::String (id).endsWith ("Gain") ? 0.4f : 1.0f);
            EXPECT_FLOAT_EQ (parameterWithId (processor, id).getValue(), expected) << id;
        }
    }
}

TEST (ProcessorState, defaultStateRestoreAdaptsTheRoutingToAMonoInputWhileAHostChunkNeverDoes)
{
    struct Row
    {
        Load load;
        std::optional<bool> adjust;
        bool adapted;
    };

    const Row rows[] = {{Load::defaultState, {}, true},
                        {Load::defaultState, true, true},
                        {Load::defaultState, false, false},
                        {Load::hostChunk, true, false},
                        {Load::hostChunk, {}, false}};

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (describe (row.load)) + ", option " +
                      (row.adjust.has_value() ? (*row.adjust ? "on" : "off") : "absent"));
        Installation installation;
        installation.installLibrary();
        const auto stereoSibling = installation.getLibraryFolder().getChildFile ("Church stereo.tovi3");
        tovi::test::writeImpulseFile (stereoSibling, 2, tovi::test::defaultImpulseLength);
        ReverbUnderTest processor (installation.folders);
        // A fresh processor follows the mono input by itself, which would hide whether the load or
        // the option did the adapting.
        makeSettled (processor);
        setIndependentOption (processor, "AdjustImpulseFormatAutomatically", row.adjust);

        // The input turns mono only after the state is saved, so the load meets a layout other
        // than the one it was saved with.
        saveChangeAndLoad (processor, row.load,
                           [&processor]
                           {
                               ASSERT_TRUE (
                                   processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
                               processor.prepareLikeHost (processorStateSampleRate, processorStateBlockSize);
                           });

        // Adapting takes the impulse's stereo sibling, which a mono input plays to both outputs.
        const auto paths = processor.getMainData().getArrangement().getDistinctFilePaths();
        // One path is expected in both outcomes, as all channels come from the same file, be it
        // the default impulse with four or its sibling with two.
        ASSERT_EQ (paths.size(), 1);
        EXPECT_EQ (juce::File (paths[0]), row.adapted ? stereoSibling : installation.getDefaultImpulse());
        EXPECT_EQ (processor.getMainData().getArrangement().getNumChannels(), row.adapted ? 2 : 4);

        const auto routing = processor.getMainData().getParameters().getRouting();
        // Inputs count from 0, so a route with an input above 0 reads the second channel, which a
        // mono input lacks. An adapted routing must have no such route; one left alone must still
        // have at least one.
        const bool readsSecondInput = std::any_of (
            routing.begin(), routing.end(), [] (const VantLib::ConvolutionRoute& r) { return r.input > 0; });
        EXPECT_EQ (readsSecondInput, ! row.adapted);
    }
}

TEST (ProcessorState, stateLoadBroadcasterTellsOfPresetAndDefaultLoadsOnlyAndTheProcessorOfEveryLoad)
{
    struct Counter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    struct Row
    {
        Load load;
        bool told;
    };

    const Row rows[] = {{Load::presetFile, true},
                        {Load::defaultState, true},
                        {Load::hostChunk, false},
                        {Load::abSwitch, false}};

    for (const auto& row : rows)
    {
        SCOPED_TRACE (describe (row.load));
        Installation installation;
        ReverbUnderTest processor (installation.folders);
        // Declared after the processor and so destroyed before it, which is why both are removed
        // as listeners below.
        Counter stateLoads, processorChanges;

        saveChangeAndLoad (processor, row.load,
                           [&]
                           {
                               // Delivers what construction and saving left pending before the
                               // counters are attached, so that they count the load alone.
                               processor.getStateLoadBroadcaster().dispatchPendingMessages();
                               processor.dispatchPendingMessages();
                               processor.getStateLoadBroadcaster().addChangeListener (&stateLoads);
                               processor.addChangeListener (&processorChanges);
                           });

        // Change messages are asynchronous and the test runs no message loop, so they are
        // delivered by hand before the counts are read.
        processor.getStateLoadBroadcaster().dispatchPendingMessages();
        processor.dispatchPendingMessages();
        processor.getStateLoadBroadcaster().removeChangeListener (&stateLoads);
        processor.removeChangeListener (&processorChanges);

        // Messages sent before a dispatch merge into one callback. A count of 1 therefore means
        // that the load was announced, not that exactly one message was sent.
        EXPECT_EQ (stateLoads.count, row.told ? 1 : 0);
        EXPECT_EQ (processorChanges.count, 1);
    }
}

TEST (ProcessorState, chunkWithoutAnyReverbKeyOrChildLoadsWithEmptySettings)
{
    Installation installation;
    installation.installLibrary();
    ReverbUnderTest processor (installation.folders);
    // This setting and the order of 8 below are there to be lost: after the load the settings tree
    // must be empty and the order back at 6.
    processor.getPluginState()->setString ("SomeSetting", "kept until the load");
    processor.getEqualizer().getFIRConfiguration().set (8, 1, 13);

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    auto root = readChunk (chunk);

    for (const auto* key :
         {"Tovi3StateAPILevel", "Tovi3TotalNumInChannelsWhenSaved", "Tovi3TotalNumOutChannelsWhenSaved"})
        root.removeProperty (key, nullptr);

    // Leaves the root type, VantAudioProcessorData and Parameters in place, so the chunk still
    // counts as the processor's own and is loaded, unlike the foreign tree in the earlier test.
    for (const auto* type :
         {"Tovi3", "ConvolutionPluginMainData", "EqualizerCore", "SpectrumAnalyzerConfiguration"})
        root.removeChild (root.getChildWithName (type), nullptr);

    const auto bare = writeChunk (root);
    processor.prepareLikeHost (processorStateSampleRate, processorStateBlockSize);
    processor.setStateInformation (bare.getData(), (int) bare.getSize());

    const auto settings = processor.getPluginState()->getStateCopy();
    EXPECT_TRUE (settings.hasType ("Tovi3"));
    // Neither count can be negative, so a sum of zero means no properties and no children.
    EXPECT_EQ (settings.getNumProperties() + settings.getNumChildren(), 0);
    // The library is installed, yet no default impulse steps in for the missing main data: the
    // arrangement ends up empty.
    EXPECT_EQ (processor.getMainData().getArrangement().getNumChannels(), 0);
    EXPECT_EQ (processor.getEqualizer().getFIRConfiguration().getOrder(), 6);
    // The analyzer's state is not left empty like the settings tree; it holds this value without
    // its node in the chunk.
    EXPECT_EQ ((double) processor.getAnalyzerConfiguration().getStateCopy()["ShineTrough"], 0.4);

    const auto input = tovi::test::makeBurst (2, 8 * processorStateBlockSize, 4 * processorStateBlockSize, 6);
    // With an empty arrangement the input must pass unchanged, hence a limit of exactly zero.
    EXPECT_LE (tovi::test::largestDifference (processor.render (input, {processorStateBlockSize}), input),
               0.0f);
}
