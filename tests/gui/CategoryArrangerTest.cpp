/*
 * Checks how CategoryArrangerComponent sorts entries under category tabs, lays them out and passes
 * on what connected controls do. A test adds category records and entries and chooses the
 * categories to show, which builds the tabs and places the entries of the selected one. A small
 * subclass records the shown components and the received commands, so that tests can read them
 * afterwards. Tab changes, clicks and commands travel through the message queue, which has to be
 * drained before their effects are checked. The tests own the components they add, while a label
 * made by the arranger belongs to the arranger.
 */
#include "gui/widgets/CategoryArrangerComponent.h"

#include "WidgetTestSupport.h"

#include "skins/SkinColourIds.h"
#include "support/CheckedAccess.h"

#include <memory>
#include <vector>

using namespace tovi::test;
using namespace tovi::test::widgets;
using namespace VantLib;
namespace Ids = VantLib::SkinColourIds;

namespace
{
/** An arranger that records what it is told. */
struct Arranger : public CategoryArrangerComponent
{
    Arranger()
        : CategoryArrangerComponent (30, 0, SkinColourReference (Ids::FlatDesign__Default_Background),
                                     "undefined")
    {
        // The base class gets 30 for the tabs and the height is 430, which leaves the content area
        // of 600 x 400 that the layout numbers in the tests build on.
        setSize (600, 430);
    }

    // Appends without clearing, so a test that looks at one step clears the list just before it.
    void itemShown (juce::Component* component) override { shown.push_back (component); }
    // Posted commands arrive here from the message loop, so the list stays empty until the queue
    // is drained.
    void handleCommandMessage (int commandId) override { commands.push_back (commandId); }

    // labelWidth is the width of the caption column when entries flow down, and the height of the
    // caption row when they flow across.
    void addRecord (int id, const juce::String& name, bool horizontal = false, int labelWidth = 200)
    {
        addCategory (std::make_unique<Category> (Category{id, name, horizontal, labelWidth}));
    }

    Entry& add (juce::Component& component, int size, const juce::String& caption,
                std::initializer_list<int> ids, juce::BorderSize<int> margins = juce::BorderSize<int> (3),
                const std::function<void (Entry&)>& adjust = {})
    {
        // ids must hold at least one id, as the first is read here. Margins go top, left, bottom,
        // right, so {1, 2, 3, 4} has 2 on the left and 4 on the right.
        auto entry = std::make_unique<Entry> (&component, size, caption, *ids.begin(), margins);

        for (const auto id : ids)
            entry->categoryIds.add (id);

        // Runs before the arranger gets the entry, so that limits and flags already count in the
        // first layout.
        if (adjust)
            adjust (*entry);

        // The move hands over the pointer and leaves the Entry where it is, so this reference
        // stays valid for as long as the arranger keeps the entry.
        auto& added = *entry;
        addOrReplaceItem (std::move (entry));
        return added;
    }

    juce::StringArray tabNames() { return getTabs().getTabNames(); }

    std::vector<juce::Component*> shown;
    std::vector<int> commands;
};

// The opaque orange fill keeps a row from being taken for a black caption, a black frame or the
// white background.
struct Row : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkorange); }
};
} // namespace

TEST (CategoryArranger, withoutACategoryShowsItsEmptyTextOnly)
{
    SkinStore store;
    Arranger arranger;

    EXPECT_FALSE (arranger.getTabs().isVisible());
    EXPECT_FALSE (arranger.getViewport().isVisible());
    EXPECT_EQ (arranger.getViewport().getName(), "viewport");

    const auto picture = takeSnapshot (arranger, "empty");
    // The text is what is visible on an otherwise transparent picture. The middle of 600 x 430 is
    // (300, 215), and the rectangle below allows 50 to either side of it and 15 up and down.
    const auto text = findPixels (picture, picture.getBounds(), isVisible());
    EXPECT_TRUE (juce::Rectangle<int> (250, 200, 100, 30).contains (text)) << "centred";
    EXPECT_GT (countPixels (picture, text, isDarkerThan (0.3f)), 20) << "black text on white";
    EXPECT_EQ (pixelsOf (picture, juce::Colours::white, 0), 0) << "nothing filled";

    // Ids without records give no tabs either.
    arranger.addRecord (1, "Colours");
    // Neither 7 nor 8 has a record and record 1 is not asked for, so the tab bar stays empty and
    // hidden.
    arranger.setCategories ({7, 8});
    EXPECT_FALSE (arranger.getTabs().isVisible());
    EXPECT_EQ (arranger.getTabs().getNumTabs(), 0);
}

