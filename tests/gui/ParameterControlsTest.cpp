/*
 * Checks the controls that tie a button or slider to an audio parameter: their layout, the steps a
 * click makes, how they follow the host and the skin, and their destruction. A click runs from the
 * button to the parameter as one gesture, which a recorder logs as begin, value and end. Changes
 * by the host run the other way, from another thread through the message queue to the control, so
 * those tests pump messages before they read it. Each test creates a SkinStore before its
 * controls, so the store also outlives them.
 */
#include "gui/widgets/ParameterChoiceButton.h"
#include "gui/widgets/ParameterSlider.h"
#include "gui/widgets/ParameterToggle.h"

#include "WidgetTestSupport.h"

#include "skins/SkinColourIds.h"

#include <functional>
#include <memory>
#include <thread>

using namespace tovi::test;
using namespace tovi::test::widgets;
using namespace VantLib;
namespace Ids = VantLib::SkinColourIds;

namespace
{
// JUCE parameters can't be copied. The braced return builds the object directly in the caller's
// variable, so no copy or move is needed.
AudioParameterChoiceWithChangeBroadcoaster makeChoice (const juce::StringArray& items, int defaultIndex)
{
    return {juce::ParameterID ("CHOICE", 1), "Mode", items, defaultIndex};
}

/** A click in the middle of the control's button, through the desktop. */
void clickButtonOf (ParameterControlAbstract& control, juce::Button& button)
{
    // The control needs its size before this call, because the click goes to the centre of the
    // button's current bounds. The host lives just for this one click.
    DesktopHost host (control);
    host.click (button.getBounds().getCentre().toFloat());
}
} // namespace

TEST (ParameterControlLayout, theLabelTakesItsSideAndTheControlTheRest)
{
    struct Case
    {
        int position;
        int labelSize;
        juce::Rectangle<int> label, control;
    };

    // All cases use a control of 100 x 60. A label of 80 is cut to the 60 available and leaves the
    // control a height of 0; a label of 0 has empty bounds and leaves the control everything.
    const Case cases[] = {
        {juce::Justification::top, 20, {0, 0, 100, 20}, {0, 20, 100, 40}},
        {juce::Justification::bottom, 20, {0, 40, 100, 20}, {0, 0, 100, 40}},
        {juce::Justification::left, 30, {0, 0, 30, 60}, {30, 0, 70, 60}},
        {juce::Justification::right, 30, {70, 0, 30, 60}, {0, 0, 70, 60}},
        {juce::Justification::top, 80, {0, 0, 100, 60}, {0, 60, 100, 0}},
        {juce::Justification::top, 0, {}, {0, 0, 100, 60}},
    };

    SkinStore store;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.position) + " / " + juce::String (c.labelSize));
        ParameterChoiceButton control ("Mode", {"a", "b"}, 0);
        // Without this the button would be a centred square, as in the next test, and would not
        // fill the space beside the label.
        control.setSquareControl (false);
        control.setLabelPosition (c.position);
        control.setLabelSize (c.labelSize);
        control.setSize (100, 60);

        EXPECT_EQ (control.getNameLabel().getBounds(), c.label);
        EXPECT_EQ (control.getButton().getBounds(), c.control);
    }
}

TEST (ParameterControlLayout, aSquareChoiceButtonIsCentredBelowALabelAtTheBottom)
{
    SkinStore store;
    ParameterChoiceButton control ("Mode", {"a", "b", "c"}, 0);
    control.setLabelPosition (juce::Justification::bottom);
    control.setSize (100, 60);

    EXPECT_EQ (control.getNameLabel().getBounds(), juce::Rectangle<int> (0, 40, 100, 20));
    // The label leaves 100 x 40, so the square has sides of 40 and starts at x = (100 - 40) / 2 =
    // 30.
    EXPECT_EQ (control.getButton().getBounds(), juce::Rectangle<int> (30, 0, 40, 40));

    // 5 off the top and the bottom leave a height of 30, so the square shrinks to 30 and moves to
    // x = (100 - 30) / 2 = 35, y = 5.
    control.setControlBorder ({5, 0, 5, 0});
    EXPECT_EQ (control.getButton().getBounds(), juce::Rectangle<int> (35, 5, 30, 30));
}

