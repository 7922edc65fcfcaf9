/*
 * Checks the chunk that a processor saves and loads: its keys, types and order, how missing or
 * damaged data is treated, and what a host load may replace but a preset load may not. Chunks come
 * from a second TestProcessor, from trees turned into bytes with chunkOf, or from bytes written
 * one by one. They go in through setStateInformation, or through applyStateData, which is told
 * whether the host or a preset is behind the load. The order of loads matters for the permanent
 * data, since the first host chunk that carries it normally wins.
 */
#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <stdexcept>
#include <vector>

using tovi::test::TestProcessor;

namespace
{
// Keeps the order in which the tree holds its properties, so a comparison with a StringArray
// checks the order of the keys as well as their names.
juce::StringArray propertyNames (const juce::ValueTree& tree)
{
    juce::StringArray names;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());

    return names;
}

juce::StringArray childTypes (const juce::ValueTree& tree)
{
    juce::StringArray types;

    for (const auto& child : tree)
        types.add (child.getType().toString());

    return types;
}

juce::MemoryBlock stateSaveChunk (TestProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

/** Decoded with JUCE's own reader, which trusts the data: fine for chunks the test made. */
juce::ValueTree saveTree (TestProcessor& processor)
{
    const auto chunk = stateSaveChunk (processor);
    return juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
}

// Writes the same stream format as a saved chunk, so trees built by hand can be loaded like saved
// ones. The false makes the stream start at the beginning of the block instead of appending.
juce::MemoryBlock chunkOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream stream (chunk, false);
    tree.writeToStream (stream);
    return chunk;
}

// Takes the way a host takes, so the load counts as a host load and not as a preset load. JUCE
// passes the size as an int, hence the cast.
void hostLoad (TestProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

void hostLoad (TestProcessor& processor, const juce::ValueTree& tree)
{
    hostLoad (processor, chunkOf (tree));
}

float stateValueOf (juce::AudioProcessorParameter* parameter)
{
    return parameter->getValue();
}

struct ProcessorListener : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        // Indexing a std::map adds a missing key with 0, so the size of the map is the number of
        // different parameters announced and each value tells how often.
        ++changes[index];
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.parameterInfoChanged)
            ++parameterInfoChanges;
    }

    std::map<int, int> changes;
    int parameterInfoChanges = 0;
};

using MessageCounter = tovi::test::ChangeCounter;

/** A chunk of a source processor whose permanent data names the given preset. */
juce::MemoryBlock chunkWithActivePreset (const juce::String& preset)
{
    TestProcessor source;
    source.setActivePreset (preset);
    return stateSaveChunk (source);
}
} // namespace

//==============================================================================
TEST (ProcessorState, chunkIsJuceTreeStreamOfDataWithTheFrameworkKeysTypesAndOrder)
{
    TestProcessor processor;
    processor.independentState.setIntProperty ("GuiWidth", 1200);
    auto send =
        processor.getAuxManager()->addSend (new VantLib::AuxSend<float> (4242, "Room bus", 2, 512, {}));
    processor.setAuxSend (send, true);

    const auto chunk = stateSaveChunk (processor);
    ASSERT_GE (chunk.getSize(), 5u);
    // The stream starts with the root's type as a zero-terminated string, so "Data" takes five
    // bytes. The size is asserted first, so that memcmp stays inside the block.
    EXPECT_EQ (std::memcmp (chunk.getData(), "Data\0", 5), 0);

    const auto root = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
    ASSERT_TRUE (root.isValid());
    EXPECT_EQ (root.getType().toString(), "Data");
    EXPECT_EQ (propertyNames (root),
               juce::StringArray ("StateIsFresh", "KelvarnVersionNumber", "MainBusNumInputChannels",
                                  "MainBusNumOutputChannels", "TestKey"));
    // The type of a property is part of the stream, so it is checked apart from the value: the
    // cast alone would accept an int or a text in place of a bool.
    EXPECT_TRUE (root["StateIsFresh"].isBool());
    EXPECT_TRUE (static_cast<bool> (root["StateIsFresh"]));
    EXPECT_TRUE (root["KelvarnVersionNumber"].isInt());
    EXPECT_EQ (static_cast<int> (root["KelvarnVersionNumber"]), 11038);
    EXPECT_TRUE (root["MainBusNumInputChannels"].isInt());
    EXPECT_EQ (static_cast<int> (root["MainBusNumInputChannels"]), 2);
    EXPECT_EQ (static_cast<int> (root["MainBusNumOutputChannels"]), 2);
    EXPECT_EQ (childTypes (root), juce::StringArray ("VantAudioProcessorData", "Parameters"));

    const auto processorData = root.getChildWithName ("VantAudioProcessorData");
    EXPECT_EQ (propertyNames (processorData),
               juce::StringArray ("activeAudioChannels", "Algorithm", "OverSamplingFactor",
                                  "OverSamplingFactorOffline", "OverSamplingCutOffNyquist",
                                  "OverSamplingBandlimitFilterSize", "OverSamplingUseMinimumPhase",
                                  "OverSamplingMinimumPhaseOrder"));
    EXPECT_TRUE (processorData["activeAudioChannels"].isInt());
    EXPECT_EQ (static_cast<int> (processorData["activeAudioChannels"]), -1);
    EXPECT_EQ (static_cast<int> (processorData["Algorithm"]), 1);
    EXPECT_EQ (static_cast<int> (processorData["OverSamplingFactor"]), 1);
    EXPECT_EQ (static_cast<int> (processorData["OverSamplingFactorOffline"]), 0);
    EXPECT_TRUE (processorData["OverSamplingCutOffNyquist"].isDouble());
    EXPECT_EQ (static_cast<double> (processorData["OverSamplingCutOffNyquist"]), 0.93);
    EXPECT_EQ (static_cast<int> (processorData["OverSamplingBandlimitFilterSize"]), 64);
    EXPECT_FALSE (static_cast<bool> (processorData["OverSamplingUseMinimumPhase"]));
    EXPECT_EQ (static_cast<int> (processorData["OverSamplingMinimumPhaseOrder"]), 4);
    EXPECT_EQ (childTypes (processorData), juce::StringArray ("PermanentData"));

    const auto permanent = processorData.getChildWithName ("PermanentData");
    EXPECT_EQ (propertyNames (permanent),
               juce::StringArray ("activePresetModified", "forceAudioUnitHighResolution"));
    EXPECT_TRUE (permanent["activePresetModified"].isBool());
    EXPECT_TRUE (permanent["forceAudioUnitHighResolution"].isBool());
    EXPECT_TRUE (static_cast<bool> (permanent["forceAudioUnitHighResolution"]));
    EXPECT_EQ (childTypes (permanent), juce::StringArray ("AuxSendState", "PresetIndependentState"));
    EXPECT_EQ (static_cast<int> (permanent.getChildWithName ("PresetIndependentState")["GuiWidth"]), 1200);

    const auto auxState = permanent.getChildWithName ("AuxSendState");
    EXPECT_EQ (propertyNames (auxState), juce::StringArray ("id", "displayName", "AuxSendIsActive"));
    EXPECT_TRUE (auxState["id"].isInt64());
    EXPECT_EQ (static_cast<juce::int64> (auxState["id"]), 4242);
    EXPECT_TRUE (auxState["displayName"].isString());
    EXPECT_EQ (auxState["displayName"].toString(), "Room bus");
    EXPECT_TRUE (static_cast<bool> (auxState["AuxSendIsActive"]));

    // The live permanent data holds what was saved.
    EXPECT_TRUE (processor.getPermanentData().isEquivalentTo (permanent));

    const auto parameters = root.getChildWithName ("Parameters");
    // A parameter with an ID is stored under "id_" and that ID, one without under "p" and its
    // index, here 2. The leading marker tells a later load that the ID keys may be used.
    EXPECT_EQ (propertyNames (parameters), juce::StringArray ("parametersAreIDs", "id_GAIN", "id_MIX", "p2"));
    EXPECT_TRUE (parameters["parametersAreIDs"].isInt());
    EXPECT_EQ (static_cast<int> (parameters["parametersAreIDs"]), 1);

    for (const auto* key : {"id_GAIN", "id_MIX", "p2"})
        EXPECT_TRUE (parameters[key].isDouble()) << key;

    // 0.5, 1.0 and 0.25 are exact in binary, so they pass from float to double unchanged and can
    // be compared without a tolerance.
    EXPECT_EQ (static_cast<double> (parameters["id_GAIN"]), 0.5);
    EXPECT_EQ (static_cast<double> (parameters["id_MIX"]), 1.0);
    EXPECT_EQ (static_cast<double> (parameters["p2"]), 0.25);
}

