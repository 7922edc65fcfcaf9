// The band parameter panel: which controls it shows for the band's filter type, where, in which
// colours and at which opacity, and what its buttons and menus write.

#include "gui/equalizer/BandPanelTestSupport.h"

#include "support/ChangeCounter.h"
#include "support/ComponentSnapshot.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using namespace tovi::test::equalizer_editor;
using tovi::test::widgets::pixelsOf;
using VantLib::Equalizer::bypassField;
using VantLib::Equalizer::filterTypeField;
using VantLib::Equalizer::gainField;
using VantLib::Equalizer::msModeField;
using widgets::ProcessorEvents;

namespace
{
/** Three bells at 100 Hz, 1 kHz and 10 kHz; the fourth band stays without a filter. */
void makeThreeBells (EqualizerEditor& editor)
{
    // Band 2 is the highest by number as well as by frequency, and band 1 has a neighbour on each
    // side. The layout tests use these two positions.
    editor.processor.setBand (0, standardBell, 100.0, 3.0);
    editor.processor.setBand (1, standardBell, 1000.0, 3.0);
    editor.processor.setBand (2, standardBell, 10000.0, 3.0);
    editor.curves().updateCurves();
}

using Shown = std::vector<std::string>;
} // namespace

TEST (EqualizerBandPanel, aMiddleBellShowsTheKindButtonFirstAndTheHighestBandLastInQuarterColumns)
{
    struct Case
    {
        int band;
        Shown expected;
    };

    // The same controls in both cases. Only the kind button moves, from the left end for a middle
    // band to the right end for the highest one.
    for (const auto& c :
         {Case{1, {"kind", "Frequency", "Gain", "Q"}}, Case{2, {"Frequency", "Gain", "Q", "kind"}}})
    {
        EqualizerEditor editor;
        configureLikeProduct (editor.base);
        makeThreeBells (editor);
        auto* panel = openPanel (editor, c.band);
        ASSERT_NE (panel, nullptr);

        EXPECT_EQ (shownChildren (*panel), c.expected) << "band " << c.band;
        // A margin of 5 pixels on three sides: 990 wide and 40 high, starting at y = 255 in the
        // display of 300.
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (5, diagramHeight - 45, diagramWidth - 10, 40))
            << "a 0 dB band's panel sits at the bottom";

        const int w = panel->getWidth();
        const auto shown = visibleChildren (*panel);

        // The edges are rounded and each width is the difference of two edges, so no gap is left.
        // For 990 pixels they fall at 0, 247, 495, 742 and 990, and the widths alternate between
        // 247 and 248.
        for (int k = 0; k < (int) shown.size(); ++k)
            EXPECT_EQ (shown[(size_t) k]->getBounds(),
                       juce::Rectangle<int> (w * k / 4, 0, w * (k + 1) / 4 - w * k / 4, 40))
                << "band " << c.band << ", column " << k;
    }
}