TEST (CategoryArranger, oneTabPerShownCategoryAndEntriesVisibleOnEachOfTheirCategories)
{
    SkinStore store;
    Arranger arranger;
    arranger.addRecord (1, "Colours");
    arranger.addRecord (2, "Tools");
    arranger.addRecord (3, "");
    arranger.addRecord (0, "dropped");
    Row both;
    Row onlyTwo;
    arranger.add (both, 30, "Both", {1, 3});
    arranger.add (onlyTwo, 30, "Two", {2});

    arranger.shown.clear();
    arranger.setCategories ({1, 0, 3});

    EXPECT_EQ (arranger.tabNames(), juce::StringArray ("Colours", "empty"));
    EXPECT_TRUE (arranger.getTabs().isVisible());
    EXPECT_TRUE (arranger.getViewport().isVisible());
    EXPECT_EQ (arranger.getCurrentIndex(), 0);
    EXPECT_TRUE (both.isVisible());
    EXPECT_FALSE (onlyTwo.isVisible());
    EXPECT_EQ (arranger.shown, std::vector<juce::Component*>{&both});
    EXPECT_EQ (both.getParentComponent(), &arranger.getContent());

    // The tab bar reports its change asynchronously, so the visible entries are checked after the
    // queue is drained.
    arranger.getTabs().setCurrentTabIndex (1);
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (arranger.getCurrentIndex(), 1);
    EXPECT_TRUE (both.isVisible()) << "also on the unnamed third category";

    // Two records of one id give two tabs; the selected index stays while it is valid.
    arranger.addRecord (2, "More tools");
    // Index 1 was the unnamed category and now is the second record with id 2. The index is kept
    // and not the category, so the visible entry changes to onlyTwo.
    arranger.setCategories ({2, 1});
    EXPECT_EQ (arranger.tabNames(), juce::StringArray ("Tools", "More tools", "Colours"));
    EXPECT_EQ (arranger.getTabs().getCurrentTabIndex(), 1);
    EXPECT_TRUE (onlyTwo.isVisible());
    EXPECT_FALSE (both.isVisible());

    // Index 2 exists although two ids were given, because id 2 made two tabs. Used as an index
    // into the ids it would be out of range, so the tab has to lead to its own record.
    arranger.getTabs().setCurrentTabIndex (2);
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_TRUE (both.isVisible()) << "the third tab shows its own record's category";
    EXPECT_FALSE (onlyTwo.isVisible());

    arranger.setCategories ({1});
    EXPECT_EQ (arranger.getTabs().getCurrentTabIndex(), 0) << "out of range: the first";
    EXPECT_TRUE (both.isVisible());
}

