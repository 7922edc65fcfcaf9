/*
 * Checks the mix panel of the reverb editor: the auto gain toggle, the dry and wet on/off buttons,
 * the faders, the header and the level meters. Tests of settings and buttons act on one side, such
 * as the stored value, the parameter or the mouse, and read the other. The meter tests first play
 * a sine through the processor with playHalfScaleSine, then call the editor's timerCallback by
 * hand to bring the measured levels into the bars, and release the processor's resources at the
 * end. Layout and colours are checked by exact bounds and by counting pixels in snapshots.
 */
#include "editor/PanelTestSupport.h"

#include "skins/SkinTestSupport.h"
#include "support/ComponentSnapshot.h"

#include <cmath>
#include <limits>

using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;
using tovi::test::widgets::ParameterEvents;
using tovi::test::widgets::ProcessorEvents;

namespace
{
/** Prepares the processor as a host does and plays 40 blocks of a 1 kHz sine peaking at half
    scale (-6 dBFS) through it at 48 kHz. */
void playHalfScaleSine (juce::AudioProcessor& processor)
{
    // The sample rate and block length must match the numbers below: at 48 kHz a 1 kHz sine takes
    // 48 samples a period, so a block holds ten periods, and 40 blocks last 0.4 s.
    prepareAsHost (processor, 48000.0, 480);
    juce::AudioBuffer<float> block (2, 480);

    // k runs on across the blocks while i starts again in each, which keeps the phase of the sine
    // continuous. Both channels get the same sample.
    for (int n = 0, k = 0; n < 40; ++n)
    {
        for (int i = 0; i < 480; ++i, ++k)
            for (int c = 0; c < 2; ++c)
                block.setSample (
                    c, i,
                    0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * k / 48000.0));

        runHostBlock (processor, block);
    }
}
} // namespace

TEST (MixPanel, theAutoGainToggleReadsTheFactorInDecibels)
{
    EditorHarness harness;
    auto& panel = mixPanelOf (harness);

    // The text is 20 * log10 (factor) with two decimals: 0.5 gives -6.02 and 2.0 gives 6.02,
    // without a plus sign. Factors with no finite level, namely zero, negative numbers, NaN and
    // infinity, all read as "-oo", positive infinity included.
    const std::pair<float, const char*> table[] = {
        {0.0f, "Autogain -oo dB"},
        {1.0f, "Autogain 0.00dB"},
        {0.5f, "Autogain -6.02dB"},
        {2.0f, "Autogain 6.02dB"},
        {-1.0f, "Autogain -oo dB"},
        {std::numeric_limits<float>::quiet_NaN(), "Autogain -oo dB"},
        {std::numeric_limits<float>::infinity(), "Autogain -oo dB"},
    };

    for (const auto& [factor, text] : table)
    {
        panel.showAutoGain (factor);
        EXPECT_EQ (panel.getAutoGainToggle().getButtonText(), text) << factor;
    }

    // At opening it shows the factor the model measured for the default impulse.
    EditorHarness second;
    // A second harness is used because the first panel still shows the last factor set by hand.
    // The expected text is computed from the measured factor, so the test depends on no fixed
    // gain.
    const auto factor = second.processor->getMainData().getAnalysis().getAutoGain();
    EXPECT_EQ (mixPanelOf (second).getAutoGainToggle().getButtonText(),
               "Autogain " + juce::String (20.0 * std::log10 ((double) factor), 2) + "dB");
}

TEST (MixPanel, theAutoGainToggleIsBoundToItsSettingAndAMissingOneReadsOnUncounted)
{
    // A void stored value stands for a setting that is absent.
    struct Case
    {
        juce::var stored;
        bool shown;
    };

    // Text reads as JUCE reads a bool from text.
    const Case cases[] = {{{}, true},   {false, false}, {true, true},
                          {"0", false}, {"1", true},    {"true", true}};

    for (const auto& c : cases)
    {
        // A new, still closed editor for each case, because the toggle's state at opening is what
        // is tested.
        EditorHarness harness (false);
        auto& parameters = harness.processor->getMainData().getParameters();

        // An absent setting has to be removed, since storing a void value would leave the property
        // in the tree.
        if (c.stored.isVoid())
            parameters.tree.removeProperty ("AutoGain", nullptr);
        else
            parameters.tree.setProperty ("AutoGain", c.stored, nullptr);

        // The direct write to the tree is over by now, so a difference after open() could come
        // only from showing the toggle.
        const auto changes = parameters.changeCount.load();
        harness.open();
        auto& toggle = mixPanelOf (harness).getAutoGainToggle();
        EXPECT_EQ (toggle.getToggleState(), c.shown) << c.stored.toString();
        EXPECT_EQ (parameters.changeCount.load(), changes) << c.stored.toString();

        // A click writes the setting.
        DesktopHost host (*harness.wrapper);
        host.click (centreInWindow (harness, toggle));
        // The fallback is the opposite of the expected result. If the setting was absent and the
        // click wrote nothing, the read would return true where false is expected, and the test
        // would fail.
        EXPECT_EQ (parameters.getBoolProperty ("AutoGain", c.shown), ! c.shown) << c.stored.toString();
    }
}

