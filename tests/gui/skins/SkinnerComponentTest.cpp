/*
 * Drives the complete skin editor in a hosted window and checks that it and the store stay in step
 * in both directions. Tests set up the used colours and the selected preset first, since the
 * editor builds its rows from them, then act through clicks, keys or slider values, deliver the
 * pending messages where the effect is posted, and compare store, rows and popup menu. The
 * fixture's store offers helpers such as select and setColour through the dot, and the real store
 * through the arrow. Layout is checked by bounds and by counting pixels in snapshots.
 */
#include "SkinnerTestSupport.h"

#include "gui/skins/AppearanceMenu.h"
#include "support/CheckedAccess.h"

#include <map>

using namespace tovi::test;
using namespace tovi::test::skinner;
using namespace tovi::test::widgets;

TEST_F (SkinnerTest, thePresetsTabShowsTheAddButtonTheLabelTheDefaultRowAndOneTickBoxRowPerPreset)
{
    HostedEditor hosted (client);
    auto& editor = hosted.editor;

    EXPECT_EQ (editor.getTabs().getTabNames(), juce::StringArray ("Presets", "Colours", "Transform"));
    EXPECT_EQ (editor.getTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (rowTexts (editor),
               juce::StringArray ("Default", "Earth Yellow (factory preset)", "Light Blue (factory preset)",
                                  "Shades Of Gray (factory preset)"));

    // Spacing (top, left, bottom, right): the button 10, 10, 20, 10; the label 10 all round; the
    // preset rows 3, 10, 3, 10; all 30 high and as wide as the editor allows.
    const std::vector<juce::Rectangle<int>> expected{{10, 10, 380, 30},  {10, 70, 380, 30},
                                                     {10, 113, 380, 30}, {10, 149, 380, 30},
                                                     {10, 185, 380, 30}, {10, 221, 380, 30}};
    // The tops add up from the spacing: the button ends at 40, and 20 below it plus 10 above the
    // label give 70. The label ends at 100, and 10 plus 3 give 113. From there the step is 36, a
    // row's 30 plus 3 below and 3 above the next. The width is 400 less 10 on either side.
    EXPECT_EQ (shownRowBounds (editor), expected);

    const auto picture = takeSnapshot (editor, "presets");
    EXPECT_EQ (picture.getPixelAt (200, 350), editorBackground) << "light grey below the rows";

    // The bounding box of the dark pixels within the label's row, in the coordinates of the
    // picture, which inEditor converts to.
    const auto label = findPixels (picture, inEditor (editor, expected[1]), isDarkerThan (0.3f));
    EXPECT_FALSE (label.isEmpty()) << "\"Presets:\" in dark text";
    EXPECT_LT (label.getRight(), 80) << "on the left";

    // Entries 0 and 1 are the button and the label; the Default row is entry 2.
    for (size_t row = 2; row < expected.size(); ++row)
    {
        SCOPED_TRACE (row);
        const auto area = inEditor (editor, expected[row]);
        const auto tickBox = area.withWidth (30);
        // Stops 10 pixels short of the options button, so that the button's pixels cannot pass for
        // a name.
        const auto text = area.withTrimmedLeft (30).withTrimmedRight (40);
        const auto options = area.withTrimmedLeft (area.getWidth() - 30);

        // The tick box area has 900 pixels; 100 that differ from the background are enough to tell
        // a drawn box from an empty spot, without fixing its exact look.
        EXPECT_GT (countPixels (picture, tickBox, [] (juce::Colour c) { return c != editorBackground; }), 100)
            << "a tick box";
        EXPECT_GT (countPixels (picture, text, isDarkerThan (0.5f)), 20) << "a name";
        EXPECT_GT (countPixels (picture, options, [] (juce::Colour c) { return c != editorBackground; }), 100)
            << "an options button";

        // Only the Default row, the selection, carries a black tick in its box.
        const auto tick = countPixels (picture, tickBox, isDarkerThan (0.1f));
        EXPECT_EQ (tick > 10, row == 2) << tick;
    }
}

TEST_F (SkinnerTest, theColoursTabHasOneRowPerUsedColourOfTheClientsGroupsLabelledWithBlanks)
{
    // Listed in another order than the rows below, so a match shows that the order comes from the
    // store and not from the order of use.
    use ({Ids::FlatDesign__Text, Ids::Plugin_Host_Midi_Wire_Colour, Ids::FlatDesign_Channel_1,
          Ids::FlatDesign__Surface_Panel, Ids::FlatDesign__Default_Background});
    HostedEditor hosted (client);
    auto& editor = hosted.editor;
    hosted.showTab ("Colours");

    // In the store's order; the host wire colour is not the client's, and unused colours have none.
    struct Row
    {
        juce::Identifier id;
        // Each underscore of the id becomes a blank, so a double underscore gives two.
        const char* caption;
        juce::uint32 shown;
        // Whether the picker offers a fourth slider; of these four colours just the
        // half-transparent panel needs it.
        bool alphaSlider;
    };

    // "Standard" makes text white and the background black.
    const std::vector<Row> expected{
        {Ids::FlatDesign__Text, "FlatDesign  Text", 0xffffffff, false},
        {Ids::FlatDesign__Default_Background, "FlatDesign  Default Background", 0xff000000, false},
        {Ids::FlatDesign__Surface_Panel, "FlatDesign  Surface Panel", 0x80000000, true},
        {Ids::FlatDesign_Channel_1, "FlatDesign Channel 1", 0xffff0000, false}};

    const auto& fields = editor.getColourFields();
    // Has to stop the test on a mismatch, as the fields are indexed below.
    ASSERT_EQ (fields.size(), (int) expected.size());

    const auto picture = takeSnapshot (editor, "colours");
    int shownRows = 0;

    for (auto* entry : editor.getEntries())
    {
        // The list holds the entries of all tabs, so those without a component or on a hidden tab
        // are passed over and shownRows counts the rest.
        if (auto* component = entry->component.get(); component == nullptr || ! component->isVisible())
            continue;

        const auto index = shownRows++;
        ASSERT_LT (index, (int) expected.size());
        const auto& row = expected[(size_t) index];
        SCOPED_TRACE (row.caption);
        auto& field = tovi::test::objectAt (fields, index);

        EXPECT_EQ (entry->component.get(), &field);
        EXPECT_EQ (field.getColourId(), row.id);
        EXPECT_EQ (entry->caption, row.caption);
        EXPECT_EQ (field.getColour(), juce::Colour (row.shown));

        // Spacing 3 all round, after the 200 pixels of the caption column.
        const juce::Rectangle<int> bounds (203, 3 + 36 * index, 194, 30);
        // A row takes 36 pixels, 30 for the field and 3 above and below it. The width is 400 less
        // the caption column of 200 and 3 on either side, which leaves 194.
        EXPECT_EQ (field.getBounds(), bounds);

        const auto area = inEditor (editor, bounds);
        const auto caption = inEditor (editor, {0, bounds.getY(), 200, 30});
        EXPECT_GT (countPixels (picture, caption, isDarkerThan (0.3f)), 30) << "a caption in dark text";
        // Close to the corner the field shows its plain colour, away from the text in it.
        const auto corner = area.getTopLeft() + juce::Point<int> (3, 3);
        // An opaque colour hides the light grey underneath; the half-transparent panel colour lets
        // it through, so the expected pixel is blended first.
        EXPECT_TRUE (coloursNear (picture.getPixelAt (corner.x, corner.y),
                                  paintedOver (juce::Colour (0xffdddddd), juce::Colour (row.shown)), 1))
            << "the field shows the colour";

        // The picker of a click offers alpha for colours whose default is not opaque.
        hosted.host.click (pointOf (editor, field, {5, 5}));
        ASSERT_NE (field.getSelector(), nullptr);
        int visibleSliders = 0;

        // The colour selector keeps its sliders as children, and one that is not offered may still
        // exist there, so existence alone does not count. The comparison and the visibility test
        // bind tighter than the ?:, so each child adds 1 or 0.
        for (auto* child : field.getSelector()->getChildren())
            visibleSliders += dynamic_cast<juce::Slider*> (child) != nullptr && child->isVisible() ? 1 : 0;

        EXPECT_EQ (visibleSliders, row.alphaSlider ? 4 : 3);
        // Closes the picker and lets its messages run before the next row is clicked; an open one
        // would still be in the way.
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (deliverPendingMessages());
    }

    EXPECT_EQ (shownRows, (int) expected.size());
    EXPECT_EQ (picture.getPixelAt (200, 400), editorBackground);
}

TEST_F (SkinnerTest, aColourTypedIntoItsFieldReachesTheStoreAndStarsTheSelectedPreset)
{
    use ({Ids::FlatDesign__Text, Ids::FlatDesign__Default_Background});
    // A preset has to be selected for the star to have a name to stand on.
    store.select ("Light Blue");
    HostedEditor hosted (client);
    auto& editor = hosted.editor;
    hosted.showTab ("Colours");

    // The field at 0 edits the text colour; the background follows it in the store's order.
    auto& field = tovi::test::objectAt (editor.getColourFields(), 1);
    ASSERT_EQ (field.getColourId(), Ids::FlatDesign__Default_Background);
    // A click on the label opens its text editor, which must have the keyboard focus before
    // anything is typed.
    hosted.click (field.getLabel());
    auto* textEditor = field.getLabel().getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);
    ASSERT_TRUE (textEditor->hasKeyboardFocus (false));

    // The digits replace the old text. There are six of them, with no alpha, and the colour
    // becomes opaque: 0xff00ff00.
    hosted.host.type ("00FF00");
    hosted.host.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (deliverPendingMessages());

    const auto entry = entryOf (*store, Ids::FlatDesign__Default_Background);
    EXPECT_TRUE (entry.colourInitialized);
    EXPECT_EQ (entry.skinColour, juce::Colour (0xff00ff00));
    EXPECT_TRUE (store->getWasChanged (record()));
    // Editing does not deselect the preset; it stays selected and is marked as changed, which the
    // rows and the menu show as a star.
    EXPECT_EQ (store->getLastPresetSelected (record()), "Light Blue");

    // Index 2 because the Default row and Earth Yellow come first.
    EXPECT_EQ (rowTexts (editor)[2], "Light Blue (factory preset)*");
    // The popup marks the change in the same way but leaves out the "(factory preset)" note.
    const auto menu = readMenu (VantLib::SkinDb::createPopup (*store, client, &editor));
    EXPECT_EQ (menu[2].text, "Light Blue*");
    EXPECT_TRUE (menu[2].ticked);
}

