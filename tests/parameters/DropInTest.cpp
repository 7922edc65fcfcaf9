/*
 * Checks four drop-ins, each of which adds a fixed block of parameters to a processor. A drop-in
 * is built with an ID prefix and a name prefix. Its init then appends the block, after which the
 * parameters can be reached through getParameters and through named pointers. The order of the
 * init calls decides where each block lies in the processor's list. The remaining tests cover note
 * choices, ratio texts and time texts, and they too call init before using a parameter.
 */
#include "parameters/CompressorPluginDropIn.h"
#include "parameters/GateBasicPluginDropIn.h"
#include "parameters/RandomModulationPluginDropIn.h"
#include "parameters/TremoloPluginDropIn.h"

#include "modulation/TempoSyncTime.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

using namespace VantLib;

namespace
{
/** Only a parameter list. */
struct ParameterHolder : public tovi::test::BareProcessor
{
    ParameterHolder()
        : BareProcessor ("Holder")
    {
    }
};

juce::StringArray idsOf (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    juce::StringArray ids;

    for (auto* parameter : parameters)
        ids.add (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID);

    return ids;
}
} // namespace

TEST (DropIns, eachAddsItsBlockAfterTheProcessorsParametersInItsOwnOrderWithItsPrefixes)
{
    ParameterHolder processor;
    // The processor takes ownership of the raw pointer. One parameter ahead of the blocks makes
    // sure that no block relies on starting at index 0.
    processor.addParameter (
        new juce::AudioParameterFloat (juce::ParameterID ("FIRST", 1), "First", 0.0f, 1.0f, 0.0f));

    // Prefixes are joined without a separator, so the space at the end of "Tremolo " is needed. An
    // empty name prefix leaves the bare names.
    TremoloPluginDropIn tremolo ("AM", "Tremolo ");
    RandomModulationPluginDropIn random ("RM", {});
    CompressorPluginDropIn compressor ("CO", {});
    GateBasicPluginDropIn gate ("GA", {});

    // The order within each list is part of the check. Inserting a parameter in the middle of a
    // block moves the index of all that follow, including those of later blocks.
    const std::tuple<PluginDropIn*, juce::StringArray, juce::StringArray> blocks[] = {
        {&tremolo,
         {"AMSYNCTOBEAT", "AMFREQ", "AMSYNCTIME_NOTE", "AMDEPTH", "AMOFFSET", "AMTHASEDIFF", "AMLOGGAIN",
          "AMOSCTYPE", "AMSMOOTHING"},
         {"Tremolo Sync", "Tremolo Frequency", "Tremolo Note", "Tremolo Depth", "Tremolo Offset",
          "Tremolo Stereo", "Tremolo Log. Gain", "Tremolo Type", "Tremolo Smoothing"}},
        {&random,
         {"RMNUM_STAGES", "RMAM_RATE", "RMAM_DEPTH", "RMFM_RATE", "RMFM_DEPTH", "RMFEEDBACK_SYNC",
          "RMFEEDBACK_DELAY_TIME", "RMFEEDBACK_DELAY_NOTE", "RMFEEDBACK_AMOUNT", "RMCROSS_FEEDBACK_AMOUNT",
          "RMHIGHCUT"},
         {"Stages", "AM Rate", "AM Depth", "FM Rate", "FM Depth", "Sync", "Time", "Note", "Feedback",
          "X-Feed", "High Cut"}},
        {&compressor,
         {"CODYN_THRESHOLD", "CODYN_RATIO", "COATTACK_TIME", "CORELEASE_TIME", "CORMS_WINDOW"},
         {"Threshold", "Ratio", "Attack", "Release", "RMS Window"}},
        {&gate,
         {"GADYN_THRESHOLD", "GADYN_REDUCTION", "GAATTACK_TIME", "GAHOLD_TIME", "GARELEASE_TIME",
          "GARMS_WINDOW"},
         {"Threshold", "Reduction", "Attack", "Hold", "Release", "RMS Window"}},
    };

    // Index 0 belongs to "FIRST". The blocks then take 1 to 9, 10 to 20, 21 to 25 and 26 to 31.
    int nextIndex = 1;

    for (const auto& [dropIn, ids, names] : blocks)
    {
        SCOPED_TRACE (dropIn->getIdentifierPrefix());
        dropIn->init (processor);
        const auto& block = dropIn->getParameters();

        EXPECT_EQ (idsOf (block), ids);

        for (int i = 0; i < block.size(); ++i)
        {
            // Compares pointers: the drop-in lists the very objects that the processor holds.
            EXPECT_EQ (block[i], processor.getParameters()[nextIndex + i]);
            EXPECT_EQ (block[i]->getName (100), names[i]);
        }

        nextIndex += block.size();
    }

    // 1 + 9 + 11 + 5 + 6 = 32, so init added nothing beyond its block.
    EXPECT_EQ (processor.getParameters().size(), nextIndex);
}