TEST (ParameterChoiceButton, aClickStepsTheParameterToTheNextItemAndWrapsRound)
{
    SkinStore store;
    auto choice = makeChoice ({"Gate", "Compressor", "Off"}, 2);
    // Listens before the control is bound, so an event caused by init would show up in the exact
    // comparison below.
    ParameterEvents events (choice);

    ParameterChoiceButton control ("Mode");
    // The parameter starts at index 2, the last of three items, so the first click already has to
    // wrap to 0.
    control.init (&choice);
    control.setSize (100, 60);

    EXPECT_EQ (control.getButton().getButtonText(), "Off");

    clickButtonOf (control, control.getButton());

    // The parameter changes within the click itself; the button's text is checked only after the
    // queue has run.
    EXPECT_EQ (choice.getIndex(), 0);
    EXPECT_EQ (events.events, juce::StringArray ({"begin", "0.0000", "end"}))
        << "one host-visible step in a gesture of its own (no processor holds it)";

    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (control.getButton().getButtonText(), "Gate");
    EXPECT_EQ ((int) control.getValueObject().getValue(), 0);
}

TEST (ParameterChoiceButton, theCycleLimitShortensTheRound)
{
    SkinStore store;
    auto choice = makeChoice ({"a", "b", "c", "d"}, 1);
    ParameterChoiceButton control ("Mode");
    control.init (&choice);
    // From index 1 the next would be 2, which reaches the limit, so the round returns to 0
    // although four items exist.
    control.setCycleLimit (2);
    control.setSize (100, 60);

    clickButtonOf (control, control.getButton());
    EXPECT_EQ (choice.getIndex(), 0);
}

// The step counts from the list's first value and wraps in both directions. 13 is index 3, goes to
// 4 and wraps to 10. 7 is index -3, goes to -2 and wraps to index 2, which is 12. 5 is index -5,
// goes to -4 and wraps to 10.
TEST (ParameterChoiceButton, itsOwnListStepsFromTheValueAndLandsInsideTheList)
{
    struct Case
    {
        int start;
        // 10000 exceeds the four items, so the whole list counts. With 2, index 2 goes to 3 and
        // wraps to 1, giving 11. With 0 or -3 the value stays where it is.
        int cycleLimit;
        int expected;
    };

    // Four items standing for the values 10 to 13.
    const Case cases[] = {
        {13, 10000, 10}, {10, 10000, 11}, {7, 10000, 12}, {5, 10000, 10},
        {12, 2, 11},     {11, 0, 11},     {11, -3, 11},
    };

    SkinStore store;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " limit " + juce::String (c.cycleLimit));
        ParameterChoiceButton control ("Shape", {"sine", "square", "saw", "noise"}, 10);
        control.setCycleLimit (c.cycleLimit);
        control.setSize (100, 60);
        // No parameter is bound, so this value is the control's only state and may start outside
        // the list.
        control.getValueObject() = c.start;

        clickButtonOf (control, control.getButton());

        EXPECT_EQ ((int) control.getValueObject().getValue(), c.expected);
    }
}

TEST (ParameterChoiceButton, showsTheItemOfItsValueAndNothingForAValueOutsideTheList)
{
    SkinStore store;
    ParameterChoiceButton control ("Shape", {"sine", "square", "saw", "noise"}, 10);

    // Both ends of the range 10 to 13, then the values next to them on either side, and a negative
    // one.
    const std::pair<int, const char*> cases[] = {{10, "sine"}, {13, "noise"}, {14, ""}, {9, ""}, {-1, ""}};

    for (const auto& [value, text] : cases)
    {
        control.getValueObject() = value;
        // A juce::Value tells its listeners asynchronously, so the text is current only after the
        // queue has run.
        ASSERT_TRUE (drainPendingMessages());
        EXPECT_EQ (control.getButton().getButtonText(), text) << value;
    }
}

TEST (ParameterChoiceButton, anEmptyListIgnoresClicks)
{
    SkinStore store;
    ParameterChoiceButton control ("Nothing", {}, 0);
    control.setSize (100, 60);
    control.getValueObject() = 0;

    // With no items there is nothing to step to, so the value and the empty text must both stay.
    clickButtonOf (control, control.getButton());

    EXPECT_EQ ((int) control.getValueObject().getValue(), 0);
    EXPECT_EQ (control.getButton().getButtonText(), "");
}