TEST (CategoryArranger, aClickOnATabShowsItsEntries)
{
    allowDesktopWindows();
    SkinStore store;
    Arranger arranger;
    arranger.addRecord (1, "One");
    arranger.addRecord (2, "Two");
    Row first;
    Row second;
    arranger.add (first, 30, {}, {1});
    arranger.add (second, 30, {}, {2});
    arranger.setCategories ({1, 2});
    DesktopHost host (arranger);

    arranger.shown.clear();
    // The button's bounds are relative to the tab bar. They can serve as a click position because
    // the bar starts at the arranger's top left corner.
    const auto tab = arranger.getTabs().getTabButton (1)->getBounds().getCentre().toFloat();
    host.click (tab);
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_EQ (arranger.getCurrentIndex(), 1);
    EXPECT_FALSE (first.isVisible());
    EXPECT_TRUE (second.isVisible());
    EXPECT_EQ (arranger.shown, std::vector<juce::Component*>{&second});

    // This point lies below the tabs and below the one entry line of 3 + 30 + 3 pixels, so
    // background has to show there.
    const auto picture = takeSnapshot (arranger, "second tab");
    EXPECT_EQ (picture.getPixelAt (300, 300), juce::Colours::white) << "the skin background below the tabs";
}

TEST (CategoryArranger, verticalEntriesFlowDownWithCaptionsInTheirColumn)
{
    SkinStore store;
    Arranger arranger;
    arranger.addRecord (1, "Colours");
    Row captioned;
    Row left;
    Row right;
    Row plain;
    arranger.add (captioned, 30, "Tool Tip Colour", {1});
    // newLine = false on the first of the pair keeps the next entry on the same line, and maxSize
    // holds the width of each to 100.
    arranger.add (left, 20, "Pair", {1}, {1, 2, 3, 4},
                  [] (auto& e)
                  {
                      e.newLine = false;
                      e.maxSize = 100;
                  });
    arranger.add (right, 25, {}, {1}, {5, 6, 7, 8}, [] (auto& e) { e.maxSize = 100; });
    arranger.add (plain, 40, {}, {1}, {0, 0, 0, 0});
    arranger.setCategories ({1});

    const auto W = 600;
    // The caption column of 200 plus the left margin 3 gives x 203, and the right margin ends the
    // row at 597. The line is 3 + 30 + 3 = 36 high, which is where the next one starts.
    EXPECT_EQ (captioned.getBounds(), juce::Rectangle<int> (203, 3, W - 206, 30));
    EXPECT_EQ (left.getBounds(), juce::Rectangle<int> (202, 36 + 1, 100, 20));
    // The x is 202 + 100 + 4 + 6 = 312: the facing margins of the two entries add up and do not
    // overlap.
    EXPECT_EQ (right.getBounds(), juce::Rectangle<int> (left.getRight() + 4 + 6, 36 + 5, 100, 25))
        << "beside the first, on the same line";
    // The pair's line is as high as its taller entry needs, 5 + 25 + 7 = 37 against 1 + 20 + 3 =
    // 24. Without caption and margins the plain row takes the full width from x 0.
    EXPECT_EQ (plain.getBounds(), juce::Rectangle<int> (0, 36 + 5 + 25 + 7, W, 40));
    EXPECT_EQ (arranger.getContent().getBounds(), juce::Rectangle<int> (0, 0, W, 36 + 37 + 40));

    const auto picture = takeSnapshot (arranger.getContent(), "vertical");
    const auto caption = findPixels (picture, {0, 3, 200, 30}, isDarkerThan (0.3f));
    ASSERT_FALSE (caption.isEmpty());
    EXPECT_GE (caption.getX(), 3);
    EXPECT_GT (caption.getRight(), 190) << "right-aligned in its column";
    EXPECT_LE (caption.getRight(), 200);
}