TEST_F (SkinnerTest, eachTransformButtonReachesTheStoreAsItsModeAndMarksTheColoursChanged)
{
    using Mode = VantLib::SkinDb::SkinStoreInternal::TransformMode;

    struct Case
    {
        const char* button;
        Mode mode;
    };

    const std::vector<Case> cases{{"Darker", Mode::darker},
                                  {"Brighter", Mode::brighter},
                                  {"Invert", Mode::invert},
                                  {"rotate plus 30 degree", Mode::rotatePlus30Degrees},
                                  {"rotate plus 1 degree", Mode::rotatePlus1Degree},
                                  {"rotate minus 1 degree", Mode::rotateMinus1Degree}};

    // What each mode makes of the default colours, straight from the store. No two agree, so a
    // button that reached the store with another mode would show.
    std::vector<juce::ValueTree> results;

    for (const auto& c : cases)
    {
        // Transforms build on the present colours, so each mode needs a fresh start to give a
        // result that can be compared.
        store->resetColours (client);
        store->transformColours (c.mode, client);
        results.push_back (store->writeColours (client));
    }

    // Compares each of the 15 pairs once, by letting j start behind i. A match would make the
    // button checks below meaningless, so it ends the test.
    for (size_t i = 0; i < results.size(); ++i)
        for (size_t j = i + 1; j < results.size(); ++j)
            ASSERT_FALSE (results[i].isEquivalentTo (results[j]))
                << cases[i].button << ", " << cases[j].button;

    HostedEditor hosted (client);
    hosted.showTab ("Transform");

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].button);
        // Brings back the colours from which the expected results were computed; otherwise the
        // previous button's transform would still be in them.
        store->resetColours (client);
        ASSERT_TRUE (deliverPendingMessages());

        auto* button = findButton (hosted.editor, cases[i].button);
        ASSERT_NE (button, nullptr);
        ASSERT_TRUE (button->isShowing());
        hosted.click (*button);
        ASSERT_TRUE (deliverPendingMessages());

        // The whole tree is compared, so a difference in any colour it holds counts, not just in a
        // chosen one.
        EXPECT_TRUE (store->writeColours (client).isEquivalentTo (results[i]));
        EXPECT_TRUE (store->getWasChanged (record()));
    }
}