TEST (ParameterChoiceButton, followsTheParameterWhenTheHostChangesIt)
{
    SkinStore store;
    auto choice = makeChoice ({"a", "b", "c"}, 0);
    ParameterChoiceButton control ("Mode");
    control.init (&choice);

    // Item 1 of three is 0.5 as a normalised value. It is set off the message thread, so the
    // button can only learn of it later.
    std::thread host ([&] { choice.setValue (choice.convertTo0to1 (1.0f)); });
    // Joining first means that the change is complete before the wait begins.
    host.join();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return control.getButton().getButtonText() == "b"; }, 5000));
    EXPECT_EQ ((int) control.getValueObject().getValue(), 1);
}

TEST (ParameterToggle, aClickSwitchesTheParameterAsOneHostVisibleStep)
{
    SkinStore store;
    AudioParameterBoolWithChangeBroadcoaster parameter (juce::ParameterID ("ON", 1), "Active", false);
    ParameterEvents events (parameter);

    ParameterToggle control ("Active");
    control.init (&parameter);
    control.setSize (100, 60);

    EXPECT_TRUE (static_cast<bool> (control.getButton().getProperties()["DrawToggleButtonCentred"]));

    clickButtonOf (control, control.getButton());
    EXPECT_TRUE (parameter.get());
    EXPECT_EQ (events.events, juce::StringArray ({"begin", "1.0000", "end"}));

    clickButtonOf (control, control.getButton());
    EXPECT_FALSE (parameter.get());
    // The second click adds a complete begin, value and end of its own instead of extending the
    // first gesture.
    EXPECT_EQ (events.events, juce::StringArray ({"begin", "1.0000", "end", "begin", "0.0000", "end"}));
}

TEST (ParameterToggle, hostAutomationMovesTheToggleWithoutAValueGoingBack)
{
    SkinStore store;
    AudioParameterBoolWithChangeBroadcoaster parameter (juce::ParameterID ("ON", 1), "Active", false);
    ParameterToggle control ("Active");
    control.init (&parameter);

    // Created after init, so the list covers only what follows the host's change.
    ParameterEvents events (parameter);
    int clicks = 0;
    // JUCE calls onClick for a click and for a state change sent with a click notification; a
    // count of 0 shows that the toggle moved silently.
    control.getButton().onClick = [&] { ++clicks; };

    // The host's automation thread sets the value as JUCE's wrappers do, without notifying.
    std::thread host ([&] { parameter.setValue (1.0f); });
    host.join();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return control.getButton().getToggleState(); }, 5000));
    // Gives an echo that is still queued the chance to appear before the events are checked.
    ASSERT_TRUE (drainPendingMessages());
    // An event here would mean that the control had written the host's own value back to the host.
    EXPECT_TRUE (events.events.isEmpty());
    EXPECT_EQ (clicks, 0);
}

TEST (ParameterControlSkin, theControlsPaintInTheSkinsColoursAndFollowAChange)
{
    SkinStore store;
    RecordingLookAndFeel look;
    auto choice = makeChoice ({"Gate", "Compressor"}, 0);

    ParameterChoiceButton control ("Mode");
    // Declared last, so it is destroyed before both the control and the look-and-feel that it
    // connects.
    ScopedLookAndFeel scopedLook (control, look);
    control.init (&choice);
    control.setLabelPosition (juce::Justification::bottom);
    control.setSize (100, 60);

    const auto buttonArea = control.getButton().getBounds();
    const auto labelArea = control.getNameLabel().getBounds();

    const auto before = takeSnapshot (control, "standard skin");
    const auto surface = store->getColour (Ids::FlatDesign__Surface_Button_2, {}, false);
    // More than half the area is enough, since the text and the edges cover part of the button.
    // For the 40 x 40 square that is over 800 pixels.
    EXPECT_GT (pixelsOf (before, surface, buttonArea), buttonArea.getWidth() * buttonArea.getHeight() / 2);
    EXPECT_EQ (pixelsOf (before, surface, labelArea), 0);

    const auto newSurface = juce::Colour (0xff20a040), newText = juce::Colour (0xffc00000);
    setSkinColour (store, Ids::FlatDesign__Surface_Button_2, newSurface);
    setSkinColour (store, Ids::FlatDesign__Foldable_Panel_Text, newText);

    const auto after = takeSnapshot (control, "changed skin");
    EXPECT_EQ (pixelsOf (after, surface, buttonArea), 0);
    EXPECT_GT (pixelsOf (after, newSurface, buttonArea), buttonArea.getWidth() * buttonArea.getHeight() / 2);
    // The tolerance of 60 admits the blended edge pixels of the text.
    EXPECT_GT (pixelsOf (after, newText, labelArea, 60), 0) << "the name in the panel text colour";
    // The same search in the earlier picture finds nothing, so the match above comes from the skin
    // change.
    EXPECT_EQ (pixelsOf (before, newText, labelArea, 60), 0);
    EXPECT_EQ (control.getNameLabel().findColour (juce::Label::textColourId), newText);
}