TEST (ProcessorState, inactiveSendIsSavedAsNotActiveAndNoSendAsAnEmptyTree)
{
    TestProcessor processor;
    EXPECT_EQ (saveTree (processor)
                   .getChildWithName ("VantAudioProcessorData")
                   .getChildWithName ("PermanentData")
                   .getChildWithName ("AuxSendState")
                   .getNumProperties(),
               0);

    processor.setAuxSend (new VantLib::AuxSend<float> (77, "Kept", 2, 512, {}), false);
    const auto auxState = saveTree (processor)
                              .getChildWithName ("VantAudioProcessorData")
                              .getChildWithName ("PermanentData")
                              .getChildWithName ("AuxSendState");

    EXPECT_EQ (static_cast<juce::int64> (auxState["id"]), 77);
    EXPECT_FALSE (static_cast<bool> (auxState["AuxSendIsActive"]));
}

TEST (ProcessorState, repeatedSavesKeepThePermanentChildrenLastAndSingle)
{
    TestProcessor processor;
    // A save puts the two children into the live permanent data. A second save must replace them
    // rather than add another pair, also when the data changed in between.
    saveTree (processor);
    processor.setPermanentFlag ("topBarVisible", true);
    saveTree (processor);

    EXPECT_EQ (childTypes (processor.getPermanentData()),
               juce::StringArray ("AuxSendState", "PresetIndependentState"));
}

