#include "gui/widgets/VolumeParameterFader.h"

#include "FaderTestSupport.h"

#include "skins/SkinColourIds.h"

using namespace tovi::test;
using namespace tovi::test::faders;
using namespace tovi::test::widgets;
using namespace VantLib;

namespace
{
// The fader part is the component less the 20-pixel label: border 5, thumb 39. Across, the
// scale band runs from 5 to 31; its ticks take the third next to the track (23 to 31), the
// minor ticks the inner half of that (27 to 31).
constexpr float outerTickX = 24.5f, innerTickX = 29.5f;

int travelOf (int componentHeight)
{
    return componentHeight - 20 - 10 - 39;
}

/** The thumb-centre row of a position, from the fader's geometry. */
int rowOf (double position, int componentHeight)
{
    return 24 + (int) std::lround ((1.0 - position) * travelOf (componentHeight) + 1.5e-8);
}

std::vector<int> tickRows (const Fader& fader, float column)
{
    std::vector<int> rows;

    for (int y = 0; y < fader.getHeight(); ++y)
        if (fader.getScalePath().contains (column, (float) y + 0.5f))
            rows.push_back (y);

    return rows;
}

Fader& innerFader (VolumeParameterFader& volume)
{
    return *volume.getFader().getFader();
}
} // namespace

TEST (VolumeFader, minorTicksShowFromTwoHundredAndFiftyOnePixels)
{
    DecibelProcessor processor;
    VolumeParameterFader volume (processor, DecibelProcessor::wetGainIndex);

    for (const int height : {250, 251, 250})
    {
        volume.setSize (60, height);
        auto& fader = innerFader (volume);
        const auto majors = tickRows (fader, outerTickX);
        const auto all = tickRows (fader, innerTickX);

        // The seven labelled ticks, at the rows their values give through the volume skew.
        const double levels[] = {24.0, 12.0, 0.0, -12.0, -24.0, -60.0};
        std::vector<int> expected;

        for (auto level : levels)
            expected.push_back (rowOf (volumePositionOf (DecibelProcessor::valueOf (level)), height));

        expected.push_back (rowOf (0.0, height));
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (majors, expected) << height;

        EXPECT_EQ (fader.drawMinorTicks, height >= 251);

        if (height >= 251)
            EXPECT_GT (all.size(), majors.size()) << height;
        else
            EXPECT_EQ (all, majors) << height;
    }
}

TEST (VolumeFader, silenceIsAtTheBottomZeroDecibelsAtItsSkewPositionAndTheTopAt24)
{
    DecibelProcessor processor;
    VolumeParameterFader volume (processor, DecibelProcessor::wetGainIndex);
    volume.setSize (60, 300);
    auto& scale = innerFader (volume).getScale();
    const auto& labels = scale.getLabels();

    EXPECT_EQ (labels, juce::StringArray ({"24", "12", "0", "-12", "-24", "-60", "-oo"}));
    EXPECT_EQ (scale.getMajorPositions()[labels.indexOf ("-oo")], 0.0);
    EXPECT_EQ (scale.getMajorPositions()[labels.indexOf ("24")], 1.0);
    EXPECT_NEAR (scale.getMajorPositions()[labels.indexOf ("0")],
                 volumePositionOf (DecibelProcessor::valueOf (0.0)), 1e-6);

    // The empty token between -22 and -20 is a minor tick at 0 dB, under the "0" label.
    const auto& minors = scale.getMinorValues();
    ASSERT_EQ (minors.size(), 28);
    EXPECT_NEAR (minors[8].value, DecibelProcessor::valueOf (0.0), 1e-6);
}

TEST (VolumeFader, aTypedLevelMovesTheFaderAtOnce)
{
    DecibelProcessor processor;
    VolumeParameterFader volume (processor, DecibelProcessor::wetGainIndex);
    volume.setSize (60, 300);
    PeerMouse mouse (volume);

    mouse.click ({30, 290});
    auto* editor = volume.getLabel().getLabel()->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->selectAll();

    for (auto character : juce::String ("-6,5"))
        editor->keyPressed (juce::KeyPress (character, {}, character));

    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_EQ (processor.wetGain->getDecibels(), -6.5f);
    EXPECT_NEAR (innerFader (volume).getPosition(), volumePositionOf (DecibelProcessor::valueOf (-6.5)),
                 1e-6);
    EXPECT_EQ (volume.getLabel().getText(), "-6.50dB");
}

TEST (VolumeFader, draggingToTheBottomShowsSilenceInTheBubbleAndTheLabel)
{
    DecibelProcessor processor;
    VolumeParameterFader volume (processor, DecibelProcessor::wetGainIndex);
    volume.setSize (60, 300);
    juce::SharedResourcePointer<FaderBubbleHolder> bubble;
    PeerMouse mouse (volume);
    const auto thumb = innerFader (volume).getThumbBounds().getCentre();

    mouse.press (thumb);
    mouse.dragTo (thumb.withY (thumb.y + 400));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return bubble->text == "-oo dB"; }, 2000)) << bubble->text;
    mouse.release (thumb.withY (thumb.y + 400));
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_TRUE (processor.wetGain->isMinusInfinity());
    EXPECT_EQ (volume.getLabel().getText(), "-oo dB");
}

TEST (VolumeFader, theWetGainFaderPicturedAtZeroDecibels)
{
    SkinStore store;
    const auto marker = juce::Colour (0xff2a50c8), panelText = juce::Colour (0xff7a2a10);
    setSkinColour (store, SkinColourIds::FlatDesign__Fader_Marker, marker);
    setSkinColour (store, SkinColourIds::FlatDesign__Foldable_Panel_Text, panelText);

    DecibelProcessor processor;
    VolumeParameterFader volume (processor, DecibelProcessor::wetGainIndex);
    volume.setSize (60, 300);
    const auto image = takeSnapshot (volume, "Wet Gain");

    // The thumb's black centre line lies on the row of 0 dB.
    const auto zeroRow = rowOf (volumePositionOf (DecibelProcessor::valueOf (0.0)), 300);
    const auto centreLine = findPixels (image, {32, 0, 28, 280}, isColour (juce::Colours::black, 10));
    EXPECT_EQ (centreLine.getY(), zeroRow);
    EXPECT_EQ (centreLine.getHeight(), 1);

    // Ticks and labels are in the skin's marker colour: the ticks of "24" and "-oo" and the
    // label glyphs left of them.
    EXPECT_EQ (pixelsOf (image, marker, {23, rowOf (1.0, 300), 8, 1}, 4), 8);
    EXPECT_EQ (pixelsOf (image, marker, {23, rowOf (0.0, 300), 8, 1}, 4), 8);
    EXPECT_GT (pixelsOf (image, marker, {5, 10, 18, 260}, 60), 50);

    // The label under the fader is in the panel text colour.
    EXPECT_EQ (volume.getLabel().getLabel()->findColour (juce::Label::textColourId), panelText);
    EXPECT_GT (pixelsOf (image, panelText, {0, 280, 60, 20}, 60), 10);

    setSkinColour (store, SkinColourIds::FlatDesign__Fader_Marker, juce::Colours::black);
    setSkinColour (store, SkinColourIds::FlatDesign__Foldable_Panel_Text, juce::Colours::black);
}
