// Every widget the flat look draws, coloured from the skin as the editor's panels colour them,
// pictured with two factory skins (PNG files in the build tree's snapshots folder).

#include "gui/looks/ColourHelpers.h"
#include "gui/looks/FlatLookAndFeel.h"
#include "gui/widgets/TextButtonWithComboBoxArrow.h"

#include "gui/GuiTestSupport.h"
#include "gui/TestFoldableFrame.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace tovi::test;
namespace Ids = VantLib::SkinColourIds;

namespace
{
/** One file row of a file list, drawn by the look. */
struct FileRow : juce::Component
{
    // The look draws the whole row from fixed texts, so the picture depends neither on the disk
    // nor on a real file. The last argument hands it the list component, which carries the text
    // colour set in Gallery.
    void paint (juce::Graphics& g) override
    {
        getLookAndFeel().drawFileBrowserRow (g, getWidth(), getHeight(), juce::File(),
                                             "Church true stereo.tovi3", nullptr, "2 MB", "today", false,
                                             false, 0, list);
    }

    // Declared in the order of dependence: the contents refer to the thread and the list refers to
    // the contents, so destruction in reverse order takes the list away first. The thread is not
    // started here.
    juce::TimeSliceThread thread{"file row"};
    juce::DirectoryContentsList contents{nullptr, thread};
    juce::FileListComponent list{contents};
};

/** The widgets, each at a default size, with the flat look and the skin's colours. */
struct Gallery : juce::Component
{
    explicit Gallery (VantLib::SkinDb::SkinStoreInternal& store)
    {
        // Set on the parent, so the children inherit the look without a call on each of them.
        setLookAndFeel (&look);
        setSize (400, 400);

        // The children are added before the skin helpers below, two of which are given the gallery
        // itself instead of a single widget. A new widget belongs in this list, or it will have no
        // parent to inherit the look from.
        for (auto* child : std::initializer_list<juce::Component*>{
                 &button, &toggle, &tickBox, &comboBox, &menuButton, &linearSlider, &rotarySlider, &tabs,
                 &corner, &bar, &scrollBar, &fileRow, &openFrame, &foldedFrame})
            addAndMakeVisible (child);

        const auto colour = [&store] (const juce::Identifier& id)
        { return store.getColour (id, juce::Colours::black, true); };

        button.setButtonText ("OK");
        button.setBounds (0, 0, 80, 24);
        VantLib::applySkinColoursToButton (
            store, button, Ids::FlatDesign__Surface_Button_1, Ids::FlatDesign__Surface_Button_1_Active,
            Ids::FlatDesign__Surface_Button_1_Text, Ids::FlatDesign__Surface_Text, 1.0f);

        toggle.setButtonText ("Keep Dry/Wet Settings");
        toggle.setToggleState (true, juce::dontSendNotification);
        toggle.setBounds (0, 30, 200, 24);
        // The tick box differs from toggle in this property, in having no text and in staying off,
        // so the two pictures cover different cases.
        tickBox.getProperties().set ("DrawToggleButtonCentred", true);
        tickBox.setBounds (0, 60, 40, 30);

        // A TextButton colour id on toggle buttons works because JUCE stores component colours
        // under plain integers, whatever class declares the id.
        for (auto* t : {&toggle, &tickBox})
            t->setColour (juce::TextButton::buttonColourId, colour (Ids::FlatDesign__Surface_Button_2));

        VantLib::applySkinTextColourToChildren (store, *this, Ids::FlatDesign__Surface_Text);

        // Ids count up from 1, so "Mono" is 1 and the id 2 selected next is "Stereo". JUCE
        // reserves id 0 for no selection.
        comboBox.addItemList ({"Mono", "Stereo", "True stereo"}, 1);
        comboBox.setSelectedId (2, juce::dontSendNotification);
        comboBox.setBounds (0, 100, 120, 24);
        menuButton.setButtonText ("Presets");
        menuButton.setBounds (130, 100, 120, 24);
        VantLib::styleComboBoxesFromSkin (store, *this, Ids::FlatDesign_Combo_Box_Background,
                                          Ids::FlatDesign_Combo_Box_Button, Ids::FlatDesign_Combo_Box_Text,
                                          Ids::FlatDesign_Combo_Box_Outline);

        linearSlider.setSliderStyle (juce::Slider::LinearHorizontal);
        linearSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // The thumb and track colours are set straight on this slider. Its table row has no skin
        // colour, so the test asks only that its picture is not transparent.
        linearSlider.setColour (juce::Slider::thumbColourId, colour (Ids::FlatDesign__Slider_Thumb));
        linearSlider.setColour (juce::Slider::trackColourId, colour (Ids::FlatDesign__Slider_Track));
        // No range is set, so JUCE's default of 0 to 10 applies and 3.0 puts the thumb at 30
        // percent of the travel.
        linearSlider.setValue (3.0, juce::dontSendNotification);
        linearSlider.setBounds (0, 130, 200, 24);

        rotarySlider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        rotarySlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        rotarySlider.setRange (0.0, 1.0);
        rotarySlider.setValue (0.7, juce::dontSendNotification);
        rotarySlider.setBounds (0, 160, 80, 80);

        tabs.setBounds (100, 160, 300, 30);

        // Index -1 appends, so the tabs keep this order and tab 2, the one the table looks at, is
        // "Picture". With tab 0 current, it is pictured as a tab that is not selected.
        for (const auto* name : {"Impulse", "Routing", "Picture"})
            tabs.addTab (name, colour (Ids::FlatDesign__Surface_Button_2), -1);

        tabs.setCurrentTabIndex (0);

        corner.setBounds (100, 200, 16, 16);
        // Item 0 may be 10 to 100 pixels long and prefers 50. The resizer bar is tied to this item
        // by its index.
        layout.setItemLayout (0, 10, 100, 50);
        bar.setBounds (130, 200, 8, 100);
        // The limits come first because the current range is clipped to them. The second call
        // takes a start and a size, so the thumb covers 20 to 50 out of 100.
        scrollBar.setRangeLimits (0.0, 100.0);
        scrollBar.setCurrentRange (20.0, 30.0);
        scrollBar.setBounds (150, 200, 14, 120);

        // The colour goes on the inner list and not on the row, because the list is what paint()
        // hands to the look.
        fileRow.list.setColour (juce::DirectoryContentsDisplayComponent::textColourId,
                                colour (Ids::FlatDesign_File_Tree_Text));
        fileRow.setBounds (0, 250, 200, 20);

        for (auto* frame : {&openFrame, &foldedFrame})
        {
            frame->headerHeight = 30;
            frame->cornerRadius = 6.0f;
            frame->title = "Equaliser";
        }

        openFrame.setBounds (170, 200, 220, 120);
        // Only the state and the bounds differ from openFrame. The folded frame is as wide as its
        // header is high, 30 pixels.
        foldedFrame.openValue = false;
        foldedFrame.setBounds (0, 280, 30, 120);
    }

