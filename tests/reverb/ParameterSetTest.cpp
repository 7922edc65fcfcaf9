/*
 * Compares the processor's 191 parameters with a table of expected rows and checks how their
 * values are turned into text, handed to the convolution model and kept in a saved state. Hosts
 * and states address parameters by index and identifier, so both are pinned, including those of
 * the placeholders that fill the gaps between blocks. Rows marked as pending stand for equaliser
 * bands, and in their place the helpers expect a placeholder at the same index. The helpers check
 * one parameter at a time, first its identity and default, then its class-specific range.
 */
#include "reverb/ParameterTable.h"
#include "reverb/ReverbTestSupport.h"

#include "parameters/AudioParameterBoolWithChangeBroadcoaster.h"
#include "parameters/AudioParameterChoiceWithChangeBroadcoaster.h"
#include "parameters/AudioParameterFloatWithChangeBroadcoaster.h"
#include "parameters/AudioParameterIntWithChangeBroadcoaster.h"
#include "parameters/AudioProcessorParameterDB.h"

#include <gtest/gtest.h>

using tovi::test::ExpectedParameter;
using tovi::test::Installation;
using Kind = ExpectedParameter::Kind;

namespace
{
/** The processor with its placeholder helper in reach. */
struct ParameterSetUnderTest : public tovi::test::ReverbUnderTest
{
    using ReverbUnderTest::ReverbUnderTest;
    using Tovi3AudioProcessor::addReservedParameters;
};

// The fallback text matches no identifier in the tests, so a parameter without one fails the
// comparison and does not crash it.
juce::String idOf (juce::AudioProcessorParameter& parameter)
{
    auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter);
    return withId != nullptr ? withId->paramID : juce::String ("<no id>");
}

bool hasClassOfKind (juce::AudioProcessorParameter& parameter, Kind kind)
{
    // Linear and logarithmic rows share a class, so this check cannot tell them apart; the skew
    // and the middle value in expectRangeOf do.
    switch (kind)
    {
        case Kind::decibel:
            return dynamic_cast<VantLib::AudioProcessorParameterDB*> (&parameter) != nullptr;
        case Kind::linear:
        case Kind::logarithmic:
            return dynamic_cast<VantLib::AudioParameterFloatWithChangeBroadcoaster*> (&parameter) != nullptr;
        case Kind::toggle:
            return dynamic_cast<VantLib::AudioParameterBoolWithChangeBroadcoaster*> (&parameter) != nullptr;
        case Kind::choice:
            return dynamic_cast<VantLib::AudioParameterChoiceWithChangeBroadcoaster*> (&parameter) != nullptr;
        case Kind::whole:
            return dynamic_cast<VantLib::AudioParameterIntWithChangeBroadcoaster*> (&parameter) != nullptr;
    }

    return false;
}

/** The placeholder that holds an equaliser band's index until the equaliser declares it. */
ExpectedParameter interimPlaceholder (const ExpectedParameter& band)
{
    // Placeholders are numbered from 1 while indices start at 0, so index 10 gives "RESERVED11".
    // Fields not set here keep the defaults of ExpectedParameter.
    ExpectedParameter row;
    row.index = band.index;
    row.id = "RESERVED" + juce::String (band.index + 1);
    row.name = "Reserved " + juce::String (band.index + 1);
    row.interval = 0.01f;
    row.defaultText = "0.00";
    return row;
}

void expectRangeOf (juce::AudioProcessorParameter& parameter, const ExpectedParameter& row)
{
    if (row.kind == Kind::decibel)
    {
        // Decibel parameters are checked through their own accessors and leave early. The cast to
        // a reference throws std::bad_cast if the class is wrong.
        auto& decibels = dynamic_cast<VantLib::AudioProcessorParameterDB&> (parameter);
        EXPECT_EQ (decibels.getMinimumDecibels(), row.start);
        EXPECT_EQ (decibels.getMaximumDecibels(), row.end);
        EXPECT_EQ (decibels.getDecibels(), row.defaultValue);
        return;
    }

    auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (parameter);
    const auto& range = ranged.getNormalisableRange();
    EXPECT_EQ (range.start, row.start);
    EXPECT_EQ (range.end, row.end);
    EXPECT_EQ (range.interval, row.interval);
    EXPECT_EQ (range.skew, row.skew);
    EXPECT_FALSE (range.symmetricSkew);
    // The tolerance grows with the default but never drops below 1e-5, so that a default of 0 is
    // not held to an exact match.
    EXPECT_NEAR (ranged.convertFrom0to1 (parameter.getDefaultValue()), row.defaultValue,
                 1.0e-5f * juce::jmax (1.0f, std::abs (row.defaultValue)));

    // A logarithmic range has the geometric mean of its ends in the middle.
    if (row.kind == Kind::logarithmic)
    {
        EXPECT_NEAR (ranged.convertFrom0to1 (0.5f), std::sqrt (row.start * row.end), 1.0e-5 * row.end);
    }
}