TEST (DropIns, namedParametersAreTheOnesOfTheirSuffix)
{
    ParameterHolder processor;
    CompressorPluginDropIn compressor ("CO", {});
    GateBasicPluginDropIn gate ("GA", {});
    TremoloPluginDropIn tremolo ("AM", {});
    RandomModulationPluginDropIn random ("RM", {});

    // Has to run before the table below, which copies the pointers as they are at that moment.
    for (PluginDropIn* dropIn : std::initializer_list<PluginDropIn*>{&compressor, &gate, &tremolo, &random})
        dropIn->init (processor);

    // Covers all 31 parameters of the four blocks. Compressor and gate share member names such as
    // threshold, and the prefix in the ID tells them apart.
    const std::pair<juce::RangedAudioParameter*, const char*> named[] = {
        {compressor.threshold, "CODYN_THRESHOLD"},
        {compressor.ratio, "CODYN_RATIO"},
        {compressor.attackTime, "COATTACK_TIME"},
        {compressor.releaseTime, "CORELEASE_TIME"},
        {compressor.rmsWindow, "CORMS_WINDOW"},
        {gate.threshold, "GADYN_THRESHOLD"},
        {gate.reduction, "GADYN_REDUCTION"},
        {gate.attackTime, "GAATTACK_TIME"},
        {gate.holdTime, "GAHOLD_TIME"},
        {gate.releaseTime, "GARELEASE_TIME"},
        {gate.rmsWindow, "GARMS_WINDOW"},
        {tremolo.syncToBeat, "AMSYNCTOBEAT"},
        {tremolo.frequency, "AMFREQ"},
        {tremolo.syncTimeNote, "AMSYNCTIME_NOTE"},
        {tremolo.depth, "AMDEPTH"},
        {tremolo.offset, "AMOFFSET"},
        {tremolo.phaseDifference, "AMTHASEDIFF"},
        {tremolo.logGain, "AMLOGGAIN"},
        {tremolo.oscillatorType, "AMOSCTYPE"},
        {tremolo.smoothing, "AMSMOOTHING"},
        {random.numStages, "RMNUM_STAGES"},
        {random.amRate, "RMAM_RATE"},
        {random.amDepth, "RMAM_DEPTH"},
        {random.fmRate, "RMFM_RATE"},
        {random.fmDepth, "RMFM_DEPTH"},
        {random.feedbackSync, "RMFEEDBACK_SYNC"},
        {random.feedbackDelayTime, "RMFEEDBACK_DELAY_TIME"},
        {random.feedbackDelayNote, "RMFEEDBACK_DELAY_NOTE"},
        {random.feedbackAmount, "RMFEEDBACK_AMOUNT"},
        {random.crossFeedbackAmount, "RMCROSS_FEEDBACK_AMOUNT"},
        {random.highCut, "RMHIGHCUT"},
    };

    for (const auto& [parameter, id] : named)
    {
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE (parameter, nullptr) << id;
        EXPECT_EQ (parameter->paramID, id);
    }
}