TEST_F (SkinnerTest, transformButtonsWorkOnTheChannelsAndPressesAddUp)
{
    // "Standard" makes the text white and the background black; the panel is half-transparent black.
    struct Case
    {
        // Pressed from left to right, all in the same editor.
        std::vector<const char*> buttons;
        juce::Identifier id;
        juce::uint32 expected;
    };

    // The result is cut to whole steps after each press. Darker twice on white gives 212 and then
    // 176 (0xb0), whereas dividing 255 by 1.44 in one go would give 177. Darker and Brighter do
    // not cancel either: 212 comes back as 219 (0xdb). Invert turns the panel's black to white and
    // keeps its alpha of 0x80.
    for (const auto& c : std::vector<Case>{
             {{"Darker"}, Ids::FlatDesign__Text, 0xffd4d4d4},                 // trunc (255 / 1.2)
             {{"Brighter"}, Ids::FlatDesign__Default_Background, 0xff2a2a2a}, // trunc (255 - 255 / 1.2)
             {{"Invert"}, Ids::FlatDesign__Text, 0xff000000},
             {{"Invert"}, Ids::FlatDesign__Surface_Panel, 0x80ffffff},
             {{"Darker", "Brighter"}, Ids::FlatDesign__Text, 0xffdbdbdb}, // 212, then 255 - 43 / 1.2
             {{"Darker", "Darker"}, Ids::FlatDesign__Text, 0xffb0b0b0},   // 212, then trunc (212 / 1.2)
         })
    {
        SCOPED_TRACE (juce::StringArray (c.buttons.data(), (int) c.buttons.size()).joinIntoString (", "));
        store->resetColours (client);
        HostedEditor hosted (client);
        hosted.showTab ("Transform");

        for (const auto* text : c.buttons)
        {
            auto* button = findButton (hosted.editor, text);
            ASSERT_NE (button, nullptr);
            hosted.click (*button);
            ASSERT_TRUE (deliverPendingMessages());
        }

        EXPECT_EQ (juce::Colour (shownColour (*store, c.id)), juce::Colour (c.expected));
    }
}