TEST (ParameterControlSkin, aToggleTakesTheSkinsButtonColours)
{
    SkinStore store;
    AudioParameterBoolWithChangeBroadcoaster parameter (juce::ParameterID ("ON", 1), "Active", true);
    ParameterToggle control ("Active");
    control.init (&parameter);
    control.setSize (100, 60);
    takeSnapshot (control, "toggle");

    // The store is read anew at each call, so the second run expects the changed active colour and
    // the other two as they were.
    const auto check = [&]
    {
        auto& button = control.getButton();
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId),
                   store->getColour (Ids::FlatDesign__Surface_Button_2, {}, false));
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId),
                   store->getColour (Ids::FlatDesign__Surface_Button_2_Active, {}, false));
        EXPECT_EQ (button.findColour (juce::ToggleButton::textColourId),
                   store->getColour (Ids::FlatDesign__Foldable_Panel_Text, {}, false));
    };

    check();
    setSkinColour (store, Ids::FlatDesign__Surface_Button_2_Active, juce::Colour (0xff123456));
    check();
}

TEST (ParameterControlLifetime, aControlThatGoesWhileAChangeIsOnItsWayIsNotCalled)
{
    SkinStore store;
    AudioParameterBoolWithChangeBroadcoaster toggleParameter (juce::ParameterID ("ON", 1), "Active", false);
    auto choiceParameter = makeChoice ({"a", "b", "c"}, 0);
    // This and the other two parameters are declared before the controls and so outlive them,
    // while each control is destroyed in the loop.
    AudioParameterIntWithChangeBroadcoaster intParameter (juce::ParameterID ("ORDER", 1), "Order", 1, 8, 1);

    const std::function<std::unique_ptr<ParameterControlAbstract>()> makers[] = {
        [&]
        {
            auto toggle = std::make_unique<ParameterToggle> ("Active");
            toggle->init (&toggleParameter);
            return std::unique_ptr<ParameterControlAbstract> (std::move (toggle));
        },
        [&]
        {
            auto choice = std::make_unique<ParameterChoiceButton> ("Mode");
            choice->init (&choiceParameter);
            return std::unique_ptr<ParameterControlAbstract> (std::move (choice));
        },
        [&]
        {
            return std::unique_ptr<ParameterControlAbstract> (
                std::make_unique<ParameterSlider> (&intParameter, false));
        },
    };

    for (const auto& make : makers)
    {
        auto control = make();
        control->setSize (100, 60);

        // The host and the skin change while the control still exists; it is gone before the news
        // arrive.
        std::thread host (
            [&]
            {
                // Flipping between the two ends makes every round a real change: the first sets 0
                // to 1, the second 1 to 0. A fixed value would change nothing after the first
                // round.
                toggleParameter.setValue (toggleParameter.getValue() < 0.5f ? 1.0f : 0.0f);
                choiceParameter.setValue (choiceParameter.getValue() < 0.5f ? 1.0f : 0.0f);
                intParameter.setValue (intParameter.getValue() < 0.5f ? 1.0f : 0.0f);
            });
        host.join();
        store->coloursChanged();
        // No messages have been pumped since the changes, so notices for this control may still be
        // pending when it goes.
        control.reset();

        // Waits longer than the delivery interval, so that a late notice would come due now. No
        // value is compared: a call into the deleted control would be undefined behaviour.
        EXPECT_TRUE (pumpMessagesPastTimerInterval (DeferredChangeBroadcast::deliveryIntervalMs));
        EXPECT_TRUE (drainPendingMessages());
    }
}