TEST (ProcessorState, savedParametersOversamplingAndProductKeysComeBackOnAFreshInstance)
{
    TestProcessor source;
    source.gain->setValueNotifyingHost (0.8f);
    source.plain->setValue (0.6f);

    auto& configuration = source.getOversamplingConfiguration();
    configuration.setAlgorithm (VantLib::OverSamplingConfiguration::GenerationV2FIR);
    // Each value differs from what a new processor saves (1, 0, 0.93, 64, false and 4), so a field
    // that was not restored would show.
    configuration.current = {4, 8, 0.8, 128, true, 6};
    source.setActivePresetModified (false); // as after the preset box saved a preset

    const auto chunk = stateSaveChunk (source);

    TestProcessor target;
    ProcessorListener listener;
    target.addListener (&listener);
    MessageCounter loaded (target.getStateLoadedBroadcaster());

    hostLoad (target, chunk);

    EXPECT_NEAR (stateValueOf (target.gain), 0.8f, 1.0e-6f);
    EXPECT_NEAR (stateValueOf (target.mix), 1.0f, 1.0e-6f);
    EXPECT_NEAR (target.plain->getValue(), 0.6f, 1.0e-6f);
    EXPECT_EQ (target.loadCalls, 1);
    EXPECT_EQ (target.lastLoadedTestKey, "saved");
    EXPECT_FALSE (target.lastLoadWasPresetLoad);
    EXPECT_EQ (target.getRestoredVersionNumber(), 11038);
    EXPECT_EQ (target.getRestoredMainBusInputChannels(), 2);
    EXPECT_EQ (target.getRestoredMainBusOutputChannels(), 2);
    EXPECT_TRUE (target.isStateFresh());
    EXPECT_FALSE (target.isProcessingSuspended());
    EXPECT_EQ (target.getSuspendCount(), 0);

    const auto& loadedConfiguration = target.getOversamplingConfiguration();
    EXPECT_EQ (loadedConfiguration.algorithm, VantLib::OverSamplingConfiguration::GenerationV2FIR);
    EXPECT_EQ (loadedConfiguration.current.factor, 4);
    EXPECT_EQ (loadedConfiguration.current.factorOffline, 8);
    EXPECT_EQ (loadedConfiguration.current.cutOffNyquist, 0.8);
    EXPECT_EQ (loadedConfiguration.current.bandlimitFilterSize, 128);
    EXPECT_TRUE (loadedConfiguration.current.useMinimumPhase);
    EXPECT_EQ (loadedConfiguration.current.minimumPhaseOrder, 6);

    // About 100 ms later every parameter is announced once; that is no change by the user. The
    // refresh is a one-shot timer that announces synchronously: once it stopped, none follows.
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return listener.changes.size() == 3; }, 10000));
    // With the timer stopped the counts are final, so the exact comparison also shows a parameter
    // announced twice.
    EXPECT_FALSE (target.isParameterRefreshPending());
    EXPECT_EQ (listener.changes, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ (loaded.dispatch(), 1);
    EXPECT_FALSE (target.isActivePresetModified());

    // While the load settles only the user's change counts: a knob turned within its gesture.
    target.gain->beginChangeGesture();
    target.gain->setValueNotifyingHost (0.1f);
    target.gain->endChangeGesture();
    EXPECT_TRUE (target.isActivePresetModified());

    // The listener is declared after the target and so destroyed before it; left registered, it
    // would be a dangling pointer in the target.
    target.removeListener (&listener);
}

TEST (ProcessorState, refreshAfterALoadNeverPutsBackAValueThatALaterLoadSet)
{
    /** Takes a new value right after its value was read, as when a load on another thread sets
        it between the refresh's reading and its announcement. */
    class SetAfterRead : public juce::AudioProcessorParameter
    {
    public:
        float getValue() const override
        {
            const float read = value;

            // exchange tests and clears the flag in one step, so the change happens once, after
            // the first read that follows arming.
            if (setsAfterNextRead.exchange (false))
                value = valueOfTheLaterLoad;

            // Hands out the value from before the change: the caller holds 0.25 while the
            // parameter is already at 0.9.
            return read;
        }

        void setValue (float newValue) override { value = newValue; }
        float getDefaultValue() const override { return 0.25f; }
        juce::String getName (int) const override { return "SetAfterRead"; }
        juce::String getLabel() const override { return {}; }
        float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }

        const float valueOfTheLaterLoad = 0.9f;
        mutable std::atomic<float> value{0.25f};
        mutable std::atomic<bool> setsAfterNextRead{false};
    };

    TestProcessor processor;
    // JUCE's addParameter takes ownership, so the raw pointer is not deleted here and stays valid
    // as long as the processor. The new parameter gets index 3, after the three of TestProcessor.
    auto* parameter = new SetAfterRead();
    processor.addParameter (parameter);
    ProcessorListener listener;
    processor.addListener (&listener);

    // The chunk holds no value for the new parameter, so the load gives it its default of 0.25 and
    // starts the delayed refresh.
    juce::ValueTree root ("Data");
    juce::ValueTree parameters ("Parameters");
    parameters.setProperty ("parametersAreIDs", 1, nullptr);
    root.appendChild (parameters, nullptr);
    hostLoad (processor, root);

    // Armed after the load, so that a read by the load itself cannot use it up. The next read is
    // the one of the refresh.
    parameter->setsAfterNextRead = true;
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return listener.changes.count (3) > 0; }, 2000));
    processor.removeListener (&listener);

    EXPECT_FALSE (parameter->setsAfterNextRead.load()); // the refresh read it
    // A refresh that wrote back what it had read would leave 0.25 here instead of 0.9.
    EXPECT_EQ (parameter->value.load(), parameter->valueOfTheLaterLoad);
}

TEST (ProcessorState, chunkSavedAfterTheFreshTimeLoadsAsNotFresh)
{
    TestProcessor source;
    source.endFreshState();
    const auto chunk = stateSaveChunk (source);

    TestProcessor target;
    hostLoad (target, chunk);
    EXPECT_FALSE (target.isStateFresh());
}

TEST (ProcessorState, treeWithoutKeysTakesEveryDefault)
{
    TestProcessor processor;
    processor.getOversamplingConfiguration().current.factor = 4;
    processor.gain->setValueNotifyingHost (0.9f);

    // The type of the root is not checked: a tree named "Other" is applied like a chunk named
    // "Data". Its missing keys give not fresh, version 0 and -1 for both channel counts.
    hostLoad (processor, juce::ValueTree ("Other"));

    EXPECT_EQ (processor.loadCalls, 1);
    EXPECT_FALSE (processor.isStateFresh());
    EXPECT_EQ (processor.getRestoredVersionNumber(), 0);
    EXPECT_EQ (processor.getRestoredMainBusInputChannels(), -1);
    EXPECT_EQ (processor.getRestoredMainBusOutputChannels(), -1);
    EXPECT_EQ (processor.getOversamplingConfiguration().current.factor, 4); // no processor data: untouched
    EXPECT_NEAR (stateValueOf (processor.gain), 0.9f, 1.0e-6f);             // no parameters: untouched

    juce::ValueTree root ("Data");
    // An empty child differs from a missing one: now the processor data is read, and the missing
    // factor key sets the factor of 4 back to its default of 1.
    root.appendChild (juce::ValueTree ("VantAudioProcessorData"), nullptr);
    hostLoad (processor, root);
    EXPECT_EQ (processor.getOversamplingConfiguration().current.factor, 1);
    EXPECT_EQ (processor.getActiveAudioChannels(), -1);
}