TEST_F (SkinnerTest, resetReturnsToTheDefaultColoursWithNoPresetSelectedAndRebuildsThePresetRows)
{
    store.select ("Light Blue");
    store->transformColours (VantLib::SkinDb::SkinStoreInternal::invert, client);
    HostedEditor hosted (client);
    hosted.showTab ("Transform");
    // Index 1 here and 2 in rowTexts are the same row, Light Blue: getPresetRows leaves the
    // Default row out and rowTexts begins with it. The safe pointer turns null when the row is
    // deleted.
    const juce::Component::SafePointer<juce::Component> oldRow (hosted.editor.getPresetRows()[1]);
    EXPECT_EQ (rowTexts (hosted.editor)[2], "Light Blue (factory preset)*");

    hosted.click (*findButton (hosted.editor, "Reset"));
    ASSERT_TRUE (deliverPendingMessages());

    EXPECT_FALSE (store->getWasChanged (record()));
    EXPECT_EQ (store->getLastPresetSelected (record()), "");
    EXPECT_EQ (shownColour (*store, Ids::FlatDesign__Text), 0xffffffffu) << "Standard's white";
    // The presets do not list this colour, but the inversion changed it as well, so it too has to
    // return to its default.
    EXPECT_EQ (shownColour (*store, Ids::FlatDesign_Channel_1), 0xffff0000u) << "the registered red";
    EXPECT_EQ (oldRow.getComponent(), nullptr) << "rows made anew";
    EXPECT_EQ (rowTexts (hosted.editor)[2], "Light Blue (factory preset)");
}