TEST (DropIns, noteParametersOfferTheTwentyTwoNoteValuesStartingAtAQuarter)
{
    ParameterHolder processor;
    TremoloPluginDropIn tremolo ("AM", {});
    RandomModulationPluginDropIn random ("RM", {});
    tremolo.init (processor);
    random.init (processor);

    for (auto* note : {tremolo.syncTimeNote, random.feedbackDelayNote})
    {
        SCOPED_TRACE (note->paramID);
        // Fatal, so that the positions up to 21 exist when they are read below.
        ASSERT_EQ (note->choices.size(), 22);
        EXPECT_EQ (note->choices[0], "double");
        EXPECT_EQ (note->choices[9], "1/4");
        EXPECT_EQ (note->choices[21], "1/64");
        // A quarter is both the starting choice and the one a reset returns to. Adding a note
        // ahead of index 9 would shift that default.
        EXPECT_EQ (note->getCurrentChoiceName(), "1/4");
        EXPECT_EQ (note->getDefaultIndex(), 9);
    }

    // The choices have to match the shared name list in content and order, since a parameter
    // stores an index and not a name.
    EXPECT_EQ (getTempoSyncNoteNames(), tremolo.syncTimeNote->choices);
}

TEST (DropIns, theCompressorWritesRatiosAsOneToXAndReadsTheNumberAfterTheLastColon)
{
    ParameterHolder processor;
    CompressorPluginDropIn compressor ("CO", {});
    compressor.init (processor);
    auto& ratio = *compressor.ratio;

    const std::pair<float, const char*> texts[] = {
        {2.0f, "1:2.00"}, {20.0f, "1:20.00"}, {4.0f, "1:4.00"}, {12.5f, "1:12.50"}};

    for (const auto& [value, text] : texts)
    {
        // The limit of 4 does not shorten "1:20.00", and 0 gives the same text, so the ratio is
        // written whole in both cases.
        EXPECT_EQ (ratio.getText (ratio.convertTo0to1 (value), 4), text) << value;
        EXPECT_EQ (ratio.getText (ratio.convertTo0to1 (value), 0), text) << value;
    }

    // "4:1" reads as 1; a text without a number as 0, clamped to the lowest ratio.
    const std::pair<const char*, float> values[] = {{"1:4", 4.0f},  {"4", 4.0f},   {"1:2.5", 2.5f},
                                                    {"1:8", 8.0f},  {"4:1", 1.0f}, {"hard", 1.0f},
                                                    {"1:50", 20.0f}};

    // "1:2.5" gives the 2.5 after the colon, and "4" without a colon is taken as it is. "1:50" is
    // clamped to 20, the top of the range. The tolerance is relative because the value passes
    // through the normalised scale and back.
    for (const auto& [text, value] : values)
        EXPECT_NEAR (ratio.convertFrom0to1 (ratio.getValueForText (text)), value, 1.0e-4f * value) << text;
}

TEST (DropIns, compressorAndGateTimesShowMillisecondsAndReadThemBack)
{
    ParameterHolder processor;
    GateBasicPluginDropIn gate ("GA", {});
    gate.init (processor);

    EXPECT_EQ (gate.attackTime->getCurrentValueAsText(), "0.10ms");
    // The label stays empty because the text already carries "ms", and a host that shows both
    // would repeat the unit.
    EXPECT_EQ (gate.holdTime->getLabel(), "");
    EXPECT_NEAR (gate.releaseTime->convertFrom0to1 (gate.releaseTime->getValueForText ("  150 ms")), 150.0f,
                 1.0e-3f);

    // No number reads as 0 ms, clamped to the shortest time.
    EXPECT_EQ (gate.releaseTime->getValueForText ("ms"), 0.0f);
    // The ends of the release range are 10 and 250 ms. 10 shows one decimal, and a limit of 3 cuts
    // "250ms" down to its digits.
    EXPECT_EQ (gate.releaseTime->getText (0.0f, 0), "10.0ms");
    EXPECT_EQ (gate.releaseTime->getText (1.0f, 3), "250");
}