//==============================================================================
struct ParameterKeyCase
{
    const char* name;
    std::vector<std::pair<const char*, juce::var>> keys;
    // False leaves the child out completely, which is not the same as a child without a key for
    // the parameter: there the default applies, here the old value stays.
    bool withParametersChild;
    float expectedMix;
};

class ProcessorStateParameterKeys : public ::testing::TestWithParam<ParameterKeyCase>
{
};

TEST_P (ProcessorStateParameterKeys, restoreTheValueOfTheFirstKeyThatApplies)
{
    TestProcessor processor;
    // 0.5 is neither the default of 1.0 nor a stored value in the table, so it shows when nothing
    // was restored.
    processor.mix->setValueNotifyingHost (0.5f);

    juce::ValueTree root ("Data");

    if (GetParam().withParametersChild)
    {
        juce::ValueTree parameters ("Parameters");

        for (const auto& [key, value] : GetParam().keys)
            parameters.setProperty (key, value, nullptr);

        root.appendChild (parameters, nullptr);
    }

    hostLoad (processor, root);
    EXPECT_NEAR (stateValueOf (processor.mix), GetParam().expectedMix, 1.0e-6f);
}

// The mix parameter has the ID MIX and the index 1. With the marker at 1, id_MIX is read first and
// p1 is the fallback; with the marker at 0 or absent, p1 gives 0.3 although id_MIX holds 0.7.
// Without a usable key the default 1.0 applies. 7.5 is clamped to 1 and -2 to 0, while NaN and
// infinity count as no number and give the default.
INSTANTIATE_TEST_SUITE_P (
    Cases, ProcessorStateParameterKeys,
    ::testing::Values (
        ParameterKeyCase{"idKeyFirst", {{"parametersAreIDs", 1}, {"id_MIX", 0.7}, {"p1", 0.3}}, true, 0.7f},
        ParameterKeyCase{"indexKeyWhenTheIdKeyIsMissing", {{"parametersAreIDs", 1}, {"p1", 0.3}}, true, 0.3f},
        ParameterKeyCase{
            "indexKeyWhenKeysAreNoIds", {{"parametersAreIDs", 0}, {"id_MIX", 0.7}, {"p1", 0.3}}, true, 0.3f},
        ParameterKeyCase{"indexKeyInOlderChunks", {{"id_MIX", 0.7}, {"p1", 0.3}}, true, 0.3f},
        ParameterKeyCase{"defaultWithoutAnyKey", {{"parametersAreIDs", 1}}, true, 1.0f},
        ParameterKeyCase{"unchangedWithoutParameters", {}, false, 0.5f},
        ParameterKeyCase{
            "damagedValueAboveOneIsClamped", {{"parametersAreIDs", 1}, {"id_MIX", 7.5}}, true, 1.0f},
        ParameterKeyCase{
            "damagedValueBelowZeroIsClamped", {{"parametersAreIDs", 1}, {"id_MIX", -2.0}}, true, 0.0f},
        ParameterKeyCase{"notANumberGivesTheDefault",
                         {{"parametersAreIDs", 1}, {"id_MIX", std::numeric_limits<double>::quiet_NaN()}},
                         true,
                         1.0f},
        ParameterKeyCase{"infinityGivesTheDefault",
                         {{"parametersAreIDs", 1}, {"id_MIX", std::numeric_limits<double>::infinity()}},
                         true,
                         1.0f}),
    [] (const auto& item) { return std::string (item.param.name); });

TEST (ProcessorState, productCanKeepParametersOnPresetLoads)
{
    struct KeepsMixOnPresets : public TestProcessor
    {
        bool shouldRestoreParameter (juce::AudioProcessorParameter* parameter, bool isPresetLoad) override
        {
            // Refuses just the pair of mix and a preset load, so the same chunk restores mix
            // through the host.
            return ! (isPresetLoad && parameter == mix);
        }
    };

    TestProcessor source;
    source.mix->setValueNotifyingHost (0.2f);
    source.gain->setValueNotifyingHost (0.3f);
    const auto chunk = stateSaveChunk (source);

    KeepsMixOnPresets preset, host;
    // The last two arguments say that the load is not from the host and is a preset load.
    preset.applyStateData (chunk.getData(), (int) chunk.getSize(), false, true);
    hostLoad (host, chunk);

    EXPECT_NEAR (stateValueOf (preset.mix), 1.0f, 1.0e-6f);
    EXPECT_NEAR (stateValueOf (preset.gain), 0.3f, 1.0e-6f);
    EXPECT_TRUE (preset.lastLoadWasPresetLoad);
    EXPECT_NEAR (stateValueOf (host.mix), 0.2f, 1.0e-6f);
}