TEST (EqualizerBandPanel, theShownControlsFollowTheBandsDesignForEveryTypeRow)
{
    struct Row
    {
        std::vector<int> types;
        Shown fields;
    };

    const Shown f{"Frequency"};
    // The fields are listed in the order in which the panel shows them, so a row checks their
    // order as well as their presence. Type 0 is a band without a filter and shows none.
    const std::vector<Row> rows{
        {{1, 2, 9}, {"Frequency", "Q"}},
        {{3, 4, 5}, {"Frequency", "Bandwidth"}},
        {{6, 7}, {"Frequency", "Gain", "Slope"}},
        {{8}, {"Frequency", "Gain", "Bandwidth"}},
        {{10}, {"Frequency", "Gain", "Q"}},
        {{14, 15, 21}, {"Frequency", "Order"}},
        {{16, 17}, {"Frequency", "Bandwidth", "Order"}},
        {{18, 19, 22, 23}, {"Frequency", "Gain", "Order"}},
        {{20}, {"Frequency", "Gain", "Bandwidth", "Order"}},
        {{55, 56, 60, 64, 65, 68}, {"Frequency", "Order"}},
        {{57, 58, 66, 67}, {"Frequency", "Bandwidth", "Order"}},
        {{59}, {"Frequency", "Gain", "Order"}},
        {{25, 26}, {"Frequency", "Order", "Ripple dB"}},
        {{27, 28}, {"Frequency", "Bandwidth", "Order", "Ripple dB"}},
        {{29, 30}, {"Frequency", "Gain", "Order", "Ripple dB"}},
        {{31}, {"Frequency", "Gain", "Bandwidth", "Order", "Ripple dB"}},
        {{36, 37}, {"Frequency", "Order", "Stop-band dB"}},
        {{38, 39}, {"Frequency", "Bandwidth", "Order", "Stop-band dB"}},
        {{40, 41}, {"Frequency", "Gain", "Order", "Stop-band dB"}},
        {{42}, {"Frequency", "Gain", "Bandwidth", "Order", "Stop-band dB"}},
        {{47, 48}, {"Frequency", "Order", "Ripple dB", "Transition Width"}},
        {{49, 50}, {"Frequency", "Bandwidth", "Order", "Ripple dB", "Transition Width"}},
        {{72, 73}, {"Gain"}},
        {{0}, {}},
    };

    // One panel goes through all types, so each change must also take away what the last type
    // showed. From 42 to 47, for example, Gain, Bandwidth and Stop-band dB go while Ripple dB and
    // Transition Width come.
    EqualizerEditor editor;
    configureLikeProduct (editor.base);
    // Without the kind button, the list of shown children holds the parameter controls alone.
    editor.base.showFilterKindButton = false;
    editor.processor.setBand (0, standardBell, 1000.0);
    auto* panel = openPanel (editor, 0);
    ASSERT_NE (panel, nullptr);

    for (const auto& row : rows)
        for (const int type : row.types)
        {
            // Written as a host would do it, through the band's parameter, so the panel has to
            // notice the change by itself.
            hostWrites (editor, 0, filterTypeField, typeValue (type));
            EXPECT_EQ (shownChildren (*panel), row.fields) << "type " << type;
        }
}

TEST (EqualizerBandPanel, aTypeChangeSwapsGainAndQForTheSlopeChooserWhileAHostGainChangeReevaluatesNothing)
{
    EqualizerEditor editor;
    configureLikeProduct (editor.base);
    makeThreeBells (editor);
    auto* panel = openPanel (editor, 1);
    ASSERT_NE (panel, nullptr);

    // A control hidden by hand stays hidden through a gain change: only a type change re-evaluates.
    panel->getFieldControl (gainField)->setVisible (false);
    hostWrites (editor, 1, gainField, 0.7f);
    EXPECT_EQ (shownChildren (*panel), (Shown{"kind", "Frequency", "Q"}));
    // The hidden control is still kept up to date: its text is compared with the parameter's own
    // text for the new value.
    EXPECT_EQ (panel->getFieldControl (gainField)->getValueText(),
               editor.processor.parameter (1, gainField).getCurrentValueAsText())
        << "but the values follow";

    // Now the controls are evaluated again: Gain and Q give way to Order, and the kind and type
    // buttons must show the new type too.
    hostWrites (editor, 1, filterTypeField, typeValue (butterworthHighCut));
    EXPECT_EQ (shownChildren (*panel), (Shown{"kind", "Frequency", "Order"}));
    EXPECT_EQ (panel->getFilterKindButton().getKind(), 5) << "High Cut (Low Pass)";
    EXPECT_EQ (panel->getFilterTypeButton().getButtonText(), "Butterworth High Cut");
}

TEST (EqualizerBandPanel, aBypassedBellIsDrawnAtHalfOpacityAndABypassedOrderBandAtFullOpacity)
{
    struct Case
    {
        int type;
        float bypass;
        float alpha;
        const char* text;
    };

    // Only the bypassed bell is dimmed. The high cut, a type with an order, keeps full opacity
    // when bypassed, so there the button's text is what tells the two states apart.
    for (const auto& c : {Case{standardBell, 1.0f, 0.5f, "Off"}, Case{butterworthHighCut, 1.0f, 1.0f, "Off"},
                          Case{standardBell, 0.0f, 1.0f, "On"}, Case{butterworthHighCut, 0.0f, 1.0f, "On"}})
    {
        EqualizerEditor editor;
        configureLikeProduct (editor.base);
        editor.processor.setBand (0, c.type, 1000.0);
        auto* panel = openPanel (editor, 0);
        ASSERT_NE (panel, nullptr);

        hostWrites (editor, 0, bypassField, c.bypass);
        // Opacity is kept in 8 bits, where one half has no exact value, so a single step of 255 is
        // allowed.
        EXPECT_NEAR (panel->getAlpha(), c.alpha, 1.0f / 255.0f)
            << "type " << c.type << ", bypass " << c.bypass;
        // The text tells whether the band works, so it is the reverse of the parameter: bypass 1
        // reads "Off".
        EXPECT_EQ (panel->getBypassButton().getButtonText(), c.text);
    }
}

