/*
 * Calls drawing methods of the two look-and-feel classes with zero and negative sizes and expects
 * a fully transparent picture each time. A table pairs a name with a lambda that passes the size
 * on to one method, and a nested loop runs each entry with six sizes, each into a new picture. The
 * looks and components are created once and captured by reference, so a state that one drawing
 * leaves in them is seen by the next.
 */
#include "gui/looks/FlatLookAndFeel.h"

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace tovi::test;

namespace
{
// The knob entries sweep from 1.2 pi to 2.8 pi, so their position 0.5 lies at 1.2 + 0.5 * 1.6 = 2
// pi, which is straight up in JUCE's angles.
constexpr auto emptySizePi = juce::MathConstants<float>::pi;
} // namespace

TEST (EmptySizes, zeroOrNegativeSizesDrawNothing)
{
    SkinnedStore store;
    VantLib::VantLookAndFeel library;
    VantLib::FlatLookAndFeel flat;
    juce::Slider slider;
    juce::ComboBox box;
    juce::ToggleButton toggle ("Bypass");
    toggle.setToggleState (true, juce::dontSendNotification);
    juce::TimeSliceThread thread ("rows");
    // No directory is set and the thread is not started, so nothing is scanned; the file row gets
    // its texts as arguments.
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);

    using Drawing = std::function<void (juce::Graphics&, int w, int h)>;
    const std::pair<const char*, Drawing> drawings[] = {
        {"button shape",
         [&] (auto& g, int w, int h)
         {
             library.drawButtonShape (g, juce::Colours::red, 0.0f, 0.0f, (float) w, (float) h, 3.0f, true,
                                      false, false, false, false, false);
         }},
        {"pressed button shape",
         [&] (auto& g, int w, int h)
         {
             flat.drawButtonShape (g, juce::Colours::red, 0.0f, 0.0f, (float) w, (float) h, -1.0f, false,
                                   false, false, false, false, true);
         }},
        {"tab shape",
         [&] (auto& g, int w, int h)
         {
             library.drawTabShape (g, juce::Colours::red, 0.0f, 0.0f, (float) w, (float) h, 3.0f, 10.0f, true,
                                   false, false, false, false, false, false);
         }},
        {"library knob", [&] (auto& g, int w, int h)
         { library.drawRotarySlider (g, 0, 0, w, h, 0.5f, 1.2f * emptySizePi, 2.8f * emptySizePi, slider); }},
        {"flat knob", [&] (auto& g, int w, int h)
         { flat.drawRotarySlider (g, 0, 0, w, h, 0.5f, 1.2f * emptySizePi, 2.8f * emptySizePi, slider); }},
        {"library combo box",
         [&] (auto& g, int w, int h) { library.drawComboBox (g, w, h, false, w, 0, 0, h, box); }},
        {"flat combo box",
         [&] (auto& g, int w, int h) { flat.drawComboBox (g, w, h, true, w, 0, 0, h, box); }},
        {"tick box", [&] (auto& g, int w, int h)
         { flat.drawTickBox (g, toggle, 0.0f, 0.0f, (float) w, (float) h, true, true, false, false); }},
        {"corner resizer", [&] (auto& g, int w, int h) { flat.drawCornerResizer (g, w, h, true, false); }},
        {"flat resizer bar",
         [&] (auto& g, int w, int h) { flat.drawStretchableLayoutResizerBar (g, w, h, true, true, false); }},
        {"library resizer bar", [&] (auto& g, int w, int h)
         { library.drawStretchableLayoutResizerBar (g, w, h, false, false, true); }},
        {"file row",
         [&] (auto& g, int w, int h)
         {
             library.drawFileBrowserRow (g, w, h, juce::File(), "Hall.wav", nullptr, "1 MB", "today", false,
                                         true, 0, list);
         }},
        {"toggle button",
         [&] (auto& g, int w, int h)
         {
             // This method takes no size, so the size has to arrive through the component's
             // bounds. JUCE raises negative bounds to 0, so -10 x 30 is drawn here as 0 x 30.
             toggle.setBounds (0, 0, w, h);
             flat.drawToggleButton (g, toggle, false, false);
         }},
    };

    // A C++17 lambda cannot capture a structured binding, hence the copy "draw = draw" in the
    // capture below.
    for (const auto& [what, draw] : drawings)
    {
        for (const auto& size :
             {juce::Point<int> (0, 0), juce::Point<int> (0, 30), juce::Point<int> (30, 0),
              juce::Point<int> (-10, 30), juce::Point<int> (30, -10), juce::Point<int> (-10, -10)})
        {
            // Drawn in the middle of the picture, so that anything drawn to the left or above shows.
            const auto picture = render (80, 80,
                                         [&, draw = draw] (juce::Graphics& g)
                                         {
                                             // From 40, a width of -10 reaches back to 30 and a
                                             // width of 30 reaches 70, both inside the 80 pixels.
                                             g.setOrigin (40, 40);
                                             draw (g, size.x, size.y);
                                         });
            EXPECT_TRUE (isTransparent (picture)) << what << " " << size.toString();
        }
    }
}