TEST (CategoryArranger, aStretchEntryTakesTheRoomLeftByTheEntriesAfterIt)
{
    SkinStore store;

    struct Case
    {
        const char* what;
        bool horizontal;
        juce::Rectangle<int> stretched;
        juce::Rectangle<int> after;
    };

    // 600 x 400 below the tabs; one fixed entry of 50 (margins 1) after the stretch entry.
    for (const auto& c : std::vector<Case>{
             {"vertical", false, {2, 10 + 2, 596, 400 - 52 - 10 - 4}, {1, 400 - 51, 598, 50}},
             {"horizontal", true, {10 + 2, 2, 600 - 52 - 10 - 4, 396}, {600 - 51, 1, 50, 398}},
         })
    {
        SCOPED_TRACE (c.what);
        Arranger arranger;
        arranger.addRecord (1, "Flow", c.horizontal, 0);
        Row head;
        Row stretched;
        Row after;
        arranger.add (head, 10, {}, {1}, {0, 0, 0, 0});
        // The stretch flag has to override the size of 1000. Going down, 400 less 10 for the head,
        // 52 for the entry after and 4 for its own margins leaves 334 from y 12, and the last
        // entry starts at 349.
        arranger.add (stretched, 1000, {}, {1}, juce::BorderSize<int> (2),
                      [] (auto& e) { e.stretch = true; });
        arranger.add (after, 50, {}, {1}, juce::BorderSize<int> (1));
        arranger.setCategories ({1});

        EXPECT_EQ (stretched.getBounds(), c.stretched);
        EXPECT_EQ (after.getBounds(), c.after);
    }
}

TEST (CategoryArranger, horizontalEntriesFlowRightWithCaptionsAbove)
{
    SkinStore store;
    Arranger arranger;
    arranger.addRecord (4, "Across", true, 40);
    Row captioned;
    Row top;
    Row below;
    arranger.add (captioned, 80, "Gain", {4});
    arranger.add (top, 60, "Pair", {4}, {1, 2, 3, 4},
                  [] (auto& e)
                  {
                      e.newLine = false;
                      e.maxSize = 100;
                  });
    arranger.add (below, 70, {}, {4}, {5, 6, 7, 8}, [] (auto& e) { e.maxSize = 100; });
    arranger.setCategories ({4});

    const auto H = 400;
    // The caption row of 40 plus the top margin 3 gives y 43, and 400 less caption and margins
    // leaves a height of 354. The column is 3 + 80 + 3 = 86 wide.
    EXPECT_EQ (captioned.getBounds(), juce::Rectangle<int> (3, 43, 80, H - 40 - 6));
    EXPECT_EQ (top.getBounds(), juce::Rectangle<int> (86 + 2, 41, 60, 100));
    // When entries flow across, newLine = false stacks the next one below the first. It starts at
    // 141 + 3 + 5 = 149, where 244 would be free, so maxSize cuts the height to 100.
    EXPECT_EQ (below.getBounds(), juce::Rectangle<int> (86 + 6, top.getBottom() + 3 + 5, 70,
                                                        juce::jmin (100, H - (top.getBottom() + 3) - 12)));
    // The wider entry sets the column: 6 + 70 + 8 = 84 against 2 + 60 + 4 = 66, which makes the
    // content 170 wide.
    EXPECT_EQ (arranger.getContent().getWidth(), 86 + 70 + 14);
    EXPECT_EQ (arranger.getContent().getHeight(), H);

    const auto picture = takeSnapshot (arranger.getContent(), "horizontal");
    EXPECT_FALSE (findPixels (picture, {3, 0, 80, 40}, isDarkerThan (0.3f)).isEmpty()) << "the caption above";
}

TEST (CategoryArranger, aTallListLeavesRoomForTheScrollBar)
{
    SkinStore store;
    Arranger arranger;
    arranger.addRecord (1, "Many");
    // Holding the rows by pointer keeps them in place while the vector grows, since the arranger
    // already refers to them.
    std::vector<std::unique_ptr<Row>> rows;

    for (int i = 0; i < 20; ++i)
        arranger.add (*rows.emplace_back (std::make_unique<Row>()), 30, {}, {1}, {0, 0, 0, 0});

    arranger.setCategories ({1});
    arranger.resized();

    // Twenty rows of 30 need 600, more than the 400 in view, so the bar's thickness comes off the
    // width of the rows and the content.
    const auto s = arranger.getViewport().getScrollBarThickness();
    EXPECT_EQ (arranger.getContent().getHeight(), 600);
    EXPECT_EQ (rows.front()->getWidth(), 600 - s);
    EXPECT_EQ (arranger.getContent().getWidth(), 600 - s);
}