TEST (EqualizerBandPanel, theSelectedBandsPanelIsFilledWithItsColourAtHalfAlphaAndTheKindButtonInItsOwn)
{
    EqualizerEditor editor;
    configureLikeProduct (editor.base);
    makeThreeBells (editor);
    auto* panel = openPanel (editor, 1);
    ASSERT_NE (panel, nullptr);

    // The hue turns by 0.18 per band number starting from red, the same rule as for the knobs, so
    // panel and knob of a band match.
    const auto bandColour = juce::Colour (0xffff0000).withRotatedHue (0.18f);
    EXPECT_EQ (panel->getBandColour(), bandColour);

    const auto picture = takeSnapshot (*panel, "band panel, middle bell");
    const auto* frequency = panel->getFieldControl (VantLib::Equalizer::frequencyField);
    // Two pixels inside the frequency control's lower left corner, a spot where the panel's fill
    // shows without the control's own drawing.
    const auto corner = frequency->getBounds().getBottomLeft() + juce::Point<int> (2, -2);
    const auto fill = picture.getPixelAt (corner.x, corner.y);
    EXPECT_EQ (fill.getAlpha(), 0x80);
    EXPECT_NEAR (fill.getRed(), bandColour.getRed(), 2);
    EXPECT_NEAR (fill.getGreen(), bandColour.getGreen(), 2);
    EXPECT_NEAR (fill.getBlue(), bandColour.getBlue(), 2);

    // The band's hue at half saturation and full brightness, which sets the button off from the
    // panel around it.
    const auto kindColour = bandColour.withSaturation (0.5f).withBrightness (1.0f);
    auto& kind = panel->getFilterKindButton();
    EXPECT_EQ (kind.findColour (juce::TextButton::buttonColourId), kindColour);
    EXPECT_EQ (kind.findColour (juce::TextButton::textColourOnId), juce::Colours::black)
        << "a light kind colour takes black ink";
    EXPECT_EQ (kind.getKind(), 3);

    // The button's face is drawn in its colour, its icon (kind 3) in black strokes on it.
    const auto face = kind.getBounds().reduced (12, 8);
    // The face is reduced to keep the button's border out. More than half of it must have the kind
    // colour, which leaves room for the icon's strokes.
    EXPECT_GT (pixelsOf (picture, kindColour, face, 40), face.getWidth() * face.getHeight() / 2);
    EXPECT_GT (pixelsOf (picture, juce::Colours::black, kind.getBounds(), 60), 100);
}

TEST (EqualizerBandPanel, aBandOutsideTheCoreHidesTheControlsAndShowsNoTypeAndAnUnknownChannelMode)
{
    EqualizerEditor editor;
    configureLikeProduct (editor.base);
    // Index 7, while the core has bands 0 to 3. The panel is still created and has to cope without
    // a band behind it.
    auto* panel = openPanel (editor, numEditorBands + 3);
    ASSERT_NE (panel, nullptr);

    EXPECT_EQ (shownChildren (*panel), (Shown{"kind"}));
    // These buttons are not among the shown children here, but they exist and their texts can be
    // read.
    EXPECT_EQ (panel->getFilterTypeButton().getButtonText(), "");
    EXPECT_EQ (panel->getChannelModeButton().getButtonText(), "unknown");
    EXPECT_EQ (panel->getPhaseModeButton().getButtonText(), "");
    EXPECT_EQ (panel->getFilterKindButton().getKind(), 0);

    // Without a knob the display never places this panel: give it a size of its own.
    panel->setSize (400, 40);
    const auto picture = takeSnapshot (panel->getFilterKindButton(), "band panel, kind button without type");
    EXPECT_GT (pixelsOf (picture, juce::Colours::black, 60), 10) << "the text \"none\"";

    // What the panel offers finds no parameter to write, and fails safe.
    FilterBandParameterPanel::channelModeChosen (2, panel);
    FilterBandParameterPanel::phaseModeChosen (101, panel);
    panel->getBypassButton().triggerClick();
    // triggerClick only posts the click. The button's code runs while the messages are delivered,
    // so the test would prove nothing about it without this line.
    EXPECT_TRUE (deliverPendingMessages());
}