    // The members are destroyed before the Component base, so the base must let go of the look
    // while it still exists.
    ~Gallery() override { setLookAndFeel (nullptr); }

    // Declared first, so it is destroyed last, after the widgets that draw with it.
    VantLib::FlatLookAndFeel look;
    juce::TextButton button;
    juce::ToggleButton toggle, tickBox;
    juce::ComboBox comboBox;
    VantLib::TextButtonWithComboBoxArrow menuButton;
    juce::Slider linearSlider, rotarySlider;
    juce::TabbedButtonBar tabs{juce::TabbedButtonBar::TabsAtTop};
    juce::ResizableCornerComponent corner{this, nullptr};
    // Declared before the bar, which keeps a pointer to it.
    juce::StretchableLayoutManager layout;
    juce::StretchableLayoutResizerBar bar{&layout, 0, true};
    juce::ScrollBar scrollBar{true};
    FileRow fileRow;
    TestFoldableFrame openFrame, foldedFrame;
};

/** One widget of the gallery and what its picture must show of its skin colour. */
struct Widget
{
    // Serves as the key of the picture and colour maps and as part of the snapshot's name, so it
    // must be unique in the table.
    const char* name;
    // A function instead of a pointer to the widget, since the table outlives the galleries and a
    // new one is built for each skin. The lambdas spell out their return type because conversion
    // to this pointer type needs exactly juce::Component*.
    juce::Component* (*find) (Gallery&);
    // Without a colour the test checks only that something was drawn.
    std::optional<juce::Identifier> skinColour;
    std::optional<juce::Point<int>> bodyMiddle; // where the shape shows its colour (saturation x sat)
    // Read only when bodyMiddle is set.
    float saturation = 0.9f;
    // The first point must be brighter than the second. Both are in the coordinates of the
    // widget's own picture, as bodyMiddle is.
    std::optional<std::pair<juce::Point<int>, juce::Point<int>>> lighterAboveDarker;
};

// The points depend on the sizes set in Gallery. The rotary slider is 80 x 80, so (40, 40) is its
// centre, and (40, 12) and (40, 68) lie 28 pixels above and below it. Change a size there and the
// points here must follow.
const Widget snapshotWidgets[] = {
    {"text button", [] (Gallery& g) -> juce::Component* { return &g.button; },
     Ids::FlatDesign__Surface_Button_1, juce::Point<int> (10, 11), 0.9f,
     std::pair (juce::Point<int> (10, 3), juce::Point<int> (10, 20))},
    {"toggle button",
     [] (Gallery& g) -> juce::Component* { return &g.toggle; },
     Ids::FlatDesign__Surface_Button_2,
     {},
     1.3f,
     {}},
    {"tick box", [] (Gallery& g) -> juce::Component* { return &g.tickBox; },
     Ids::FlatDesign__Surface_Button_2, juce::Point<int> (18, 14), 1.3f,
     std::pair (juce::Point<int> (18, 10), juce::Point<int> (18, 19))},
    {"combo box",
     [] (Gallery& g) -> juce::Component* { return &g.comboBox; },
     Ids::FlatDesign_Combo_Box_Background,
     {},
     0.9f,
     std::pair (juce::Point<int> (10, 3), juce::Point<int> (10, 20))},
    {"combo box menu button",
     [] (Gallery& g) -> juce::Component* { return &g.menuButton; },
     Ids::FlatDesign_Combo_Box_Background,
     {},
     0.9f,
     std::pair (juce::Point<int> (10, 3), juce::Point<int> (10, 20))},
    {"linear slider", [] (Gallery& g) -> juce::Component* { return &g.linearSlider; }, {}, {}, 0.9f, {}},
    {"rotary slider", [] (Gallery& g) -> juce::Component* { return &g.rotarySlider; },
     Ids::FlatDesign__Slider, juce::Point<int> (40, 40), 1.0f,
     std::pair (juce::Point<int> (40, 12), juce::Point<int> (40, 68))},
    {"tab", [] (Gallery& g) -> juce::Component* { return g.tabs.getTabButton (2); },
     Ids::FlatDesign__Surface_Button_2, juce::Point<int> (3, 14), 0.9f,
     std::pair (juce::Point<int> (3, 3), juce::Point<int> (3, 26))},
    {"corner resizer", [] (Gallery& g) -> juce::Component* { return &g.corner; }, {}, {}, 0.9f, {}},
    {"resizer bar", [] (Gallery& g) -> juce::Component* { return &g.bar; }, {}, {}, 0.9f, {}},
    {"scroll bar", [] (Gallery& g) -> juce::Component* { return &g.scrollBar; }, {}, {}, 0.9f, {}},
    {"file row",
     [] (Gallery& g) -> juce::Component* { return &g.fileRow; },
     Ids::FlatDesign_File_Tree_Text,
     {},
     0.9f,
     {}},
    {"foldable frame open",
     [] (Gallery& g) -> juce::Component* { return &g.openFrame; },
     Ids::FlatDesign__Foldable_Panel_Text,
     {},
     0.9f,
     {}},
    {"foldable frame folded",
     [] (Gallery& g) -> juce::Component* { return &g.foldedFrame; },
     Ids::FlatDesign__Foldable_Panel_Text,
     {},
     0.9f,
     {}},
};

// The tests select only the second entry, so the first must be the skin a new SkinnedStore starts
// with. The first test's arrays and loop also count on two entries.
const char* const skins[] = {"Standard", "Earth Yellow"};
} // namespace