TEST (CategoryArranger, removingEntriesAndOwnedLabels)
{
    SkinStore store;
    Arranger arranger;
    arranger.addRecord (1, "One");
    Row kept;
    juce::Component unknown;
    arranger.add (kept, 30, {}, {1});
    arranger.addItem ("Header", {}, 20, 300, 1, juce::BorderSize<int> (0));
    arranger.setCategories ({1});

    // The label was added last, so its entry is at the end of the list.
    auto* label = dynamic_cast<juce::Label*> (
        tovi::test::objectAt (arranger.getEntries(), arranger.getEntries().size() - 1).component.get());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getName(), "__Label__");
    EXPECT_EQ (label->getText(), "Header");
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 36, 300, 20)) << "maxSize limits the width";

    EXPECT_FALSE (arranger.removeItemComponent (&unknown));
    // A SafePointer turns null when its component is deleted, which tells deletion from mere
    // detaching.
    juce::Component::SafePointer<juce::Component> labelWatch (label);
    EXPECT_TRUE (arranger.removeItemComponent (label));
    EXPECT_EQ (labelWatch.getComponent(), nullptr) << "the arranger's own label goes";

    EXPECT_TRUE (arranger.removeItemComponent (&kept));
    EXPECT_EQ (kept.getParentComponent(), nullptr) << "the owner's component stays, detached";
    EXPECT_EQ (arranger.getEntries().size(), 0);

    // Replacing the entry of a component, and an entry whose component died.
    arranger.add (kept, 30, {}, {1});
    // Adding the same component again replaces its entry and lays it out at once with the new
    // size.
    arranger.add (kept, 50, {}, {1});
    EXPECT_EQ (arranger.getEntries().size(), 1);
    EXPECT_EQ (kept.getHeight(), 50);

    auto doomed = std::make_unique<Row>();
    arranger.add (*doomed, 30, "Gone", {1});
    doomed.reset();
    // Painting has to cope with an entry whose component is gone. The entry then matches a null
    // component on removal, once, as the second call finds no more.
    takeSnapshot (arranger, "dead entry");
    EXPECT_TRUE (arranger.removeItemComponent (nullptr));
    EXPECT_FALSE (arranger.removeItemComponent (nullptr));
    EXPECT_EQ (arranger.getEntries().size(), 1);
}

TEST (CategoryArranger, connectedControlsHandTheirValuesToTypedBindingsAndPostTheirCommands)
{
    SkinStore store;
    Arranger arranger;
    juce::TextButton radio;
    // radioNumber is the value handed to the binding, and sendCommandId the command posted to the
    // arranger.
    radio.getProperties().set ("radioNumber", 3);
    radio.getProperties().set ("sendCommandId", 42);
    juce::TextButton silent;
    juce::Slider slider;
    slider.setRange (0.0, 10.0);
    slider.getProperties().set ("sendCommandId", 7);
    juce::ComboBox combo;
    combo.addItemList ({"a", "b", "c"}, 1);

    std::vector<int> radioNumbers;
    std::vector<float> sliderValues;
    std::vector<int> comboIndices;
    arranger.connectButton (radio, [&] (int n) { radioNumbers.push_back (n); });
    // With neither property set, the binding gets -1 and no command follows.
    arranger.connectButton (silent, [&] (int n) { radioNumbers.push_back (n); });
    arranger.connectSlider (slider, [&] (float v) { sliderValues.push_back (v); });
    arranger.connectComboBox (combo, [&] (int i) { comboIndices.push_back (i); });

    radio.triggerClick();
    silent.triggerClick();
    slider.setValue (2.5);
    combo.setSelectedItemIndex (2);
    // The first round delivers the clicks and value changes, whose handlers post commands of their
    // own; the second picks up what those left in the queue.
    ASSERT_TRUE (drainPendingMessages());
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_EQ (radioNumbers, (std::vector<int>{3, -1}));
    EXPECT_EQ (sliderValues, std::vector<float>{2.5f});
    EXPECT_EQ (comboIndices, std::vector<int>{2});
    EXPECT_EQ (arranger.commands, (std::vector<int>{42, 7})) << "only controls with a command id post one";

    // A control may be connected without a binding, and may die before the arranger.
    auto loose = std::make_unique<juce::TextButton>();
    // A command id of 0 is still posted: what counts is that the property exists, not that it is
    // non-zero.
    loose->getProperties().set ("sendCommandId", 0);
    arranger.connectButton (*loose, {});
    loose->triggerClick();
    ASSERT_TRUE (drainPendingMessages());
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (arranger.commands.back(), 0);
    // The button goes first, so the arranger's later destruction must not reach for it.
    loose.reset();
}