TEST_F (SkinnerTest, addNewPresetStoresTheColoursUnderTheTypedNameOrTheFirstFreeNumberedOne)
{
    struct Case
    {
        const char* what;
        // Pressed in turn once the name box is open; an empty list stands for typing "Dark" and
        // Return.
        std::vector<juce::KeyPress> keys;
        juce::StringArray names;
    };

    const juce::KeyPress done (juce::KeyPress::returnKey);
    const juce::KeyPress erase (juce::KeyPress::backspaceKey);

    // The store keeps the presets of earlier rounds. "new preset", the name used for an emptied
    // text, is still free after the first round has stored "new Preset", so upper and lower case
    // count as different names. A single backspace empties the box because the offered text is
    // selected when it opens.
    for (const auto& c : std::vector<Case>{{"the offered text", {done}, {"new Preset", "new Preset 2"}},
                                           {"an emptied text", {erase, done}, {"new preset", "new preset 2"}},
                                           {"a typed name", {}, {"Dark", "Dark 2"}}})
    {
        SCOPED_TRACE (c.what);
        HostedEditor hosted (client);
        auto& editor = hosted.editor;

        // The same input twice: the first time the name is free, the second time it is taken and
        // gets the number 2.
        for (const auto& expectedName : c.names)
        {
            // Gives the new preset a colour that differs from the default, so the check at the end
            // of the loop can tell that the current colours were stored.
            store.setColour ("FlatDesign__Text", 0xff123456);
            hosted.click (*findButton (editor, "Add new Preset"));

            // The box opens before the user types: the text it was given arrives in its editor
            // once more through a message.
            ASSERT_TRUE (deliverPendingMessages());
            auto& nameBox = editor.getNameBox();
            ASSERT_TRUE (nameBox.getEditor().isShowing());
            // The second time round the box offers the same text again, not the name typed before.
            EXPECT_EQ (nameBox.getEditor().getText(), "new Preset");
            ASSERT_TRUE (nameBox.getEditor().hasKeyboardFocus (false));

            if (c.keys.empty())
            {
                hosted.host.type ("Dark");
                hosted.host.pressKey (done);
            }

            for (const auto& key : c.keys)
                hosted.host.pressKey (key);

            // The text editor hands Return on through a message of its own, which posts the command.
            ASSERT_TRUE (deliverPendingMessages());
            ASSERT_TRUE (deliverPendingMessages());

            EXPECT_EQ (presetNamesOf (*store, client).strings.getLast(), expectedName);
            EXPECT_EQ (store->getLastPresetSelected (record()), expectedName);
            // The colours now equal the preset just stored and selected, so nothing counts as
            // changed.
            EXPECT_FALSE (store->getWasChanged (record()));
            EXPECT_FALSE (store->isFactoryPreset (record(), expectedName));
            EXPECT_EQ (rowTexts (editor).strings.getLast(), expectedName) << "the last row, ticked, no \"*\"";

            // Reads the stored tree itself, to make sure that the colour was saved and not just
            // shown.
            const auto preset = store->findPreset (record(), expectedName);
            const auto text =
                preset.getChildWithName ("Colours").getChildWithProperty ("id", "FlatDesign__Text");
            EXPECT_EQ (text["colour"].toString(), "ff123456");
        }
    }
}