TEST (EqualizerBandPanel, allButtonsShowInTheirOrderWithTheBandsTexts)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0);
    // This second, higher band is what makes band 0 not the highest, and so decides at which end
    // its kind and type buttons stand.
    editor.processor.setBand (1, standardBell, 5000.0);
    editor.processor.band (0).setMsMode (2);
    editor.processor.band (0).setPhaseMode (1);
    auto* panel = openPanel (editor, 0);
    ASSERT_NE (panel, nullptr);

    EXPECT_EQ (shownChildren (*panel),
               (Shown{"kind", "type", "bypass", "channel", "phase", "Frequency", "Gain", "Q"}))
        << "below the highest band the kind and type buttons go to the left end";
    EXPECT_EQ (panel->getBypassButton().getButtonText(), "On");
    EXPECT_EQ (panel->getChannelModeButton().getButtonText(), "Side");
    EXPECT_EQ (panel->getPhaseModeButton().getButtonText(), "Linear");
    EXPECT_EQ (panel->getFilterTypeButton().getButtonText(), "Standard Bell/Peak");
}

TEST (EqualizerBandPanel, theBypassButtonTogglesInsideAHeldGesture)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0);
    auto* panel = openPanel (editor, 0);
    ASSERT_NE (panel, nullptr);
    // Records gestures and values of the bypass parameter in the order they arrive, so a missing
    // or extra gesture shows in the text compared below.
    ProcessorEvents bypass (editor.processor, editor.processor.parameterIndex (0, bypassField));

    panel->getBypassButton().triggerClick();
    // Each click is delivered before the next one is made, so that the second toggles the state
    // the first has left.
    ASSERT_TRUE (deliverPendingMessages());
    panel->getBypassButton().triggerClick();
    ASSERT_TRUE (deliverPendingMessages());

    // There is no end in the record: the gesture opened by the first click is still held, and the
    // second click writes into it instead of opening another.
    EXPECT_EQ (bypass.events.joinIntoString (" "), "begin 1.0000 0.0000") << "one held gesture around both";
    EXPECT_EQ (panel->getBypassButton().getButtonText(), "On");
}

TEST (EqualizerBandPanel, theChannelModeMenuOffersTheModesUpToTheEngineAndWritesOnlyWhatItOffered)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0);
    editor.processor.band (0).setMsMode (1);
    auto* panel = openPanel (editor, 0);
    ASSERT_NE (panel, nullptr);

    juce::StringArray items;

    // The menu is built but not opened, so its items can be read without a window or a choice by
    // the user.
    const auto menu = panel->createChannelModeMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Each item becomes its id, a colon and its text, with a star when ticked. The ids are the
        // mode plus 1, so mode 1 appears as "2:Mid*".
        items.add (item.isSeparator
                       ? "-"
                       : juce::String (item.itemID) + ":" + item.text + (item.isTicked ? "*" : ""));
    }

    // The engine runs two channels: all, mid, side and the two channels' names.
    ASSERT_EQ (items.size(), 7);
    // Cut before item 4: the names of the two channels count towards the seven items but are not
    // compared.
    EXPECT_EQ (items.joinIntoString (" ").upToFirstOccurrenceOf (" 4:", false, false), "1:All 2:Mid* 3:Side");
    EXPECT_EQ (items[5], "-");
    EXPECT_EQ (items[6], "40:active M/S Channels");

    ProcessorEvents mode (editor.processor, editor.processor.parameterIndex (0, msModeField));

    // 0 is what JUCE reports for a menu closed without a choice, 40 is in the menu but is no
    // channel mode, and 6 is one past the last mode offered for two channels.
    for (const int ignored : {0, 40, 6, -1})
        FilterBandParameterPanel::channelModeChosen (ignored, panel);

    // The panel may be gone by the time a menu reports its choice, so a null panel has to be
    // accepted.
    FilterBandParameterPanel::channelModeChosen (3, nullptr);
    EXPECT_EQ (mode.events.size(), 0);

    FilterBandParameterPanel::channelModeChosen (3, panel);
    // Id 3 is mode 2. The parameter's value is 2 / 16384, about 0.00012, which the record shows as
    // 0.0001. Again the gesture has begun and not ended.
    EXPECT_EQ (mode.events.joinIntoString (" "), "begin " + juce::String (2.0f / 16384.0f, 4));
}