//==============================================================================
namespace
{
/** Loads the data and checks what every load must do, whatever the data: no crash, the
    suspension lifted and exactly one change message. */
void expectSurvivedLoad (TestProcessor& processor, MessageCounter& loaded, const void* data, size_t size)
{
    // dispatch gives a running total, and callers reuse one counter for many loads, so the check
    // is made against the count before.
    const int before = loaded.count;
    processor.setStateInformation (data, (int) size);

    ASSERT_EQ (loaded.dispatch(), before + 1);
    ASSERT_EQ (processor.getSuspendCount(), 0);
    ASSERT_FALSE (processor.isProcessingSuspended());
}

/** Checks that a load of unreadable data only cleared the fresh-state flag. */
void expectOnlyFreshFlagCleared (TestProcessor& processor)
{
    EXPECT_FALSE (processor.isStateFresh());
    EXPECT_EQ (processor.loadCalls, 0);
    // -1 is the value before a readable chunk was applied; a readable chunk without a version
    // would give 0.
    EXPECT_EQ (processor.getRestoredVersionNumber(), -1);
    EXPECT_NEAR (stateValueOf (processor.gain), 0.9f, 1.0e-6f);
    EXPECT_FALSE (processor.isParameterRefreshPending());
}
} // namespace

TEST (ProcessorStateRobustness, emptyChunkOnlyClearsTheFreshFlag)
{
    TestProcessor processor;
    // The base class pointer gives access to setValue, which does not notify the host; 0.9 is the
    // value that expectOnlyFreshFlagCleared looks for.
    static_cast<juce::AudioProcessorParameter*> (processor.gain)->setValue (0.9f);
    MessageCounter loaded (processor.getStateLoadedBroadcaster());

    const char zero[] = {0};
    // Three kinds of nothing: a null pointer, a valid pointer with size 0, and a single zero byte,
    // which reads as an empty root name.
    expectSurvivedLoad (processor, loaded, nullptr, 0);
    expectSurvivedLoad (processor, loaded, zero, 0);
    expectSurvivedLoad (processor, loaded, zero, 1);

    expectOnlyFreshFlagCleared (processor);
}

TEST (ProcessorStateRobustness, everyTruncationOfAValidChunkOnlyClearsTheFreshFlag)
{
    TestProcessor source;
    source.setActivePreset ("Factory Presets/Hall.Tovi3Preset");
    const auto chunk = stateSaveChunk (source);

    TestProcessor processor;
    static_cast<juce::AudioProcessorParameter*> (processor.gain)->setValue (0.9f);
    MessageCounter loaded (processor.getStateLoadedBroadcaster());

    // Runs from 0 up to one byte short of the whole chunk. One processor takes all of them, so a
    // single truncation that was applied would show in loadCalls at the end.
    for (size_t length = 0; length < chunk.getSize(); ++length)
    {
        // A copy of just this length, so that a reader going too far leaves the block instead of
        // finding the rest of the valid chunk.
        const juce::MemoryBlock truncated (chunk.getData(), length);
        expectSurvivedLoad (processor, loaded, truncated.getData(), length);
    }

    expectOnlyFreshFlagCleared (processor);
    EXPECT_EQ (processor.getActivePreset(), "");
}

TEST (ProcessorStateRobustness, aLoadReportsWhetherAReadableChunkWasApplied)
{
    TestProcessor source;
    const auto chunk = stateSaveChunk (source);
    const juce::MemoryBlock truncated (chunk.getData(), chunk.getSize() - 1);
    const juce::MemoryBlock garbage ("not a chunk", 11), empty;

    struct Case
    {
        const char* name;
        const juce::MemoryBlock& data;
        bool applied;
    };

    for (const auto& c : {Case{"whole chunk", chunk, true}, Case{"empty", empty, false},
                          Case{"truncated", truncated, false}, Case{"garbage", garbage, false}})
    {
        TestProcessor processor;
        MessageCounter loaded (processor.getStateLoadedBroadcaster());

        EXPECT_EQ (processor.applyStateData (c.data.getData(), (int) c.data.getSize(), false, true),
                   c.applied)
            << c.name;
        EXPECT_EQ (loaded.dispatch(), 1) << c.name << ": the change message follows either way";
    }
}

TEST (ProcessorStateRobustness, randomBytesNeverCrashTheReader)
{
    TestProcessor processor;
    MessageCounter loaded (processor.getStateLoadedBroadcaster());
    // A fixed seed gives the same thousand inputs on each run, so a failure can be repeated. By
    // chance some bytes may form a readable chunk; therefore the survival is checked and not the
    // fresh flag.
    juce::Random random (20240611);

    for (int i = 0; i < 1000; ++i)
    {
        juce::MemoryOutputStream bytes;

        // Half of them start like a chunk, so that the reader gets past the root's name.
        if (i % 2 == 0)
            bytes.write ("Data", 5);

        const int length = random.nextInt (400);

        for (int b = 0; b < length; ++b)
            bytes.writeByte ((char) random.nextInt (256));

        expectSurvivedLoad (processor, loaded, bytes.getData(), bytes.getDataSize());
    }
}

TEST (ProcessorStateRobustness, chunkClaimingTwoBillionChildrenIsUnreadable)
{
    // JUCE's compressed count: a size byte, then the magnitude's bytes, lowest first.
    const std::vector<std::vector<juce::uint8>> claims{{0x04, 0xff, 0xff, 0xff, 0x7f},  // 2^31 - 1
                                                       {0x04, 0x00, 0x00, 0x00, 0x80}}; // 2^31

    for (const auto& claim : claims)
    {
        TestProcessor processor;
        static_cast<juce::AudioProcessorParameter*> (processor.gain)->setValue (0.9f);
        MessageCounter loaded (processor.getStateLoadedBroadcaster());

        juce::MemoryOutputStream bytes;
        bytes.write ("Data", 5);
        // No properties, then the claimed number of children, then one real, empty child. That
        // child can be read, but the data ends there, far short of the claim; 2^31 also does not
        // fit into a positive int.
        bytes.writeCompressedInt (0);
        bytes.write (claim.data(), claim.size());
        bytes.write ("Parameters", 11);
        bytes.writeCompressedInt (0);
        bytes.writeCompressedInt (0);

        expectSurvivedLoad (processor, loaded, bytes.getData(), bytes.getDataSize());
        expectOnlyFreshFlagCleared (processor);
    }
}

