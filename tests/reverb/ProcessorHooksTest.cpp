/*
 * Asks a freshly built processor, never prepared and with no library installed, for the fixed
 * answers that a host and the shared plug-in code rely on. Most answers sit in one table of name,
 * answer and expected value. The other tests cover the acknowledgements text, the bus layouts, the
 * number of processing channels and the user impulse folder, where the result depends on what was
 * set beforehand.
 */
#include "reverb/ReverbTestSupport.h"

#include <gtest/gtest.h>

using tovi::test::Installation;
using tovi::test::ReverbUnderTest;

TEST (ProcessorHooks, answerWhatThePlugInIs)
{
    Installation installation;
    ReverbUnderTest processor (installation.folders);
    const auto skin = processor.getSkinStoreInfo();

    // Both sides are juce::var, so strings, numbers and truth values fit in one table. The hooks
    // are called while the table is built, before the first comparison.
    struct Row
    {
        const char* hook;
        juce::var answer, expected;
    };

    const Row rows[] = {
        {"getName", processor.getName(), "Tovi3"},
        {"getVersionString", processor.getVersionString(), "1.1.038"},
        {"getProductNamePrefix", processor.getProductNamePrefix().toString(), "Tovi3 "},
        {"getNumPrograms", processor.getNumPrograms(), 1},
        {"getCurrentProgram", processor.getCurrentProgram(), 0},
        {"getProgramName", processor.getProgramName (0), ""},
        {"acceptsMidi", processor.acceptsMidi(), false},
        {"producesMidi", processor.producesMidi(), false},
        {"hasEditor", processor.hasEditor(), false},
        {"createEditor is null", processor.createEditor() == nullptr, true},
        {"supportsDoublePrecisionProcessing", processor.supportsDoublePrecisionProcessing(), false},
        {"getTailLengthSeconds outside VST3", processor.getTailLengthSeconds(), 0.0},
        {"getPresetFormatName", Tovi3AudioProcessor::getPresetFormatName(), "Tovi3Preset"},
        {"skin client", skin.clientId.toString(), "Tovi3SKIN"},
        {"skin text", skin.text, ""},
        {"skin groups", skin.groups.size(), 3},
        {"skin group 1", skin.groups[0].toString(), "FlatDesignColourGroup"},
        {"skin group 2", skin.groups[1].toString(), "DiagramColourGroup"},
        {"skin group 3", skin.groups[2].toString(), "SpectrumDisplayColourGroup"},
        {"getUserImpulsesDirectoryKey", processor.getUserImpulsesDirectoryKey().toString(),
         "ToviUserImpulsesDirectory"},
        {"getLibraryId", processor.getLibraryId(), "ToviUserImpulsesDirectory"},
        {"getMaxNumInputChannels", processor.getMaxNumInputChannels(), 2},
        {"getMaxNumOutputChannels", processor.getMaxNumOutputChannels(), 2},
        {"getAdditionalAboutText", processor.getAdditionalAboutText(), ""},
        {"getTopBarText", processor.getTopBarText(), ""},
        {"storesParametersInState", processor.storesParametersInState(), true},
        {"usesStandardStateFormat", processor.usesStandardStateFormat(), true},
        {"fadesOnPresetLoad", processor.fadesOnPresetLoad(), true},
        {"getExtraLatencySamples", processor.getExtraLatencySamples (48000.0), 0},
        {"getLatencySamples", processor.getLatencySamples(), 0},
    };

    // EXPECT lets the loop go on after a mismatch, so one run names every hook that answers
    // wrongly.
    for (const auto& row : rows)
        EXPECT_EQ (row.answer, row.expected) << row.hook;
}

TEST (ProcessorHooks, acknowledgementsThankWithoutNamesAndCreditTheLinkedLibraries)
{
    Installation installation;
    ReverbUnderTest processor (installation.folders);
    const auto text = processor.getAcknowledgementsText();

    EXPECT_TRUE (text.startsWith ("\n"));
    // Taken from the linked JUCE at run time, so an upgrade of the library needs no change here.
    EXPECT_TRUE (text.contains (juce::SystemStats::getJUCEVersion()));

    for (const auto* library : {"VST3 SDK", "FST", "libsoxr", "FLAC", "Vorbis", "zlib", "libpng", "libjpeg"})
        EXPECT_TRUE (text.contains (library)) << library;
}

TEST (ProcessorHooks, mainBusesMayBeMonoOrStereoAndMonoMayFeedStereo)
{
    Installation installation;
    ReverbUnderTest processor (installation.folders);

    struct Row
    {
        int inputs, outputs;
        bool supported;
    };

    // The sides may differ in one direction only: 1 in and 2 out is accepted, 2 in and 1 out is
    // not. An effect needs an input, so 0 in is refused for either output.
    const Row rows[] = {
        {1, 1, true}, {2, 2, true}, {1, 2, true}, {2, 1, false}, {0, 2, false}, {0, 1, false}, {3, 3, false},
    };

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        // No input is expressed as a disabled bus, so the layout still has one entry on each side.
        layout.inputBuses.add (row.inputs == 0 ? juce::AudioChannelSet::disabled()
                                               : juce::AudioChannelSet::canonicalChannelSet (row.inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (row.outputs));

        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), row.supported)
            << row.inputs << " in, " << row.outputs << " out";
    }
}

TEST (ProcessorHooks, processingChannelsAreTheSmallerSide)
{
    Installation installation;
    ReverbUnderTest processor (installation.folders);

    // Only the input bus is changed. The assertion matters, because with a refused layout the next
    // line would say nothing about mono input.
    ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
    EXPECT_EQ (processor.getNumProcessingChannels(), 1);
}

TEST (ProcessorHooks, userImpulsesDirectoryIsEmptyWithoutAStoredAbsolutePath)
{
    Installation installation;
    ReverbUnderTest processor (installation.folders);
    auto& file = *processor.getProperties().propertiesFile;

    // The values are stored after construction, because the constructor puts a default folder in
    // place of an empty or relative path. The getters must therefore look at the stored value on
    // each call.
    for (const auto* stored : {"", "relative/path"})
    {
        file.setValue ("ImpulseLibraryPath", stored);
        // A relative path must give an empty File: juce::File expects absolute paths, and a
        // relative one has no folder of its own to start from.
        EXPECT_EQ (processor.getUserImpulsesDirectory(), juce::File()) << stored;
        EXPECT_TRUE (processor.getBaseDirectoryPath().isEmpty()) << stored;
    }
}