TEST (MixPanel, aClickOnAnOnOffButtonIsOneGestureThatFlipsItsParameter)
{
    EditorHarness harness;
    DesktopHost host (*harness.wrapper);
    auto& panel = mixPanelOf (harness);
    auto& processor = *harness.processor;

    struct Side
    {
        const char* id;
        VantLib::OnOffButton& button;
        VolumeParameterFader& fader;
    };

    // The same steps run for both sides. The parameters are inverted against the buttons: value 0
    // is a lit button, value 1 is switched off.
    for (const auto& side : {Side{"DRYONOFF", panel.getDryButton(), panel.getDryFader()},
                             Side{"WETONOFF", panel.getWetButton(), panel.getWetFader()}})
    {
        auto& parameter = parameterOf (processor, side.id);
        EXPECT_TRUE (side.button.getToggleState()) << side.id;
        EXPECT_EQ (side.fader.getAlpha(), 1.0f) << side.id;

        // Two listeners watch the same click, one at the parameter and one at the processor with
        // this parameter's index, so both must see a complete gesture.
        ParameterEvents parameterEvents (parameter);
        ProcessorEvents hostEvents (processor, parameter.getParameterIndex());
        host.click (centreInWindow (harness, side.button));
        tovi::test::drainPendingMessages();

        // Begin and end must enclose exactly one value. The lists are compared before the second
        // click, which would add to them.
        EXPECT_EQ (parameterEvents.events, juce::StringArray ({"begin", "1.0000", "end"})) << side.id;
        EXPECT_EQ (hostEvents.events, juce::StringArray ({"begin", "1.0000", "end"})) << side.id;
        EXPECT_FALSE (side.button.getToggleState()) << side.id;
        // Switching a side off dims its fader to half. JUCE keeps a component's alpha in eight
        // bits, so 0.5 comes back slightly off, hence the tolerance.
        EXPECT_NEAR (side.fader.getAlpha(), 0.5f, 0.005f) << side.id;

        host.click (centreInWindow (harness, side.button));
        tovi::test::drainPendingMessages();
        EXPECT_EQ (parameter.getValue(), 0.0f) << side.id;
        EXPECT_TRUE (side.button.getToggleState()) << side.id;
        EXPECT_EQ (side.fader.getAlpha(), 1.0f) << side.id;

        // Automation moves the button.
        parameter.setValueNotifyingHost (1.0f);
        // The button follows the parameter by way of the message loop, so its state is read after
        // the drain.
        tovi::test::drainPendingMessages();
        EXPECT_FALSE (side.button.getToggleState()) << side.id;
        parameter.setValueNotifyingHost (0.0f);
        tovi::test::drainPendingMessages();
        EXPECT_TRUE (side.button.getToggleState()) << side.id;
    }

    // The loop leaves both sides on. Wet is switched off again so that the picture shows the
    // dimmed state.
    parameterOf (processor, "WETONOFF").setValueNotifyingHost (1.0f);
    tovi::test::drainPendingMessages();
    tovi::test::takeSnapshot (harness.editor().getMixFrame(), "mix panel wet off");
}