TEST_F (SkinnerTest, theAdjustRowsAreBuiltButTheirTabIsNotShown)
{
    HostedEditor hosted (client);
    auto& editor = hosted.editor;

    // The categories that have a tab, in the order of the tabs.
    EXPECT_EQ (editor.getCategoryList(), juce::Array<int> (2, 1, 3));

    struct Slider
    {
        const char* name;
        double minimum, maximum, step, value;
    };

    // The starting values are the neutral settings: 1 for the two factors and 0 for the lightness
    // shift and the hue turn.
    const std::vector<Slider> expected{{"Colour (Lab)", 0.0, 2.0, 0.02, 1.0},
                                       {"Luminance (Lab)", -1.0, 1.0, 0.02, 0.0},
                                       {"Hue", -180.0, 180.0, 1.0, 0.0},
                                       {"Saturation", 0.0, 2.0, 0.02, 1.0}};

    juce::StringArray labels;
    std::vector<juce::Component*> sliderRows;

    for (auto* entry : editor.getEntries())
    {
        // An entry can belong to several categories, so this asks whether the adjust category is
        // among them.
        if (! entry->categoryIds.contains (SkinnerComponent::adjustCategory))
            continue;

        auto* component = entry->component.get();
        ASSERT_NE (component, nullptr);

        // Captions and sliders are separate entries and are collected into two lists in the order
        // met, so position i in one belongs to position i in the other.
        if (auto* label = dynamic_cast<juce::Label*> (component))
        {
            labels.add (label->getText());
            EXPECT_EQ (entry->size, 30);
            EXPECT_EQ (entry->margins, juce::BorderSize<int> (5, 10, 0, 10));
        }
        else
        {
            sliderRows.push_back (component);
            EXPECT_EQ (entry->size, 25);
            EXPECT_EQ (entry->margins, juce::BorderSize<int> (10, 10, 20, 10));
        }

        // The components exist and can be set from code even though no tab brings them up, which
        // the tests below make use of.
        EXPECT_FALSE (component->isVisible());
    }

    // Guards the indexing in the loop that follows.
    ASSERT_EQ (sliderRows.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        auto& slider = *editor.getAdjustSliders()[(int) i];
        EXPECT_EQ (sliderRows[i], &slider);
        EXPECT_EQ (labels[(int) i], expected[i].name);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxLeft);
        EXPECT_EQ (slider.getMinimum(), expected[i].minimum);
        EXPECT_EQ (slider.getMaximum(), expected[i].maximum);
        EXPECT_EQ (slider.getInterval(), expected[i].step);
        EXPECT_EQ (slider.getValue(), expected[i].value);
    }

    EXPECT_FALSE (store->getWasChanged (record())) << "building them changed nothing";
}