TEST (ProcessorStateRobustness, hundredThousandNestedTreesAreUnreadable)
{
    constexpr int depth = 100000;
    juce::MemoryOutputStream bytes;

    // Each level but the last takes five bytes: the name "n" with its zero, a property count of 0
    // and a child count of 1. The stream is well formed, but a reader that calls itself for each
    // level would need 100000 nested calls.
    for (int level = 0; level < depth; ++level)
    {
        bytes.write ("n", 2);
        bytes.writeCompressedInt (0);
        bytes.writeCompressedInt (level + 1 < depth ? 1 : 0);
    }

    TestProcessor processor;
    static_cast<juce::AudioProcessorParameter*> (processor.gain)->setValue (0.9f);
    MessageCounter loaded (processor.getStateLoadedBroadcaster());

    expectSurvivedLoad (processor, loaded, bytes.getData(), bytes.getDataSize());
    expectOnlyFreshFlagCleared (processor);
}

TEST (ProcessorStateRobustness, exhaustedMemoryWhileLoadingCountsAsUnreadableData)
{
    struct RunsOutOfMemory : public TestProcessor
    {
        // Stands for memory running out in the middle of an otherwise good load. The exception
        // must not reach the host, and the suspension and the change message have to be dealt with
        // as after a normal load.
        void loadState (const juce::ValueTree&, bool) override { throw std::bad_alloc(); }
    };

    TestProcessor source;
    const auto chunk = stateSaveChunk (source);

    RunsOutOfMemory processor;
    MessageCounter loaded (processor.getStateLoadedBroadcaster());

    expectSurvivedLoad (processor, loaded, chunk.getData(), chunk.getSize());
    // The chunk of a new source is saved as fresh, so this false shows that the load was counted
    // as unreadable.
    EXPECT_FALSE (processor.isStateFresh());
}

TEST (ProcessorStateRobustness, otherExceptionsLeaveTheProcessorRunning)
{
    struct Throws : public TestProcessor
    {
        // An exception other than bad_alloc goes through to the caller, so the suspension has to
        // be given back while the stack unwinds.
        void loadState (const juce::ValueTree&, bool) override { throw std::runtime_error ("product"); }
    };

    TestProcessor source;
    const auto chunk = stateSaveChunk (source);

    Throws processor;
    EXPECT_THROW (hostLoad (processor, chunk), std::runtime_error);
    EXPECT_EQ (processor.getSuspendCount(), 0);
    EXPECT_FALSE (processor.isProcessingSuspended());
}

//==============================================================================
TEST (ProcessorStatePermanentData, onlyTheFirstHostChunkReplacesIt)
{
    TestProcessor processor;
    hostLoad (processor, chunkWithActivePreset ("first"));
    // The first host chunk has set the permanent data, so this one leaves it alone. The preset
    // load further down does not replace it either.
    hostLoad (processor, chunkWithActivePreset ("second"));
    EXPECT_EQ (processor.getActivePreset(), "first");

    const auto preset = chunkWithActivePreset ("preset");
    processor.applyStateData (preset.getData(), (int) preset.getSize(), false, true);
    EXPECT_EQ (processor.getActivePreset(), "first");

    // The permanent data remembers the version of the chunk it came from, here the 11038 that
    // TestProcessor saves.
    EXPECT_EQ (static_cast<int> (processor.getPermanentData()["firstReconstructedVersionNumberID"]), 11038);
}

TEST (ProcessorStatePermanentData, chunkWithoutPermanentDataLeavesItForALaterHostChunk)
{
    juce::ValueTree root ("Data");
    // Processor data without a PermanentData child does not use up the one replacement, so the
    // next host chunk still sets the preset name.
    root.appendChild (juce::ValueTree ("VantAudioProcessorData"), nullptr);

    TestProcessor processor;
    hostLoad (processor, root);
    hostLoad (processor, chunkWithActivePreset ("later"));

    EXPECT_EQ (processor.getActivePreset(), "later");
}

TEST (ProcessorStatePermanentData, restoresModifiedFlagHighResolutionAndPresetIndependentState)
{
    TestProcessor source;
    source.setActivePresetModified (true);
    source.setForceAudioUnitHighResolution (false);
    source.independentState.setIntProperty ("GuiWidth", 1300);
    // Put into the live tree so that the chunk already carries an older version number. The load
    // has to keep this 10900 and not write 11038 over it.
    source.getPermanentData().setProperty ("firstReconstructedVersionNumberID", 10900, nullptr);
    const auto chunk = stateSaveChunk (source);

    TestProcessor preset;
    preset.applyStateData (chunk.getData(), (int) chunk.getSize(), false, true);
    EXPECT_FALSE (preset.isActivePresetModified());
    EXPECT_TRUE (preset.forcesAudioUnitHighResolution());
    EXPECT_EQ (preset.independentState.getInt ("GuiWidth", 0), 0);

    TestProcessor host;
    host.independentState.setIntProperty ("GuiHeight", 700);
    ProcessorListener listener;
    host.addListener (&listener);
    hostLoad (host, chunk);
    host.removeListener (&listener);

    EXPECT_TRUE (host.isActivePresetModified());
    EXPECT_FALSE (host.forcesAudioUnitHighResolution());
    EXPECT_EQ (listener.parameterInfoChanges, 1);
    EXPECT_EQ (host.independentState.getInt ("GuiWidth", 0), 1300);
    EXPECT_EQ (host.independentState.getInt ("GuiHeight", 0), 0); // replaced whole
    EXPECT_EQ (static_cast<int> (host.getPermanentData()["firstReconstructedVersionNumberID"]), 10900);
}