TEST (MixPanel, theFaderColumnsKeepTheirWidthWhileTheMetersShrink)
{
    EditorHarness harness;
    auto& panel = mixPanelOf (harness);

    for (const int width : {230, 200, 160, 130})
    {
        panel.setSize (width, 300);
        // Two fader columns of 57 and ten pixels of gaps are taken off, and the meters share the
        // rest. Width 230 leaves 106, or 53 for each meter, and width 130 leaves just 3.
        const auto meterWidth = (width - 2 * 57 - 2 - 2 - 2 - 4) / 2;

        // The fader begins five pixels above the panel and ends at -5 + 275 = 270, where the
        // toggle's 30 pixels begin.
        EXPECT_EQ (panel.getDryFader().getBounds(), juce::Rectangle<int> (0, -5, 57, 275)) << width;
        EXPECT_EQ (panel.getWetFader().getWidth(), 57) << width;
        EXPECT_EQ (panel.getDryMeter().getX(), 59) << width;
        EXPECT_NEAR (panel.getDryMeter().getWidth(), meterWidth, 1) << width;
        EXPECT_NEAR (panel.getWetMeter().getWidth(), meterWidth, 1) << width;
        // The meter ends 20 pixels above the toggle at 270, which leaves room for the on/off
        // button.
        EXPECT_EQ (panel.getDryMeter().getBottom(), 250) << width;

        // Each on/off button fills the gap under its meter, a pixel wider on either side.
        for (auto [button, meter] :
             {std::pair<juce::Component*, juce::Component*> (&panel.getDryButton(), &panel.getDryMeter()),
              std::pair<juce::Component*, juce::Component*> (&panel.getWetButton(), &panel.getWetMeter())})
            EXPECT_EQ (button->getBounds(),
                       juce::Rectangle<int> (meter->getX() - 1, 250, meter->getWidth() + 2, 20))
                << width;

        // The toggle runs along the bottom.
        EXPECT_EQ (panel.getAutoGainToggle().getBounds(), juce::Rectangle<int> (0, 270, width, 30)) << width;
    }

    // A low panel gives its whole height to the toggle.
    panel.setSize (200, 25);
    // The toggle keeps its 30 pixels even in a height of 25, so it starts at 25 - 30 = -5. Nothing
    // is left for faders and meters, whose heights stop at zero instead of turning negative.
    EXPECT_EQ (panel.getAutoGainToggle().getBounds(), juce::Rectangle<int> (0, -5, 200, 30));
    EXPECT_EQ (panel.getDryFader().getHeight(), 0);
    EXPECT_EQ (panel.getWetMeter().getHeight(), 0);
}

TEST (MixPanel, theHeaderNamesTheMetersAboveThem)
{
    EditorHarness harness;
    auto& panel = mixPanelOf (harness);
    panel.setSize (230, 300);

    // The image starts fully transparent, so whatever alpha is found later was drawn by
    // paintHeader.
    juce::Image header (juce::Image::ARGB, 260, 20, true);
    {
        // The Graphics object ends with this block, which completes the drawing before pixels are
        // read.
        juce::Graphics g (header);
        panel.paintHeader (g, {26, 0, 200, 20});
    }

    // Counts the pixel columns from "from" up to but not including "to" that hold at least one
    // visible pixel. The break leaves a column at its first hit, so each column counts once.
    const auto columnsWithInk = [&header] (int from, int to)
    {
        int count = 0;

        for (int x = from; x < to; ++x)
            for (int y = 0; y < header.getHeight(); ++y)
                if (header.getPixelAt (x, y).getAlpha() > 0)
                {
                    ++count;
                    break;
                }

        return count;
    };

    // The names are expected at the meters' x positions shifted by five, not by the 26 at which
    // the header area starts. With the dry meter at 59, its name must lie from column 64 on.
    const auto dry = panel.getDryMeter().getBounds(), wet = panel.getWetMeter().getBounds();
    EXPECT_GT (columnsWithInk (dry.getX() + 5, dry.getRight() + 5), 8);
    EXPECT_GT (columnsWithInk (wet.getX() + 5, wet.getRight() + 5), 8);
    // The space left of the dry name and the space between both names must be empty, so neither
    // text may spill out of its meter's columns.
    EXPECT_EQ (columnsWithInk (0, dry.getX() + 5), 0);
    EXPECT_EQ (columnsWithInk (dry.getRight() + 5, wet.getX() + 5), 0);

    // The header text colour at 70 % opacity.
    int strongest = 0;

    for (int x = 0; x < header.getWidth(); ++x)
        for (int y = 0; y < header.getHeight(); ++y)
            strongest = juce::jmax (strongest, (int) header.getPixelAt (x, y).getAlpha());

    // 70 % of 255 is 178.5, and 0xB2 is 178. The strongest pixel is taken because the smoothed
    // edges of letters are fainter than the text colour.
    EXPECT_NEAR (strongest, 0xB2, 2);

    tovi::test::takeSnapshot (harness.editor().getMixFrame(), "mix panel");
}

