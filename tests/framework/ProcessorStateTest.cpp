#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <map>

using tovi::test::TestProcessor;

namespace
{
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

juce::ValueTree saveTree (TestProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
}

struct ProcessorListener : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        ++changes[index];
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, int> changes;
};
} // namespace

TEST (ProcessorState, chunkHasTheDataRootWithTheFrameworkKeysInOrder)
{
    TestProcessor processor;
    processor.independentState.setIntProperty ("GuiWidth", 1200);

    const auto root = saveTree (processor);

    ASSERT_TRUE (root.isValid());
    EXPECT_EQ (root.getType().toString(), "Data");
    EXPECT_EQ (propertyNames (root),
               juce::StringArray ("StateIsFresh", "KelvarnVersionNumber", "MainBusNumInputChannels",
                                  "MainBusNumOutputChannels", "TestKey"));
    EXPECT_TRUE (static_cast<bool> (root["StateIsFresh"]));
    EXPECT_EQ (static_cast<int> (root["KelvarnVersionNumber"]), 11038);
    EXPECT_EQ (static_cast<int> (root["MainBusNumInputChannels"]), 2);
    EXPECT_EQ (childTypes (root), juce::StringArray ("VantAudioProcessorData", "Parameters"));

    const auto processorData = root.getChildWithName ("VantAudioProcessorData");
    EXPECT_EQ (static_cast<int> (processorData["activeAudioChannels"]), -1);

    const auto permanent = processorData.getChildWithName ("PermanentData");
    EXPECT_EQ (propertyNames (permanent),
               juce::StringArray ("activePresetModified", "forceAudioUnitHighResolution"));
    EXPECT_EQ (childTypes (permanent), juce::StringArray ("AuxSendState", "PresetIndependentState"));
    EXPECT_EQ (static_cast<int> (permanent.getChildWithName ("PresetIndependentState")["GuiWidth"]), 1200);

    const auto parameters = root.getChildWithName ("Parameters");
    EXPECT_EQ (propertyNames (parameters), juce::StringArray ("parametersAreIDs", "id_GAIN", "id_MIX", "p2"));
    EXPECT_EQ (static_cast<int> (parameters["parametersAreIDs"]), 1);
    EXPECT_TRUE (parameters["id_GAIN"].isDouble());
    EXPECT_EQ (static_cast<double> (parameters["id_GAIN"]), 0.5);
    EXPECT_EQ (static_cast<double> (parameters["p2"]), 0.25);
}

TEST (ProcessorState, repeatedSavesKeepThePermanentChildrenLastAndSingle)
{
    TestProcessor processor;
    saveTree (processor);
    saveTree (processor);

    EXPECT_EQ (childTypes (processor.permanentData),
               juce::StringArray ("AuxSendState", "PresetIndependentState"));
}

TEST (ProcessorState, savedParametersAndProductKeysComeBack)
{
    TestProcessor source;
    source.gain->setValueNotifyingHost (0.8f);
    source.plain->setValue (0.6f);

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    TestProcessor target;
    ProcessorListener listener;
    target.addListener (&listener);
    int loadedMessages = 0;

    struct Counter : juce::ChangeListener
    {
        explicit Counter (int& c)
            : count (c)
        {
        }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int& count;
    } counter (loadedMessages);

    target.stateLoadedBroadcaster.addChangeListener (&counter);
    target.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_NEAR (static_cast<juce::AudioProcessorParameter*> (target.gain)->getValue(), 0.8f, 1.0e-6f);
    EXPECT_NEAR (target.plain->getValue(), 0.6f, 1.0e-6f);
    EXPECT_EQ (target.loadCalls, 1);
    EXPECT_EQ (target.lastLoadedTestKey, "saved");
    EXPECT_EQ (target.restoredVersionNumber, 11038);
    EXPECT_FALSE (target.isSuspended());

    // About 100 ms later every parameter is announced once.
    EXPECT_TRUE (tovi::test::pumpMessagesUntil (
        [&] { return listener.changes.size() == 3 && loadedMessages > 0; }, 2000));
    tovi::test::pumpMessagesFor (200);
    EXPECT_EQ (listener.changes, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ (loadedMessages, 1);

    target.stateLoadedBroadcaster.removeChangeListener (&counter);
    target.removeListener (&listener);
}

TEST (ProcessorState, unreadableChunkOnlyClearsTheFreshFlag)
{
    TestProcessor processor;
    static_cast<juce::AudioProcessorParameter*> (processor.gain)->setValue (0.9f);

    const char empty[] = {0};
    processor.setStateInformation (empty, 1);
    processor.setStateInformation (nullptr, 0);

    EXPECT_FALSE (processor.stateIsFresh.load());
    EXPECT_EQ (processor.loadCalls, 0);
    EXPECT_NEAR (static_cast<juce::AudioProcessorParameter*> (processor.gain)->getValue(), 0.9f, 1.0e-6f);
    EXPECT_FALSE (processor.isSuspended());
}