TEST (SkinSnapshots, everyWidgetIsDrawnInTonesOfItsSkinColourAndFollowsTheSkin)
{
    SkinnedStore store;
    std::map<juce::String, juce::Image> pictures[2];
    std::map<juce::String, juce::Colour> colours[2];

    for (int skin = 0; skin < 2; ++skin)
    {
        if (skin > 0)
            store.select (skins[skin]);

        // Built anew after the skin is selected, because the constructor copies colours into the
        // widgets and a later change of skin would not reach those copies.
        Gallery gallery (*store);

        for (const auto& widget : snapshotWidgets)
        {
            auto& component = *widget.find (gallery);
            const auto picture = takeSnapshot (component, juce::String (widget.name) + " " + skins[skin]);
            pictures[skin][widget.name] = picture;
            SCOPED_TRACE (juce::String (widget.name) + " with " + skins[skin]);

            EXPECT_FALSE (isTransparent (picture));

            if (! widget.skinColour)
                continue;

            const auto colour = store.colourOf (*widget.skinColour);
            colours[skin][widget.name] = colour;

            if (widget.bodyMiddle)
            {
                // With a factor of 0.9 a saturation of 0.50 becomes 0.45, and with 1.3 it becomes
                // 0.65. JUCE caps the result at 1.
                const auto expected = colour.withMultipliedSaturation (widget.saturation);
                EXPECT_TRUE (coloursNear (picture.getPixelAt (widget.bodyMiddle->x, widget.bodyMiddle->y),
                                          expected, 8));
            }

            if (widget.lighterAboveDarker)
            {
                const auto [above, below] = *widget.lighterAboveDarker;
                // Only the order of the two brightnesses is checked, so the strength of the
                // shading may change freely.
                EXPECT_GT (picture.getPixelAt (above.x, above.y).getPerceivedBrightness(),
                           picture.getPixelAt (below.x, below.y).getPerceivedBrightness());
            }

            // Text, arrows and titles drawn in the colour itself.
            if (*widget.skinColour == Ids::FlatDesign_File_Tree_Text ||
                *widget.skinColour == Ids::FlatDesign__Foldable_Panel_Text)
            {
                // Smoothed glyph edges blend with what lies behind them, so only pixels close to
                // the full colour count, and at least 11 are needed.
                EXPECT_GT (countPixels (picture, picture.getBounds(), isColour (colour, 8)), 10);
            }
        }
    }

    for (const auto& widget : snapshotWidgets)
    {
        // Where both skins give a widget the same colour, equal pictures are legitimate, so such
        // widgets are left out.
        if (widget.skinColour && colours[0][widget.name] != colours[1][widget.name])
        {
            EXPECT_FALSE (samePixels (pictures[0][widget.name], pictures[1][widget.name])) << widget.name;
        }
    }
}

