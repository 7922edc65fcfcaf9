/*
 * Checks which setValue calls on the broadcasting parameters lead to a change message, and how
 * their values, texts and defaults convert. A test sets a normalised value and then calls dispatch
 * on its ChangeCounter, which returns a running total, so the expected counts build up through a
 * test. The first two tests run over a helper's list of parameters, and the later ones build
 * single classes whose rounding or text rules differ. Each parameter is declared before its
 * counter, so the counter is destroyed while the parameter still exists.
 */
#include "parameters/ParameterClasses.h"

#include "support/ChangeCounter.h"

#include <gtest/gtest.h>

#include <limits>

using tovi::test::ChangeCounter;
using namespace VantLib;

namespace
{
constexpr float broadcastNotANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float broadcastInfinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (BroadcastingParameters, settingTheValueAParameterAlreadyHasBroadcastsNothing)
{
    for (const auto& kind : tovi::test::makeParameterOfEveryClass())
    {
        SCOPED_TRACE (kind.className);
        const auto parameter = kind.create();
        ChangeCounter changes (tovi::test::broadcasterOf (*parameter));

        // Feeding back the value just read keeps this independent of each class's default.
        parameter->setValue (parameter->getValue());
        EXPECT_EQ (changes.dispatch(), 0);

        // One change here needs a starting value other than 0. A class added to the helper with
        // its default at the bottom of the range would fail this count.
        parameter->setValue (0.0f);
        EXPECT_EQ (changes.dispatch(), 1);

        parameter->setValue (0.0f);
        EXPECT_EQ (changes.dispatch(), 1);
    }
}

TEST (BroadcastingParameters, nanAndInfinitiesFromAHostChangeNothingAndOtherValuesAreClamped)
{
    for (const auto& kind : tovi::test::makeParameterOfEveryClass())
    {
        SCOPED_TRACE (kind.className);
        const auto parameter = kind.create();
        parameter->setValue (0.25f);
        // Read back instead of assuming 0.25, because a parameter with discrete steps may settle
        // on another value. The counter is created afterwards, so this first change is not in its
        // total.
        const auto before = parameter->getValue();
        ChangeCounter changes (tovi::test::broadcasterOf (*parameter));

        for (const float bad : {broadcastNotANumber, broadcastInfinity, -broadcastInfinity})
        {
            parameter->setValue (bad);
            EXPECT_EQ (parameter->getValue(), before) << bad;
        }

        EXPECT_EQ (changes.dispatch(), 0);

        // Clamping still counts as a change: the value goes to 1 here and from 1 to 0 below, one
        // message each.
        parameter->setValue (7.0f);
        EXPECT_EQ (parameter->getValue(), 1.0f);
        EXPECT_EQ (changes.dispatch(), 1);

        parameter->setValue (-7.0f);
        EXPECT_EQ (parameter->getValue(), 0.0f);
        EXPECT_EQ (changes.dispatch(), 2);
    }
}

TEST (BroadcastingParameters, aTwoItemChoiceBroadcastsOnlyWhenTheIndexChanges)
{
    AudioParameterChoiceWithChangeBroadcoaster sidechain (juce::ParameterID ("DYNSIDECHAIN", 1), "Sidechain",
                                                          {"Dry", "Wet"}, 0);
    ChangeCounter changes (sidechain);

    struct Step
    {
        float normalised;
        int index, changesAfter;
    };

    // Two items meet at 0.5: 0.49 stays on the default index 0 and 0.51 selects index 1. The last
    // step moves from 0.1 to 0.2, but both mean index 0, so the total stays at 2.
    const Step steps[] = {{0.49f, 0, 0}, {0.51f, 1, 1}, {0.1f, 0, 2}, {0.2f, 0, 2}};

    for (const auto& step : steps)
    {
        sidechain.setValue (step.normalised);
        EXPECT_EQ (sidechain.getIndex(), step.index) << step.normalised;
        EXPECT_EQ (changes.dispatch(), step.changesAfter) << step.normalised;
    }
}

TEST (BroadcastingParameters, aWholeNumberBroadcastsOnlyWhenTheNumberChanges)
{
    AudioParameterIntWithChangeBroadcoaster stages (juce::ParameterID ("NUM_STAGES", 1), "Stages", 1, 8, 1);
    ChangeCounter changes (stages);

    // Seven steps between 1 and 8: 0.07 still rounds to 1, 0.08 to 2.
    const std::tuple<float, int, int> steps[] = {
        {0.07f, 1, 0}, {0.08f, 2, 1}, {0.1f, 2, 1}, {1.0f, 8, 2}, {0.0f, 1, 3}};

    // The number is 1 + 7 x the normalised value, rounded: 0.07 gives 1.49 and 0.08 gives 1.56.
    // The third step, 0.1, gives 1.7, which is 2 again, so it adds no message.
    for (const auto& [normalised, number, changesAfter] : steps)
    {
        stages.setValue (normalised);
        EXPECT_EQ (stages.get(), number) << normalised;
        EXPECT_EQ (changes.dispatch(), changesAfter) << normalised;
    }
}

TEST (BroadcastingParameters, aValueSetWithoutListenersIsTheLastBroadcastForLaterListeners)
{
    AudioParameterFloatWithChangeBroadcoaster depth (juce::ParameterID ("DEPTH", 1), "Depth",
                                                     {0.0f, 100.0f, 0.1f}, 50.0f);
    // Nobody is listening yet, but the value must still be remembered as the last one broadcast.
    // Otherwise the same 0.25 below would reach the new listener as a change.
    depth.setValue (0.25f);

    ChangeCounter changes (depth);
    depth.setValue (0.25f);
    EXPECT_EQ (changes.dispatch(), 0);

    depth.setValue (0.5f);
    EXPECT_EQ (changes.dispatch(), 1);
}

TEST (BroadcastingParameters, switchesWholeNumbersAndChoicesShowAndReadTheirTexts)
{
    AudioParameterBoolWithChangeBroadcoaster sync (juce::ParameterID ("SYNC", 1), "Sync", false);
    AudioParameterIntWithChangeBroadcoaster stages (juce::ParameterID ("STAGES", 1), "Stages", 1, 8, 1);
    AudioParameterChoiceWithChangeBroadcoaster shape (juce::ParameterID ("TYPE", 1), "Type",
                                                      {"Sin", "Sqr", "Saw up", "Saw down"}, 0);

    EXPECT_EQ (sync.getText (0.0f, 0), "Off");
    // The middle belongs to "On".
    EXPECT_EQ (sync.getText (0.5f, 0), "On");
    EXPECT_EQ (stages.getText (1.0f, 0), "8");
    // Four items lie at index / 3, so 2/3 is index 2.
    EXPECT_EQ (shape.getText (2.0f / 3.0f, 0), "Saw up");
    EXPECT_EQ (shape.getAllValueStrings(), juce::StringArray ({"Sin", "Sqr", "Saw up", "Saw down"}));

    const std::pair<const char*, float> switchTexts[] = {{"on", 1.0f},  {"Yes", 1.0f}, {"TRUE", 1.0f},
                                                         {"off", 0.0f}, {"no", 0.0f},  {"false", 0.0f},
                                                         {"1", 1.0f},   {"0", 0.0f},   {"maybe", 0.0f}};

    // Case does not matter, and a word that is not recognised, such as "maybe", reads as off.
    for (const auto& [text, normalised] : switchTexts)
        EXPECT_EQ (sync.getValueForText (text), normalised) << text;

    // Numbers outside the range are clamped; a text without one reads as 0, then clamped.
    const std::pair<const char*, float> stageTexts[] = {
        {"4", 3.0f / 7.0f}, {"12", 1.0f}, {"-3", 0.0f}, {"many", 0.0f}};

    // For "4" the result is (4 - 1) / 7 = 3/7. "12" is clamped to 8 and "-3" to 1, the two ends of
    // the scale.
    for (const auto& [text, normalised] : stageTexts)
        EXPECT_FLOAT_EQ (stages.getValueForText (text), normalised) << text;

    // A text that names no item chooses the first.
    const std::pair<const char*, float> shapeTexts[] = {
        {"Saw down", 1.0f}, {"Sqr", 1.0f / 3.0f}, {"Triangle", 0.0f}};

    for (const auto& [text, normalised] : shapeTexts)
        EXPECT_FLOAT_EQ (shape.getValueForText (text), normalised) << text;
}

TEST (BroadcastingParameters, floatTextsShowTheDecimalsTheIntervalNeedsAndReadClampedNumbers)
{
    struct Case
    {
        juce::NormalisableRange<float> range;
        float value;
        // Zero means no limit.
        int maximumLength;
        const char* text;
    };

    // The interval sets the decimals: 0.1 gives one, 1 gives none and 0.01 gives two. The
    // logarithmic range has interval 0 and shows seven. The last case cuts "1234.5" after four
    // characters and does not round it.
    const Case cases[] = {
        {{0.0f, 2000.0f, 0.1f, 0.25f}, 125.0f, 0, "125.0"},
        {{0.0f, 200.0f, 1.0f}, 100.0f, 0, "100"},
        {{0.0f, 1.0f, 0.01f}, 0.25f, 0, "0.25"},
        {LogarithmicRange::createRange (0.01f, 40.0f), 0.5f, 0, "0.5000000"},
        {{0.0f, 2000.0f, 0.1f}, 1234.5f, 4, "1234"},
    };

    for (const auto& c : cases)
    {
        const AudioParameterFloatWithChangeBroadcoaster parameter (juce::ParameterID ("P", 1), "P", c.range,
                                                                   c.value);
        // The value takes the way through the normalised scale and back. In the first case the
        // skew puts 125 at (125 / 2000)^0.25 = 0.5, and it must still read "125.0".
        EXPECT_EQ (parameter.getText (parameter.getValue(), c.maximumLength), c.text) << c.text;
    }

    const AudioParameterFloatWithChangeBroadcoaster time (juce::ParameterID ("TIME", 1), "Time",
                                                          {0.0f, 2000.0f, 0.1f}, 500.0f);
    const std::pair<const char*, float> texts[] = {
        {"500", 0.25f}, {"5000", 1.0f}, {"-10", 0.0f}, {"soon", 0.0f}};

    // 500 / 2000 = 0.25 on this unskewed range. "5000" is clamped to the top, and "soon" reads as
    // 0.
    for (const auto& [text, normalised] : texts)
        EXPECT_FLOAT_EQ (time.getValueForText (text), normalised) << text;
}

TEST (BroadcastingParameters, intAndChoiceKeepTheirDefaultForResets)
{
    AudioParameterIntWithChangeBroadcoaster stages (juce::ParameterID ("STAGES", 1), "Stages", 1, 8, 3);
    AudioParameterChoiceWithChangeBroadcoaster note (juce::ParameterID ("NOTE", 1), "Note", {"a", "b", "c"},
                                                     2);
    // Moves both parameters off their defaults, to 8 and to index 0, so a getter that returned the
    // current value would fail.
    stages.setValue (1.0f);
    note.setValue (0.0f);

    EXPECT_EQ (stages.getDefaultInt(), 3);
    // (3 - 1) / 7 = 2/7. The choice's default is the last of three items, hence 1.
    EXPECT_FLOAT_EQ (stages.getDefaultValue(), 2.0f / 7.0f);
    EXPECT_EQ (note.getDefaultIndex(), 2);
    EXPECT_FLOAT_EQ (note.getDefaultValue(), 1.0f);
}
