// A slider bound to a setting stores every value the user types, the step nearest a stored value
// that lies between two steps too, and showing a stored value stores nothing.

#include "editor/SettingsBinding.h"

#include "gui/WidgetTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <limits>

using tovi::test::widgets::DesktopHost;

namespace
{
const juce::Identifier boundKey ("Bound");

juce::Label& textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;

    throw std::runtime_error ("the slider has no text box");
}

double storedValue (VantLib::Settings& settings)
{
    return settings.getDoubleProperty (boundKey, std::numeric_limits<double>::quiet_NaN());
}

/** Clicks the slider's text box open, types the text and presses return, as the user does. */
void typeInto (DesktopHost& host, juce::Slider& slider, const juce::String& text)
{
    auto& box = textBoxOf (slider);
    host.click (box.getBounds().getCentre().toFloat());
    auto* editor = box.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    for (auto character : text)
        editor->keyPressed (juce::KeyPress (character, {}, character));

    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (tovi::test::drainPendingMessages());
}
} // namespace

TEST (SettingsBinding, aTypedValueIsStoredAlsoWhenItIsTheStepNearestAStoredValueBetweenTwoSteps)
{
    struct Case
    {
        const char* what;
        double minimum, maximum, step;
        const char* suffix;
        double stored;
        const char* shown;
        const char* typed;
        double expected;
        const char* shownAfter;
    };

    // As the ER Threshold and the phase cancellation compensation delay are set up.
    const Case cases[] = {
        {"threshold, the upper step", -1.0, 1.0, 0.1, "", 0.25, "0.25", "0.3", 0.3, "0.3"},
        {"threshold, the lower step", -1.0, 1.0, 0.1, "", 0.25, "0.25", "0.2", 0.2, "0.2"},
        {"delay, the upper step", 0.0, 200.0, 1.0, "ms", 0.5, "0.5ms", "1", 1.0, "1ms"},
        {"delay, the lower step", 0.0, 200.0, 1.0, "ms", 0.5, "0.5ms", "0", 0.0, "0ms"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VantLib::Settings settings ("Parameters");
        settings.setDouble (boundKey, c.stored);

        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
        slider.setRange (c.minimum, c.maximum, c.step);
        slider.setTextValueSuffix (c.suffix);
        slider.setSize (300, 20);

        // Opening: the value in effect, to its last decimal; nothing stored.
        auto changes = settings.changeCount.load();
        SettingsBinding::bindSlider (settings, boundKey, 50.0, slider);
        ASSERT_TRUE (tovi::test::drainPendingMessages());
        EXPECT_EQ (settings.changeCount.load(), changes);
        EXPECT_EQ (storedValue (settings), c.stored);
        EXPECT_EQ (slider.getValue(), c.stored);
        EXPECT_EQ (textBoxOf (slider).getText(), juce::String (c.shown));

        DesktopHost host (slider);
        typeInto (host, slider, c.typed);
        EXPECT_NEAR (storedValue (settings), c.expected, 1e-9);
        EXPECT_EQ (textBoxOf (slider).getText(), juce::String (c.shownAfter));

        // The same value stored again while the slider shows it (a preset load): followed, not
        // written over, and typing stores again.
        settings.setDouble (boundKey, c.stored);
        changes = settings.changeCount.load();
        ASSERT_TRUE (tovi::test::drainPendingMessages());
        EXPECT_EQ (settings.changeCount.load(), changes);
        EXPECT_EQ (storedValue (settings), c.stored);
        EXPECT_EQ (slider.getValue(), c.stored);
        EXPECT_EQ (textBoxOf (slider).getText(), juce::String (c.shown));

        typeInto (host, slider, c.typed);
        EXPECT_NEAR (storedValue (settings), c.expected, 1e-9);
        EXPECT_EQ (textBoxOf (slider).getText(), juce::String (c.shownAfter));
    }
}
