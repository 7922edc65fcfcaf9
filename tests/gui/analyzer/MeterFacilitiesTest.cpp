// The meter array's optional facilities, which this system's editor leaves off: the range menus of
// a settings object, the display-dimension converters, and the value labels with their reset.

#include "gui/analyzer/AudioLevelDisplayDimension.h"
#include "gui/analyzer/MeterTestSupport.h"
#include "gui/analyzer/VuMeterArrayComponent.h"
#include "gui/analyzer/VuMeterSettings.h"

#include "gui/WidgetTestSupport.h"
#include "gui/frame/MenuTestSupport.h"
#include "support/CheckedAccess.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovi::test;
using VantLib::AudioLevelAnalyzer;
using VantLib::AudioLevelDisplayDimension;
using VantLib::VuMeterArrayComponent;
using VantLib::VuMeterSettings;

namespace
{
// Reads menus as plain lists, runs their actions directly and checks the settings, converters and
// labels that result. A menu action writes to the VuMeterSettings, and an array attached to those
// settings takes over the new range once messages have been pumped. Labels follow another path: a
// block goes through the analyser, setLevels passes its maxima to the array, and a click asks for
// a reset that waits for the next block. Maxima therefore have to be enabled before a block is
// measured.
struct MeterMenuItem
{
    int id;
    juce::String text;
    bool ticked;
    // A copy of the item's callback, so a test can run it after the temporary menu is gone.
    std::function<void()> action;
};

std::vector<MeterMenuItem> itemsOfMeterMenu (const juce::PopupMenu& menu)
{
    std::vector<MeterMenuItem> items;

    // The iterator starts before the first item, so next() has to succeed before getItem() is
    // called.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // A separator carries no text of its own, so it is listed as three dashes to keep its
        // place in the order.
        items.push_back (
            {item.itemID, item.isSeparator ? juce::String ("---") : item.text, item.isTicked, item.action});
    }

    return items;
}

/** Settings whose range menu offers 12, 24 and 36 dB below the upper bound. */
std::unique_ptr<VuMeterSettings> makeMeterSettings()
{
    return std::make_unique<VuMeterSettings> ("VuMeterSettings", 12, 12, 36, -60.0f, 12.0f);
}

// The sign flips on each sample, so every sample has the same magnitude: the peak equals the
// amplitude and the mean square its square, 0.25 for 0.5. An amplitude of 0 gives a silent block.
// 480 samples at 48 kHz last 10 ms.
void measureLoudFacilityBlock (AudioLevelAnalyzer& analyzer, float amplitude)
{
    juce::AudioBuffer<float> block (2, 480);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 480; ++i)
            block.setSample (c, i, (i % 2) == 0 ? amplitude : -amplitude);

    analyzer.process (block, 2, 48000.0);
}
} // namespace

TEST (MeterFacilities, theRangeMenuOffersTheConfiguredRangesAndTheRmsReference)
{
    SkinStore store;
    auto settings = makeMeterSettings();
    // A lower bound of -24 dB matches the second range, which is the one expected to be ticked.
    settings->setFloat (VuMeterSettings::dbRangeIdFrom, -24.0f);
    juce::Component target;

    const auto items = itemsOfMeterMenu (settings->createIOMeterSettingsMenu (target, true));
    const std::vector<std::pair<juce::String, bool>> expected{
        {"-12dB <-> +12dB", false},       {"-24dB <-> +12dB", true},
        {"-36dB <-> +12dB", false},       {"---", false},
        {"Full-Scale Square Wave", true}, {"Full-Scale Sine Wave (+3dB)", false}};
    // Stops here on a wrong count, before the loop and the actions below index into the list.
    ASSERT_EQ (items.size(), expected.size());

    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].text, expected[i].first);
        EXPECT_EQ (items[i].ticked, expected[i].second) << items[i].text;
    }

    // The third range moves the lower bound to -36 dB and leaves the upper one at 12 dB.
    items[2].action();
    EXPECT_EQ (settings->getDbFrom(), -36.0f);
    EXPECT_EQ (settings->getDbTo(), 12.0f);
    items[5].action();
    EXPECT_TRUE (settings->isSineWeighted());
    // With false the separator and the two RMS references are left out, and the three ranges
    // remain.
    EXPECT_EQ (itemsOfMeterMenu (settings->createIOMeterSettingsMenu (target, false)).size(), 3u);
}