TEST (EqualizerBandPanel, thePhaseMenuWritesTheBandsPhaseModeAndTheCoreBroadcasts)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0);
    auto* panel = openPanel (editor, 0);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getPhaseModeButton().getButtonText(), "Minimal");

    ChangeCounter broadcasts (editor.processor.core);

    // The ids are the phase mode plus 100. 99 and 102 lie on either side of the two offered, and
    // 100 is the mode the band already has.
    for (const int ignored : {0, 99, 102, 100})
        FilterBandParameterPanel::phaseModeChosen (ignored, panel);

    FilterBandParameterPanel::phaseModeChosen (101, nullptr);
    // Broadcasts arrive as messages, so a count of 0 means something only after the queue has been
    // emptied.
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (broadcasts.count, 0) << "the band's own mode (100) and unoffered ids change nothing";

    FilterBandParameterPanel::phaseModeChosen (101, panel);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (editor.processor.band (0).getParameters().phaseMode, 1);
    // At least one, since the number of messages for a single change is not part of what is
    // promised here.
    EXPECT_GE (broadcasts.count, 1);
    EXPECT_EQ (panel->getPhaseModeButton().getButtonText(), "Linear");
}

TEST (EqualizerBandPanel, thePointerOnAPanelSelectsItsBandAtOnceAndLeavingKeepsItWhileAMenuHoldsIt)
{
    struct Case
    {
        // Stands for an open menu of the panel: while this timer runs, leaving the panel must not
        // start the delay that would change the selection.
        bool holdTimerRunning;
        bool delayStartsOnLeaving;
    };

    for (const auto& c : {Case{false, true}, Case{true, false}})
    {
        EqualizerEditor editor;
        configureLikeProduct (editor.base);
        makeThreeBells (editor);
        auto* panel = openPanel (editor, 1);
        ASSERT_NE (panel, nullptr);

        // Another band was selected, and its panel is not built yet: the pointer on this one wins.
        editor.base.selectBand (2);
        // The editor has delayed selection switched on, so hovering over band 0 starts the timer
        // instead of selecting it. The move onto the panel has to cancel that.
        editor.base.setHoveredBand (0);
        ASSERT_TRUE (editor.base.selectionDelayTimer.isTimerRunning());
        editor.host->move (inEditor (editor, *panel, {20, 20}));
        EXPECT_EQ (editor.base.getSelectedBand(), 1);
        EXPECT_FALSE (editor.base.selectionDelayTimer.isTimerRunning()) << "no hover delay on a panel";
        ASSERT_TRUE (deliverPendingMessages());
        // The very same panel object: once the selection is back on band 1, the late message must
        // not replace the panel under the pointer.
        EXPECT_EQ (editor.curves().getParameterPanel(), panel);

        // Started by hand in place of opening a menu, which would need a window of its own.
        if (c.holdTimerRunning)
            editor.base.panelHoldTimer.startTimer (FilterBandParameterPanel::menuHoldMs);

        editor.host->move ({-40.0f, -40.0f});
        EXPECT_EQ (editor.base.selectionDelayTimer.isTimerRunning(), c.delayStartsOnLeaving)
            << "hold timer " << c.holdTimerRunning;
        // Band 1 is still selected in both cases, because leaving at most starts the delay and
        // does not change the selection at once.
        EXPECT_EQ (editor.base.getSelectedBand(), 1);
    }
}