TEST (MixPanel, aSineThroughTheProcessorRaisesBothMeters)
{
    EditorHarness harness;
    DesktopHost host (*harness.wrapper);
    auto& panel = mixPanelOf (harness);
    auto& processor = *harness.processor;
    playHalfScaleSine (processor);

    // Called directly so that the levels reach the meters at a known moment, without waiting for
    // the timer.
    harness.editor().timerCallback();

    for (auto* meter : {&panel.getDryMeter(), &panel.getWetMeter()})
    {
        // Both bars must exist before they are asked for by index below.
        ASSERT_EQ (meter->getNumVisible(), 2);

        for (int c = 0; c < 2; ++c)
        {
            ASSERT_NE (meter->getBar (c), nullptr);
            EXPECT_GT (meter->getBar (c)->getLevelPosition(), 0.0f) << c;
        }
    }

    tovi::test::takeSnapshot (harness.editor().getMixFrame(), "mix panel with levels");
    processor.releaseResources();
}

TEST (MixPanel, theMeterBarsShowTheLevelZonesInTheSkinsMeterColoursAndFollowASkinSwitch)
{
    EditorHarness harness;
    DesktopHost host (*harness.wrapper);
    auto& panel = mixPanelOf (harness);
    auto& frame = harness.editor().getMixFrame();
    auto& processor = *harness.processor;
    tovi::test::SkinStore store;

    // The dry meter sees a sine peaking at -6 dBFS: green up to the -12 dB line of the range
    // -60 ... +12 dB and yellow above it. The wet meter sees the reverb of it.
    playHalfScaleSine (processor);

    harness.editor().timerCallback();

    struct Look
    {
        juce::Colour background, green, yellow, marker;
    };

    // Two sets of clearly different colours. The second pass shows that bars already on screen
    // take up new skin colours, as no new level is fed in between.
    const Look looks[] = {{juce::Colour (0xff101010), juce::Colour (0xff20c040), juce::Colour (0xffc0c020),
                           juce::Colour (0xff2040c0)},
                          {juce::Colour (0xff303040), juce::Colour (0xff00ffff), juce::Colour (0xffff8000),
                           juce::Colour (0xffff00ff)}};
    int switchCount = 0;

    for (const auto& look : looks)
    {
        tovi::test::widgets::setSkinColour (store, "FlatDesign_Level_Meter_Background", look.background);
        tovi::test::widgets::setSkinColour (store, "FlatDesign_Level_Meter_Green", look.green);
        tovi::test::widgets::setSkinColour (store, "FlatDesign_Level_Meter_Yellow", look.yellow);
        tovi::test::widgets::setSkinColour (store, "FlatDesign__Fader_Marker", look.marker);

        // The picture is taken after all four colours are set, and its number keeps the names of
        // the two passes apart.
        const auto picture =
            tovi::test::takeSnapshot (frame, "mix panel meters skin " + juce::String (++switchCount));

        for (auto* meter : {&panel.getDryMeter(), &panel.getWetMeter()})
        {
            const bool dry = meter == &panel.getDryMeter();

            for (int c = 0; c < 2; ++c)
            {
                auto* bar = meter->getBar (c);
                ASSERT_NE (bar, nullptr);
                // The picture shows the whole frame, so the bar's bounds are converted to frame
                // coordinates before pixels are counted.
                const auto area = frame.getLocalArea (bar, bar->getLocalBounds());
                const auto count = [&] (juce::Colour colour)
                { return tovi::test::widgets::pixelsOf (picture, colour, area); };
                const auto where = juce::String (switchCount) + (dry ? " dry " : " wet ") + juce::String (c);

                EXPECT_GT (count (look.green), 0) << where;
                EXPECT_GT (count (look.background), 0) << where;
                // The marker colour belongs to the faders and must not appear inside a bar.
                EXPECT_EQ (count (look.marker), 0) << where;

                // The sine gives the dry level a known height, whereas the level of its reverb is
                // not known here, so exact zones are checked for dry alone.
                if (dry)
                {
                    // The range spans 72 dB, and -12 dB lies 48 dB above its lower end, so green
                    // fills two thirds: 60 rows of a bar 90 high. The allowed difference of one
                    // bar width equals one row of pixels.
                    const int greenRows = (int) (area.getHeight() * (48.0 / 72.0));
                    EXPECT_NEAR (count (look.green), greenRows * area.getWidth(), area.getWidth()) << where;
                    EXPECT_GT (count (look.yellow), 0) << where;
                }
            }
        }
    }

    processor.releaseResources();
}