TEST (CategoryArranger, blinkingEntriesGetAFrameAndDisabledOnesAFadedCaption)
{
    SkinStore store;
    Arranger arranger;
    arranger.addRecord (1, "One");
    Row blinking;
    Row disabled;
    arranger.add (blinking, 30, {}, {1}, juce::BorderSize<int> (5), [] (auto& e) { e.blink = true; });
    arranger.add (disabled, 30, "Off", {1}, juce::BorderSize<int> (5), [] (auto& e) { e.enabled = false; });
    arranger.setCategories ({1});
    EXPECT_FALSE (disabled.isEnabled());

    // Waits for the state itself and not for a fixed time, so the test does not hang on the speed
    // of the machine; 20000 limits the wait.
    arranger.startBlinking (20);
    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return tovi::test::objectAt (arranger.getEntries(), 0).blinkState; }, 20000));
    // Stopping has to leave blinkState as it is, since the snapshot still expects the frame.
    arranger.stopBlinking();

    const auto picture = takeSnapshot (arranger.getContent(), "blink");
    const auto frame = blinking.getBounds().expanded (2);
    // The row is 590 x 30 inside margins of 5 and the frame 594 x 34, so 20196 - 17700 = 2496
    // pixels must be black.
    EXPECT_EQ (pixelsOf (picture, juce::Colours::black, frame, 0),
               frame.getWidth() * frame.getHeight() - blinking.getWidth() * blinking.getHeight())
        << "a two-pixel frame in the text colour";
    // The first line is 5 + 30 + 5 = 40 high, so the disabled entry's caption lies at y 40 to 80
    // in the 200 wide caption column.
    EXPECT_EQ (pixelsOf (picture, juce::Colours::black, {0, 40, 200, 40}, 0), 0)
        << "the disabled caption is faded";
    EXPECT_GT (pixelsOf (picture, juce::Colours::black.withAlpha ((juce::uint8) 0x80), {0, 40, 200, 40}, 3),
               3);
}

TEST (CategoryArranger, tabsFollowTheSkinsBackgroundColour)
{
    SkinStore store;
    Arranger arranger;
    arranger.addRecord (1, "One");
    arranger.addRecord (2, "Two");
    arranger.setCategories ({1, 2});
    EXPECT_EQ (arranger.getTabs().getTabBackgroundColour (1), juce::Colours::white);

    // No call to the arranger follows, so it has to pick up the change itself, for the selected
    // tab and for the other one.
    setSkinColour (store, Ids::FlatDesign__Default_Background, juce::Colour (0xff203040));
    EXPECT_EQ (arranger.getTabs().getTabBackgroundColour (0), juce::Colour (0xff203040));
    EXPECT_EQ (arranger.getTabs().getTabBackgroundColour (1), juce::Colour (0xff203040));

    const auto picture = takeSnapshot (arranger, "dark skin");
    EXPECT_EQ (picture.getPixelAt (300, 300), juce::Colour (0xff203040));
}