TEST (ProcessorStatePermanentData, missingPresetIndependentStateEmptiesTheSettings)
{
    TestProcessor source;
    auto chunk = saveTree (source);
    auto permanent = chunk.getChildWithName ("VantAudioProcessorData").getChildWithName ("PermanentData");
    // The permanent data itself stays in the chunk, so the load does replace it, and the missing
    // child counts as empty settings.
    permanent.removeChild (permanent.getChildWithName ("PresetIndependentState"), nullptr);

    TestProcessor processor;
    processor.independentState.setIntProperty ("GuiWidth", 1300);
    hostLoad (processor, chunk);

    EXPECT_EQ (processor.independentState.getInt ("GuiWidth", 0), 0);
}

struct WindowCase
{
    const char* name;
    juce::AudioProcessor::WrapperType wrapper;
    // Counted from the construction of the processor, not from the first load.
    juce::int64 secondLoadAfterMs;
    const char* expectedPreset;
};

class ProcessorStateAaxWindow : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P (ProcessorStateAaxWindow, laterHostChunkReplacesPermanentDataOnlyWithinNinetySecondsInAax)
{
    // The wrapper type is taken over during construction, so it is set for this one object and
    // reset at once for those that follow.
    juce::AudioProcessor::setTypeOfNextNewPlugin (GetParam().wrapper);
    TestProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // The lambda holds a reference, so assigning now moves the processor's clock and no test has
    // to wait 90 seconds.
    juce::int64 now = processor.getConstructionTimeMs() + 1000;
    processor.setMillisecondClock ([&now] { return now; });

    hostLoad (processor, chunkWithActivePreset ("first"));
    now = processor.getConstructionTimeMs() + GetParam().secondLoadAfterMs;
    hostLoad (processor, chunkWithActivePreset ("second"));

    EXPECT_EQ (processor.getActivePreset(), GetParam().expectedPreset);
}

// In AAX a later host chunk replaces the permanent data while fewer than 90000 ms have passed:
// 89999 gives "second", 90000 gives "first". In VST the first chunk wins already after 30 seconds.
INSTANTIATE_TEST_SUITE_P (
    Cases, ProcessorStateAaxWindow,
    ::testing::Values (WindowCase{"aaxAfter30s", juce::AudioProcessor::wrapperType_AAX, 30000, "second"},
                       WindowCase{"aaxAfter89999ms", juce::AudioProcessor::wrapperType_AAX, 89999, "second"},
                       WindowCase{"aaxAfter90s", juce::AudioProcessor::wrapperType_AAX, 90000, "first"},
                       WindowCase{"vstAfter30s", juce::AudioProcessor::wrapperType_VST, 30000, "first"}),
    [] (const auto& item) { return std::string (item.param.name); });

//==============================================================================
TEST (ProcessorStateAuxSend, savedSendComesBackOnAFreshInstanceOfTheProcess)
{
    // Declared outside the block, which destroys the source before the target exists. Otherwise
    // the send's id would still be in use, and the target would not get it.
    juce::MemoryBlock chunk;

    {
        TestProcessor source;
        source.setAuxSend (
            source.getAuxManager()->addSend (new VantLib::AuxSend<float> (31337, "Drums", 2, 512, {})),
            false);
        chunk = stateSaveChunk (source);
    }

    TestProcessor target;
    // Prepared with blocks of 1024, so the restored send is sized for the target: its capacity is
    // 3072, three such blocks, and does not follow the 512 given to the source's send.
    target.prepareLikeHost (48000.0, 1024);
    hostLoad (target, chunk);

    const auto send = target.getInactiveAuxSend();
    ASSERT_NE (send, nullptr);
    EXPECT_EQ (target.getActiveAuxSend(), nullptr);
    EXPECT_EQ (send->getId(), 31337);
    EXPECT_EQ (send->getDisplayName(), "Drums");
    EXPECT_EQ (send->getNumChannels(), 2);
    EXPECT_EQ (send->getCapacity(), 3072);
    EXPECT_TRUE (target.getAuxManager()->sends.contains (send.get()));

    // The next save writes it again.
    const auto auxState = saveTree (target)
                              .getChildWithName ("VantAudioProcessorData")
                              .getChildWithName ("PermanentData")
                              .getChildWithName ("AuxSendState");
    EXPECT_EQ (static_cast<juce::int64> (auxState["id"]), 31337);
    EXPECT_EQ (auxState["displayName"].toString(), "Drums");
}

TEST (ProcessorStateAuxSend, sendOfALiveInstanceIsNotTakenByItsCopy)
{
    TestProcessor original;
    const auto send =
        original.getAuxManager()->addSend (new VantLib::AuxSend<float> (555, "Bus", 2, 512, {}));
    original.setAuxSend (send, true);
    const auto chunk = stateSaveChunk (original);

    TestProcessor copy;
    hostLoad (copy, chunk);

    EXPECT_EQ (copy.getActiveAuxSend(), nullptr);
    EXPECT_EQ (copy.getInactiveAuxSend(), nullptr);
    // A single send in the shared manager shows that the copy registered no second one with the
    // same id.
    EXPECT_EQ (original.getAuxManager()->sends.size(), 1);
    EXPECT_EQ (original.getActiveAuxSend(), send);
}