namespace
{
// Maps the ids of the client's colours to the colours in effect, leaving out groups that belong to
// others. The result is a copy, so one taken early can serve as the starting point for later
// comparisons.
std::map<juce::String, juce::Colour> skinnerClientColours (VantLib::SkinDb::SkinStoreInternal& store,
                                                           const VantLib::SkinDbClientDescription& client)
{
    std::map<juce::String, juce::Colour> colours;

    for (const auto& entry : store.getColourEntries())
        if (client.groups.contains (entry.group))
            colours[entry.colourId.toString()] = entry.getEffectiveColour();

    return colours;
}

::testing::AssertionResult eachColourAdjusted (const std::map<juce::String, juce::Colour>& actual,
                                               const std::map<juce::String, juce::Colour>& original,
                                               const VantLib::ColourAdjustment& adjustment, int tolerance)
{
    // Compared first so that surplus colours are noticed as well, since the loop walks through the
    // original's ids alone. An id absent from actual would make at() throw.
    if (actual.size() != original.size())
        return ::testing::AssertionFailure() << actual.size() << " colours, not " << original.size();

    // Applies the adjustment once to the original colour and stops at the first one that differs
    // by more than the tolerance, naming its id.
    for (const auto& [id, colour] : original)
        if (! isNear (actual.at (id), adjustment.apply (colour), tolerance))
            return ::testing::AssertionFailure() << id << ": " << actual.at (id).toDisplayString (true);

    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F (SkinnerTest, adjustMovesStartAgainFromTheSelectedPresetSoTheyDoNotAddUp)
{
    store.select ("Light Blue");
    // Taken before any slider moves; all the expected colours below are computed from this copy.
    const auto lightBlue = skinnerClientColours (*store, client);
    HostedEditor hosted (client);
    auto& sliders = hosted.editor.getAdjustSliders();

    struct Move
    {
        int slider;
        double value;
        VantLib::ColourAdjustment expected;
    };

    // The expected settings are those of all four sliders together after the move, as the earlier
    // ones stay where they were. A hue of 60 after 30 has to give 60; moves that added up would
    // give 90, and the return to 30 would give 120.
    for (const auto& move : std::vector<Move>{{2, 30.0, {1.0f, 0.0f, 30.0f, 1.0f}},
                                              {2, 60.0, {1.0f, 0.0f, 60.0f, 1.0f}},
                                              {2, 30.0, {1.0f, 0.0f, 30.0f, 1.0f}},
                                              {1, -0.2, {1.0f, -0.2f, 30.0f, 1.0f}},
                                              {0, 0.5, {0.5f, -0.2f, 30.0f, 1.0f}},
                                              {3, 1.5, {0.5f, -0.2f, 30.0f, 1.5f}}})
    {
        SCOPED_TRACE (sliders[move.slider]->getName() + " " + juce::String (move.value));
        // The synchronous notification runs the slider's callback inside setValue. The messages
        // delivered afterwards let the rest of the editor catch up.
        sliders[move.slider]->setValue (move.value, juce::sendNotificationSync);
        ASSERT_TRUE (deliverPendingMessages());

        // A tolerance of 0 is possible because the store must hold one adjustment of the untouched
        // preset; rounding left over from earlier moves would show.
        EXPECT_TRUE (eachColourAdjusted (skinnerClientColours (*store, client), lightBlue, move.expected, 0));
        EXPECT_EQ (store->getLastPresetSelected (record()), "Light Blue");
        EXPECT_TRUE (store->getWasChanged (record()));
    }

    // Back to the neutral settings: the preset's own colours, give or take a step.
    for (int i = 0; i < 4; ++i)
        sliders[i]->setValue (i == 0 || i == 3 ? 1.0 : 0.0, juce::sendNotificationSync);

    // The empty braces are the default, neutral settings. Even these pass through the conversion,
    // so the result equals a neutral adjustment exactly and the preset's own colours, checked
    // below, within one step.
    EXPECT_TRUE (eachColourAdjusted (skinnerClientColours (*store, client), lightBlue, {}, 0));

    for (const auto& [id, colour] : lightBlue)
        EXPECT_TRUE (coloursNear (skinnerClientColours (*store, client).at (id), colour, 1)) << id;
}

TEST_F (SkinnerTest, adjustMovesStartColoursAPresetDoesNotListFromTheirDefaults)
{
    // Lists just the text colour, so the background has no value in the preset and must come from
    // the defaults.
    store->addPreset (record(), makeSkinDocument ({{"FlatDesign__Text", "ff204080", "1", {}}}), "Partial");
    store.select ("Partial");
    // Set after the preset was selected, so it is part of the present colours but not of the
    // starting point; the first slider move has to drop it.
    store.setColour ("FlatDesign__Default_Background", 0xff336699);
    HostedEditor hosted (client);

    // The second turn is measured from the preset as well: 180 has to mean 180, not 270 on top of
    // the first.
    for (const auto hue : {90.0, 180.0})
    {
        SCOPED_TRACE (hue);
        hosted.editor.getAdjustSliders()[2]->setValue (hue, juce::sendNotificationSync);
        const VantLib::ColourAdjustment adjustment{1.0f, 0.0f, (float) hue, 1.0f};

        // Compared exactly, as both sides apply the same adjustment to the same starting colour.
        EXPECT_EQ (juce::Colour (shownColour (*store, Ids::FlatDesign__Text)),
                   adjustment.apply (juce::Colour (0xff204080)));
        EXPECT_EQ (juce::Colour (shownColour (*store, Ids::FlatDesign__Default_Background)),
                   adjustment.apply (juce::Colour (0xff000000)))
            << "from Standard's black, not from the colour set before";
    }
}

TEST_F (SkinnerTest, theEditorFollowsColoursChangedElsewhereWithoutWritingThemBack)
{
    use ({Ids::FlatDesign__Text});
    HostedEditor hosted (client);
    // With one used colour there is a single field, the one for the text.
    auto& field = *hosted.editor.getColourFields()[0];

    // No messages are delivered before the checks, so the field has to follow at once, within the
    // call.
    store.setColour ("FlatDesign__Text", 0xff102030);

    EXPECT_EQ (field.getColour(), juce::Colour (0xff102030));
    // An opaque colour is shown as six digits, without its alpha.
    EXPECT_EQ (field.getLabel().getText(), "102030");
    // Setting the colour through this helper does not mark it as changed, so the flag would be
    // raised here if the field answered its own update by writing to the store.
    EXPECT_FALSE (store->getWasChanged (record())) << "following is not editing";
}