void expectParameterAsInTable (juce::AudioProcessorParameter& parameter, const ExpectedParameter& row)
{
    SCOPED_TRACE ("index " + juce::String (row.index) + " " + row.id);

    EXPECT_EQ (parameter.getParameterIndex(), row.index);
    EXPECT_EQ (idOf (parameter), row.id);
    EXPECT_EQ (parameter.getName (1024), row.name);
    EXPECT_TRUE (hasClassOfKind (parameter, row.kind));
    EXPECT_EQ (parameter.getLabel(), row.label);
    EXPECT_NEAR (parameter.getDefaultValue(), row.getDefaultNormalised(), 1.0e-6);
    // Holds only for a processor on which no value has been set or restored yet.
    EXPECT_EQ (parameter.getValue(), parameter.getDefaultValue());
    EXPECT_EQ (parameter.getCurrentValueAsText(), row.defaultText);
    EXPECT_TRUE (parameter.isAutomatable());
    EXPECT_FALSE (parameter.isMetaParameter());

    if (row.kind == Kind::choice)
    {
        EXPECT_EQ (parameter.getAllValueStrings(), row.choices);
    }

    expectRangeOf (parameter, row);
}
} // namespace

//==============================================================================
TEST (ParameterSet, everyParameterSitsAtItsIndexWithItsIdentifierNameClassRangeDefaultLabelAndText)
{
    Installation installation;
    Tovi3AudioProcessor processor (installation.folders);
    const auto table = tovi::test::makeParameterTable();
    const auto& parameters = processor.getParameters();

    ASSERT_EQ ((int) table.size(), 191);
    ASSERT_EQ (parameters.size(), 191);

    // The size checks come first because each row picks its parameter by index.
    for (const auto& row : table)
        expectParameterAsInTable (*parameters[row.index], row.pending ? interimPlaceholder (row) : row);
}

TEST (ParameterSet, blocksStartAtTheirPinnedIndicesWithPlaceholdersFillingTheGaps)
{
    Installation installation;
    Tovi3AudioProcessor processor (installation.folders);
    const auto& parameters = processor.getParameters();

    const std::pair<int, const char*> blockStarts[] = {
        {0, "Dry Gain"},    {10, "RESERVED11"},       {140, "AMSYNCTOBEAT"}, {150, "RMNUM_STAGES"},
        {170, "DYNBYPASS"}, {180, "GADYN_THRESHOLD"}, {190, "MODGAIN"}};

    // The first parameter of each block. One parameter added or dropped earlier in the list would
    // shift a later block and fail here.
    for (const auto& [index, id] : blockStarts)
        EXPECT_EQ (idOf (*parameters[index]), id) << index;

    const std::pair<int, const char*> placeholders[] = {
        {6, "RESERVED7"},     {8, "RESERVED9"},     {138, "RESERVED139"}, {139, "RESERVED140"},
        {149, "RESERVED150"}, {161, "RESERVED162"}, {169, "RESERVED170"}, {178, "RESERVED179"},
        {179, "RESERVED180"}, {186, "RESERVED187"}, {189, "RESERVED190"}};

    for (const auto& [index, id] : placeholders)
        EXPECT_EQ (idOf (*parameters[index]), id) << index;
}

TEST (ParameterSet, addingPlaceholdersUpToAnIndexAlreadyReachedChangesNothing)
{
    Installation installation;
    ParameterSetUnderTest processor (installation.folders);

    // The target is a number of parameters, not the index of a last one: 191 is already reached,
    // so even that adds nothing.
    for (const int target : {0, 150, 190, 191})
    {
        processor.addReservedParameters (target);
        EXPECT_EQ (processor.getParameters().size(), 191) << target;
    }

    // Two are added, at indices 191 and 192, and their numbers go on from there as 192 and 193.
    processor.addReservedParameters (193);
    ASSERT_EQ (processor.getParameters().size(), 193);
    EXPECT_EQ (idOf (*processor.getParameters()[191]), "RESERVED192");
    EXPECT_EQ (processor.getParameters()[192]->getName (100), "Reserved 193");
}