TEST (SkinSnapshots, theAlertWindowIsDrawnInTheSkinsBackgroundAndTextColours)
{
    allowDesktopWindows();
    SkinnedStore store;
    VantLib::FlatLookAndFeel look;
    // As the default look it also serves components that have neither a look of their own nor a
    // parent with one.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&look);

    for (const auto* skin : skins)
    {
        // Wrapped in a juce::String so that the texts are compared and not the pointers.
        if (juce::String (skin) != skins[0])
            store.select (skin);

        // The look hands over a raw pointer that the caller owns. With a button count of 1, only
        // "Continue" is used and the other two texts stay empty. The window is created after the
        // skin is selected and is gone before the next one.
        std::unique_ptr<juce::AlertWindow> window (
            look.createAlertWindow ("Sorry!", "Something went wrong, the engine could not be initialized",
                                    "Continue", {}, {}, juce::MessageBoxIconType::WarningIcon, 1, nullptr));
        const auto picture = takeSnapshot (*window, juce::String ("alert window ") + skin);
        const auto middleRow = window->getHeight() / 2;
        SCOPED_TRACE (skin);

        // Column 0 is the window's edge, expected in the text colour. Width - 5 lies inside that
        // edge and must show the plain background.
        EXPECT_TRUE (
            coloursNear (picture.getPixelAt (0, middleRow), store.colourOf (Ids::FlatDesign__Text), 2));
        EXPECT_TRUE (coloursNear (picture.getPixelAt (window->getWidth() - 5, middleRow),
                                  store.colourOf (Ids::FlatDesign__Default_Background), 2));
    }

    // Must come before look goes out of scope. The checks above are EXPECTs, which do not return
    // from the test, so a failed one still leads here.
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}