TEST (ProcessorStateAuxSend, instanceWithoutInputsPreparesItsSendForTheMaximumInputs)
{
    TestProcessor source;
    source.setAuxSend (source.getAuxManager()->addSend (new VantLib::AuxSend<float> (808, "Bus", 2, 512, {})),
                       true);
    auto chunk = stateSaveChunk (source);
    // Releases the send while the source lives on; otherwise its id would be taken, as in the test
    // above.
    source.setAuxSend (nullptr, true);

    TestProcessor target (
        TestProcessor::BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true));
    target.maxInputs = 6;
    hostLoad (target, chunk);

    const auto send = target.getActiveAuxSend();
    ASSERT_NE (send, nullptr);
    // The channel count comes from maxInputs, as the target has no input bus, and not from the 2
    // of the saved send.
    EXPECT_EQ (send->getNumChannels(), 6);
    EXPECT_EQ (send->getCapacity(), 512);
}

//==============================================================================
struct ChannelCase
{
    const char* name;
    int activeBefore;
    // True for a count that the processor chose by itself and not the user, which a stored count
    // may replace.
    bool automaticBefore;
    bool audioRan;
    int stored; // -2: the chunk stores no value
    bool fromHost;
    int expected;
    bool expectedAutomatic;
};

class ProcessorStateActiveChannels : public ::testing::TestWithParam<ChannelCase>
{
};

TEST_P (ProcessorStateActiveChannels, storedCountReplacesOnlyUnsetOrAutomaticChoices)
{
    const auto& c = GetParam();
    TestProcessor processor;
    processor.setActiveAudioChannelChoice (c.activeBefore, c.automaticBefore);
    processor.setAudioHasRun (c.audioRan);

    juce::ValueTree processorData ("VantAudioProcessorData");

    // -2 cannot be confused with the -1 that a chunk may really store for an unset count.
    if (c.stored != -2)
        processorData.setProperty ("activeAudioChannels", c.stored, nullptr);

    juce::ValueTree root ("Data");
    root.appendChild (processorData, nullptr);
    const auto chunk = chunkOf (root);
    processor.applyStateData (chunk.getData(), (int) chunk.getSize(), c.fromHost, false);

    EXPECT_EQ (processor.getActiveAudioChannels(), c.expected);
    EXPECT_EQ (processor.isActiveAudioChannelsAutomatic(), c.expectedAutomatic);
}

// An unset count takes the stored 1, and so does an automatic 2, which stops being automatic.
// Without a stored value an automatic 2 stays, but an automatic 1 goes back to -1 as long as no
// audio has run. A user's 2 stays against a stored 1, and a load that is not from the host leaves
// -1 alone.
INSTANTIATE_TEST_SUITE_P (
    Cases, ProcessorStateActiveChannels,
    ::testing::Values (ChannelCase{"unsetTakesTheStoredCount", -1, false, false, 1, true, 1, false},
                       ChannelCase{"automaticGivesWayToAStoredCount", 2, true, true, 1, true, 1, false},
                       ChannelCase{"automaticStaysWithoutAStoredCount", 2, true, true, -2, true, 2, true},
                       ChannelCase{"automaticMonoBeforeAudioIsUnsetByAChunkWithoutValue", 1, true, false, -2,
                                   true, -1, false},
                       ChannelCase{"automaticMonoAfterAudioStays", 1, true, true, -2, true, 1, true},
                       ChannelCase{"userChoiceStays", 2, false, false, 1, true, 2, false},
                       ChannelCase{"presetLoadChangesNothing", -1, false, false, 1, false, -1, false}),
    [] (const auto& item) { return std::string (item.param.name); });

//==============================================================================
TEST (ProcessorStateEngine, loadOfAPreparedInstanceResetsTheEngineOrPreparesAgain)
{
    TestProcessor source;
    const auto sameSettings = stateSaveChunk (source);
    source.getOversamplingConfiguration().setAlgorithm (VantLib::OverSamplingConfiguration::Juce);
    const auto otherAlgorithm = stateSaveChunk (source);

    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 256);
    const int prepares = processor.prepareCalls;
    const int resets = processor.resetCalls;

    hostLoad (processor, sameSettings);
    EXPECT_EQ (processor.prepareCalls, prepares);
    // Equal oversampling settings need a reset and no new preparation; a different algorithm makes
    // the processor prepare again.
    EXPECT_EQ (processor.resetCalls, resets + 1);

    hostLoad (processor, otherAlgorithm);
    EXPECT_EQ (processor.prepareCalls, prepares + 1);
}

TEST (ProcessorStateEngine, customFormatProductOnlyGetsItsOwnHooks)
{
    struct CustomFormat : public TestProcessor
    {
        // Switches the tree format off, so saving and loading go to the two hooks below and
        // loadState is not called.
        bool usesStandardStateFormat() override { return false; }
        void getCustomStateInformation (juce::MemoryBlock& destData) override
        {
            destData.replaceAll ("abc", 3);
        }
        void setCustomStateInformation (const void* data, int size) override
        {
            received = juce::MemoryBlock (data, (size_t) size);
        }
        juce::MemoryBlock received;
    };

    CustomFormat processor;
    MessageCounter loaded (processor.getStateLoadedBroadcaster());
    const auto chunk = [&]
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }();

    EXPECT_EQ (chunk, juce::MemoryBlock ("abc", 3));
    // Three such bytes are no readable tree, so true shows that the standard reader was passed by.
    EXPECT_TRUE (processor.applyStateData ("xyz", 3, true, false))
        << "the product's own format counts as read";
    EXPECT_EQ (processor.received, juce::MemoryBlock ("xyz", 3));
    EXPECT_EQ (loaded.dispatch(), 1);
    EXPECT_EQ (processor.loadCalls, 0);
    EXPECT_TRUE (processor.isStateFresh());
}