TEST (MeterFacilities, theReductionMenuOffersSymmetricRanges)
{
    SkinStore store;
    auto settings = makeMeterSettings();
    juce::Component target;
    const auto items = itemsOfMeterMenu (settings->createGainReductionMenuSymmetrical (target));

    const int ids[] = {3, 6, 9, 12};
    ASSERT_EQ (items.size(), 4u);

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (items[i].id, ids[i]);
        // The plus-minus sign is written as its two UTF-8 bytes and needs CharPointer_UTF8, since
        // juce::String expects ASCII from a plain char literal.
        EXPECT_EQ (items[i].text,
                   juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String (ids[i]) + " dB");
    }

    // Unlike the range menu above, one choice sets both bounds: the third item, 9, gives -9 to +9
    // dB.
    items[2].action();
    EXPECT_EQ (settings->getDbFrom(), -9.0f);
    EXPECT_EQ (settings->getDbTo(), 9.0f);
}

TEST (MeterFacilities, theConvertersMapLevelsToPositionsAndBack)
{
    struct Case
    {
        const char* what;
        int type;
        // Screen positions grow downwards, so an upward axis has its top level at 0 and its bottom
        // at 100.
        bool upwards;
        double level, position; // level to position, and that position back to the level
    };

    // dB: -60..0; linear: 0..1; 100-pixel axes.
    const Case cases[] = {
        {"dB, upward: the bottom", 2, true, -60.0, 100.0},
        {"dB, upward: the top", 2, true, 0.0, 0.0},
        {"dB, upward: a quarter down", 2, true, -15.0, 25.0},
        {"dB, rightward", 2, false, -15.0, 75.0},
        {"linear, rightward: half amplitude", 1, false, 20.0 * std::log10 (0.5), 50.0},
        {"linear, upward: half amplitude", 1, true, 20.0 * std::log10 (0.5), 50.0},
        {"linear, upward: a tenth", 1, true, -20.0, 90.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AudioLevelDisplayDimension dimension;
        dimension.setIntProperty (AudioLevelDisplayDimension::dimensionType, c.type);
        dimension.setBoolProperty (AudioLevelDisplayDimension::isYDimension, c.upwards);
        // In dB, -15 lies at (-15 + 60) / 60 = 0.75: 75 pixels along a rightward axis, or 25 from
        // the top of an upward one. On the linear axis -20 dB is an amplitude of 0.1, 90 pixels
        // from the top.
        EXPECT_NEAR (dimension.createConverterFromLogarithmicToDisplay() (c.level, 100.0), c.position, 1e-9);
        EXPECT_NEAR (dimension.createConverterFromDisplayToLogarithmic() (c.position, 100.0, -1000.0),
                     c.level, 1e-9);
    }

    AudioLevelDisplayDimension dimension;
    dimension.setIntProperty (AudioLevelDisplayDimension::dimensionType, 1);
    const auto toLevel = dimension.createConverterFromDisplayToLogarithmic();
    // The axis direction is not set here, and the far end still reads as the bottom, so upward is
    // the default. Amplitude 0 has no logarithm, so the caller's third argument comes back
    // instead.
    EXPECT_EQ (toLevel (100.0, 100.0, -1000.0), -1000.0) << "the bottom of a linear axis";
    // A position past the end would mean a negative amplitude and gives the same fallback.
    EXPECT_EQ (toLevel (130.0, 100.0, -1000.0), -1000.0) << "beyond it";

    // With a type that is neither 1 nor 2, both converters can still be called and return 0.
    dimension.setIntProperty (AudioLevelDisplayDimension::dimensionType, 7);
    EXPECT_EQ (dimension.createConverterFromLogarithmicToDisplay() (-6.0, 100.0), 0.0);
    EXPECT_EQ (dimension.createConverterFromDisplayToLogarithmic() (30.0, 100.0, -1000.0), 0.0);
}

TEST (MeterFacilities, theValueLabelsShowTheHighestPeakAndRmsSinceTheReset)
{
    SkinStore store;
    VuMeterArrayComponent array (false, 0, 5, juce::Colours::white, true, false, nullptr, true, false);
    array.setSize (200, 300);
    array.setShowLabels (true);
    // These placeholders show until setLevels first passes measured values on.
    EXPECT_EQ (array.getLabelTexts(), juce::StringArray ({"-00.00", "-00.00"}));

    juce::StringArray titles;

    // The array has other children besides its labels, so the cast picks the labels out.
    for (auto* child : array.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            titles.add (label->getText());

    EXPECT_TRUE (titles.contains ("Max.\nPeak"));
    EXPECT_TRUE (titles.contains ("Max.\nRMS"));
    EXPECT_TRUE (titles.contains ("Click to\nReset"));

    AudioLevelAnalyzer analyzer;
    analyzer.setMaximaEnabled (true);
    measureLoudFacilityBlock (analyzer, 0.0f);
    array.setLevels (analyzer, 2);
    // Silence is measured but has no finite dB value, so its text differs from the placeholder.
    EXPECT_EQ (array.getLabelTexts(), juce::StringArray ({"-oo", "-oo"}));

    // A square wave of half amplitude: -6.02 dB peak and mean square.
    measureLoudFacilityBlock (analyzer, 0.5f);
    array.setLevels (analyzer, 2);
    const auto expected = juce::String (20.0 * std::log10 (0.5), 2);
    EXPECT_EQ (array.getLabelTexts()[0], expected);
    // Mean square is a power, hence 10 log10 where the peak takes 20 log10. The expected text uses
    // the analyser's own maximum, so it follows whatever averaging the analyser applies.
    EXPECT_EQ (array.getLabelTexts()[1],
               juce::String (10.0 * std::log10 ((double) analyzer.getMaxMeanSquare (0)), 2));
}

TEST (MeterFacilities, aRightClickOpensTheRangeMenuAndAClickOnTheLabelsResetsTheMaxima)
{
    SkinStore store;
    auto settings = makeMeterSettings();
    VuMeterArrayComponent array (false, 0, 5, juce::Colours::white, true, false, nullptr, true, false);
    array.setSize (200, 300);
    array.setNumVuVisible (2);
    // Puts the array on the desktop, so that clicks and moves at given positions reach it.
    widgets::DesktopHost host (array);

    // Without settings a right click opens nothing.
    host.click ({100, 200}, {}, juce::ModifierKeys::rightButtonModifier);
    // Handles the messages still waiting, so a menu opened by the click would have appeared before
    // the check.
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (frame::findOpenMenu(), nullptr);

    // The array gets a plain pointer; the test keeps ownership of the settings.
    array.setSettings (settings.get());
    host.click ({100, 200}, {}, juce::ModifierKeys::rightButtonModifier);
    // The menu opens through the message loop, so the test pumps messages until it appears, for up
    // to 10 seconds.
    ASSERT_TRUE (pumpMessagesUntil ([] { return frame::findOpenMenu() != nullptr; }, 10000));
    EXPECT_TRUE (frame::openMenuItems().contains ("-36dB <-> +12dB"));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (drainPendingMessages());

    // Its item, as the menu runs it, sets the lower bound; the array follows the settings.
    for (auto& item : itemsOfMeterMenu (settings->createIOMeterSettingsMenu (array, true)))
        if (item.text == "-36dB <-> +12dB")
            item.action();

    EXPECT_EQ (settings->getDbFrom(), -36.0f);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return array.getDbFrom() == -36.0f; }, 10000))
        << "the array follows";
    EXPECT_EQ (array.getNumBars(), 2);
    // The range is now -36 to +12 dB, 48 dB in all, and -12 dB lies 24 dB from either end, at 0.5.
    EXPECT_EQ (array.getBar (0)->getMinus12DbPosition(), 1.0f - 24.0f / 48.0f);
    array.setSettings (nullptr);

    // The labels: a click on them asks the analyser for a reset, which its next block carries out.
    array.setShowLabels (true);
    AudioLevelAnalyzer analyzer;
    analyzer.setMaximaEnabled (true);
    measureLoudFacilityBlock (analyzer, 0.5f);
    array.setLevels (analyzer, 2);
    ASSERT_EQ (analyzer.getMaxPeak (0), 0.5f);

    // This point lies over the labels near the top, while y = 200, used above, lies over the bars.
    host.move ({100, 20});
    // The reset label is the array's last child, so it is looked up by position.
    EXPECT_TRUE (tovi::test::objectAt (array.getChildren(), array.getChildren().size() - 1).isVisible())
        << "the reset label shows while the mouse is over the labels";
    host.click ({100, 20});
    array.setLevels (analyzer, 2);
    // Calling setLevels again does not reset anything: the click leaves a request that process
    // carries out.
    EXPECT_EQ (analyzer.getMaxPeak (0), 0.5f) << "not before the next block";

    juce::AudioBuffer<float> nothing (2, 480);
    nothing.clear();
    // With 0 channels the block measures nothing new, so what remains afterwards is the reset
    // alone. Both channels are cleared although none is passed in.
    analyzer.process (nothing, 0, 48000.0);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (analyzer.getMaxPeak (c), 0.0f);
        EXPECT_EQ (analyzer.getMaxMeanSquare (c), 0.0f);
    }

    host.move ({100, 200});
    // Moving down to the bars hides the reset label again.
    EXPECT_FALSE (tovi::test::objectAt (array.getChildren(), array.getChildren().size() - 1).isVisible());
}