TEST (ParameterSet, normalisedValuesMapToThePlainValuesOfTheirRanges)
{
    Installation installation;
    Tovi3AudioProcessor processor (installation.folders);
    const auto& parameters = processor.getParameters();

    struct Case
    {
        int index;
        float normalised;
        const char* text;
    };

    // Pre-delay: 2000 x 0.5^(1 / 0.25) = 125 ms. Choices are read as the nearest index.
    const Case cases[] = {
        {2, 0.5f, "125.0"},   {171, 0.25f, "Gate"},  {171, 0.5f, "Reservered3"}, {172, 0.49f, "Dry"},
        {172, 0.51f, "Wet"},  {150, 0.0f, "1"},      {150, 1.0f, "8"},           {142, 9.0f / 21.0f, "1/4"},
        {142, 1.0f, "1/64"},  {157, 0.0f, "double"}, {174, 0.5f, "1:4.47"},      {175, 0.0f, "0.01ms"},
        {175, 1.0f, "150ms"}, {190, 0.0f, "-24.0"},  {190, 1.0f, "24.0"},
    };

    // Sets each value and reads its text in two ways, from the stored value and from the
    // normalised one directly. For the choice at index 142, 9/21 lands on entry 9 of 0 to 21,
    // which reads "1/4".
    for (const auto& c : cases)
    {
        SCOPED_TRACE (idOf (*parameters[c.index]) + " at " + juce::String (c.normalised));
        auto& parameter = *parameters[c.index];
        parameter.setValue (c.normalised);

        EXPECT_EQ (parameter.getCurrentValueAsText(), c.text);
        EXPECT_EQ (parameter.getText (c.normalised, 0), c.text);
    }

    auto& preDelay = dynamic_cast<juce::RangedAudioParameter&> (*parameters[2]);
    EXPECT_FLOAT_EQ (preDelay.convertFrom0to1 (0.5f), 125.0f);

    auto& stages = dynamic_cast<VantLib::AudioParameterIntWithChangeBroadcoaster&> (*parameters[150]);
    // The end of this range is itself a permitted value: normalised 1.0 read as "8" in the cases
    // above.
    EXPECT_EQ (stages.getRange(), juce::Range<int> (1, 8));
}

TEST (ParameterSet, theConvolutionModelGetsTheDryWetAndPreDelayParameters)
{
    Installation installation;
    Tovi3AudioProcessor processor (installation.folders);
    const auto& parameters = processor.getParameters();
    const auto& mainData = processor.getMainData();

    // Compares addresses, so the model must hold the very parameters of the processor's list and
    // not others with equal values.
    EXPECT_EQ (mainData.dryGainParameter, parameters[0]);
    EXPECT_EQ (mainData.wetGainParameter, parameters[1]);
    EXPECT_EQ (mainData.preDelayParameter, parameters[2]);
}

TEST (ParameterSet, theStateStoresEveryValueUnderItsIdentifierAndBringsItBack)
{
    Installation installation;
    juce::MemoryBlock chunk;
    std::vector<float> saved;

    {
        Tovi3AudioProcessor processor (installation.folders);

        for (auto* parameter : processor.getParameters())
        {
            // Steps of 0.618, wrapped at 1, scatter the values: index 0 gets 0.3, index 1 gets
            // 0.918 and index 2 gets 0.536. Neighbours thus differ, and a continuous value stored
            // under the wrong identifier stands out.
            parameter->setValue (std::fmod (0.3f + 0.618f * (float) parameter->getParameterIndex(), 1.0f));
            // Read back and not computed again, since a parameter with discrete steps may not
            // return exactly what was set. The list is in index order, so the position in saved
            // equals the parameter index.
            saved.push_back (parameter->getValue());
        }

        processor.getStateInformation (chunk);
    }

    const auto stored =
        juce::ValueTree::readFromData (chunk.getData(), chunk.getSize()).getChildWithName ("Parameters");
    const auto table = tovi::test::makeParameterTable();
    // One property per parameter and the flag that tells how they are keyed.
    ASSERT_EQ (stored.getNumProperties(), 191 + 1);

    for (const auto& row : table)
    {
        const auto id = row.pending ? interimPlaceholder (row).id : row.id;
        // Widening a float to a double and narrowing it again loses nothing, so the values can be
        // compared exactly.
        EXPECT_EQ ((float) (double) stored.getProperty ("id_" + id), saved[(size_t) row.index]) << id;
    }

    Tovi3AudioProcessor restored (installation.folders);
    // A fresh processor starts at its defaults, so the values found afterwards must have come from
    // the chunk.
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    for (auto* parameter : restored.getParameters())
        EXPECT_EQ (parameter->getValue(), saved[(size_t) parameter->getParameterIndex()])
            << idOf (*parameter);
}
