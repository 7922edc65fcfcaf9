/*
 * Checks the card that shows the active preset's name, tags and description, from its visibility
 * and layout to its colours and the editing of its text. The description is kept in the product's
 * state, where PluginPresetBox reads and writes it, so a test can compare what is stored with what
 * the card shows. Card ties a product, a box and the card together; DescribedProduct also puts the
 * text into the saved chunk, for the test that loads files. A new active preset or a loaded state
 * reaches the card once pending messages are drained, while a bare write of the text is followed
 * by update().
 */
#include "FrameTestSupport.h"

#include "gui/frame/PresetDescription.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using VantLib::PluginPresetBox;
using VantLib::PresetDescription;

namespace
{
// Compared as one notice: both lines, with the break between them, make up a single entry of the
// list.
const juce::String reminder ("To save the new description, the preset must be saved under a new name.\n"
                             "To do this, click on \"Add Preset\"");

/** The product with its description in its state chunk, as the product keeps its settings. */
struct DescribedProduct : public PresetProduct
{
    void saveState (juce::ValueTree& data) override
    {
        PresetProduct::saveState (data);
        // Written under the same key that loadState reads, so the two must be changed together.
        data.setProperty ("Description", PluginPresetBox::getPresetDescription (state), nullptr);
    }

    void loadState (const juce::ValueTree& data, bool isPresetLoad) override
    {
        PresetProduct::loadState (data, isPresetLoad);
        // A chunk without the property yields an empty string here, so loading it clears the
        // description left by the state before.
        PluginPresetBox::setPresetDescription (state, data["Description"].toString());
    }
};

/** A description card on its own, 300 x 400, on a product and a box of its own. */
struct Card
{
    explicit Card (PresetProduct& productToUse)
        : product (productToUse)
    {
        allowDesktopWindows();
        description.setSize (300, 400);
    }

    void setDescription (const juce::String& text)
    {
        PluginPresetBox::setPresetDescription (product.state, text);
    }

    juce::String storedDescription() { return PluginPresetBox::getPresetDescription (product.state); }

    /** The notices posted so far, emptied. */
    juce::StringArray takeNotices()
    {
        // Copied before the clear, so the returned lines outlive it.
        const auto lines = product.getMessages().getLines();
        product.getMessages().clear();
        return lines;
    }

    PresetProduct& product;
    // Declared ahead of the description, which is built on the box and is destroyed before it.
    // Swapping the two would hand the card a box that is not constructed yet.
    PluginPresetBox box{product};
    PresetDescription description{product, box};
};
} // namespace

TEST (PresetDescription, showsOnlyANonEmptyDescriptionWithTheActivePresetsNameAndTags)
{
    PresetProduct product;
    Card card (product);
    EXPECT_FALSE (card.description.isVisible());

    struct Case
    {
        const char* activePreset;
        const char* text;
        bool shown;
        const char* name;
        const char* tags;
    };

    // Folder and extension are dropped and the name ends where the tags begin: "Big Hall #vocal
    // #long.Tovi3Preset" gives "Big Hall" and "#vocal #long". The third case repeats that preset
    // without a text, so the text alone decides that the card is hidden. The last shows that a
    // description needs no active preset.
    const Case cases[] = {
        {"Big Hall #vocal #long.Tovi3Preset", "A large hall.", true, "Big Hall", "#vocal #long"},
        {"Mine/Room.Tovi3Preset", "Small.\nDry.", true, "Room", ""},
        {"Big Hall #vocal #long.Tovi3Preset", "", false, "", ""},
        {"", "Unsaved.", true, "", ""},
    };

    for (const auto& c : cases)
    {
        card.setDescription (c.text);
        // Goes through a different id first, so that the next call is a change whatever the
        // previous case left active. The text is already stored by then, so the card finds it when
        // it follows the change.
        product.setActivePreset (juce::String (c.activePreset).isEmpty() ? "other" : "");
        product.setActivePreset (c.activePreset);
        ASSERT_TRUE (drainPendingMessages());

        EXPECT_EQ (card.description.isVisible(), c.shown) << c.activePreset;

        // The labels of a hidden card are not checked, so the third case can leave its name and
        // tags blank.
        if (c.shown)
        {
            EXPECT_EQ (card.description.getNameLabel().getText(), c.name) << c.activePreset;
            EXPECT_EQ (card.description.getTagsLabel().getText(), c.tags) << c.activePreset;
            EXPECT_EQ (card.description.getDescriptionLabel().getText(), c.text) << c.activePreset;
        }

        EXPECT_EQ (card.storedDescription(), c.text) << "showing stores nothing";
        EXPECT_TRUE (card.takeNotices().isEmpty());
    }
}

TEST (PresetDescription, aLoadedStateUpdatesTheCardAtOnceEvenWithAHundredKilobytes)
{
    DescribedProduct product;
    // Ten characters repeated 10240 times make 102400.
    const auto longText = juce::String::repeatedString ("0123456789", 10 * 1024);
    PluginPresetBox::setPresetDescription (product.state, longText);
    const auto withText = product.writePreset ("Long.Tovi3Preset");
    // Emptied before the second file is written, so that file holds no text and the card built
    // below starts hidden.
    PluginPresetBox::setPresetDescription (product.state, {});
    const auto withoutText = product.writePreset ("Plain.Tovi3Preset");

    Card card (product);
    ASSERT_FALSE (card.description.isVisible());

    ASSERT_TRUE (product.loadStateFile (withText, true));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_TRUE (card.description.isVisible());
    EXPECT_EQ (card.description.getDescriptionLabel().getText(), longText);

    // Begins with the card shown, so its hiding can only come from this load.
    ASSERT_TRUE (product.loadStateFile (withoutText, true));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_FALSE (card.description.isVisible());
}

TEST (PresetDescription, aDoubleClickEditsTheTextWhichIsStoredAndEveryEditPostsTheReminder)
{
    PresetProduct product;
    Card card (product);
    card.setDescription ("Old text");
    // Shows the card, which was built without a text, so that there is something to click on.
    card.description.update();
    DesktopHost host (card.description);
    auto& label = card.description.getDescriptionLabel();

    // The label's bounds are in the card's coordinates, which the host takes. At 300 x 400 the
    // label is 280 x 280 from (10, 110), so the click lands on (150, 250).
    host.click (label.getBounds().getCentre().toFloat());
    EXPECT_FALSE (label.isBeingEdited()) << "a single click does not edit";

    // The empty text comes second to prove that clearing a description is stored and announced
    // like any other edit.
    for (const auto* typed : {"New", ""})
    {
        host.doubleClick (label.getBounds().getCentre().toFloat());
        ASSERT_TRUE (label.isBeingEdited());
        auto* editor = label.getCurrentTextEditor();
        EXPECT_TRUE (editor->isMultiLine());
        EXPECT_TRUE (editor->getReturnKeyStartsNewLine());

        editor->setText (typed, true);
        // Passing false keeps what was typed; true would discard it. The editor pointer must not
        // be used after this, as the label deletes its editor.
        label.hideEditor (false);
        ASSERT_TRUE (drainPendingMessages());

        EXPECT_EQ (card.storedDescription(), typed);
        EXPECT_EQ (card.takeNotices(), juce::StringArray (reminder)) << "once per edit";
    }

    EXPECT_TRUE (card.description.isVisible()) << "an emptied card stays until the next update";
    card.description.update();
    EXPECT_FALSE (card.description.isVisible());
}

TEST (PresetDescription, theBoxsEditItemStartsAnEmptyDescriptionAndOpensTheEditor)
{
    PresetProduct product;
    Card card (product);

    // Called on a hidden card with no text. No messages are drained afterwards, so the starting
    // text, the showing and the editor must all be done when the call returns.
    card.box.editPresetDescription();

    EXPECT_TRUE (card.description.isVisible());
    EXPECT_EQ (card.storedDescription(), "New Preset Description");
    EXPECT_EQ (card.description.getDescriptionLabel().getText(), "New Preset Description");
    EXPECT_TRUE (card.description.getDescriptionLabel().isBeingEdited());
}

TEST (PresetDescription, labelsTakeBandsOfTheCardTenPixelsIn)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> name, tags, description;
    };

    // Widths are the card's less 20: 300 gives 280 and 155 gives 135, while 15 stops at 0 instead
    // of going negative. The description takes the height left below y = 110 less the margin, so
    // 400 gives 400 - 110 - 10 = 280 and 120 gives just 0.
    const Case cases[] = {
        {300, 400, {10, 10, 280, 30}, {10, 60, 280, 10}, {10, 110, 280, 280}},
        {155, 120, {10, 10, 135, 30}, {10, 60, 135, 10}, {10, 110, 135, 0}},
        {15, 60, {10, 10, 0, 30}, {10, 60, 0, 0}, {10, 70, 0, 0}},
    };

    PresetProduct product;
    Card card (product);

    for (const auto& c : cases)
    {
        card.description.setSize (c.width, c.height);
        EXPECT_EQ (card.description.getNameLabel().getBounds(), c.name) << c.width << " x " << c.height;
        EXPECT_EQ (card.description.getTagsLabel().getBounds(), c.tags) << c.width << " x " << c.height;
        EXPECT_EQ (card.description.getDescriptionLabel().getBounds(), c.description)
            << c.width << " x " << c.height;
    }
}

TEST (PresetDescription, drawsARoundedCardWithASeparatorInTheSkinsColours)
{
    const juce::Colour background (0xffe0e8f0), text (0xff301008);
    SkinStore store;
    widgets::setSkinColour (store, "FlatDesign__Default_Background", background);
    widgets::setSkinColour (store, "FlatDesign__Text", text);

    PresetProduct product;
    Card card (product);
    card.setDescription ("Shown");
    card.description.update();

    const auto picture = takeSnapshot (card.description, "card");
    // The point lies below the separator and above the description, which starts at y = 110, so
    // only the card's own fill is measured. The alpha 0xf2 is 242 of 255, about 95 percent.
    EXPECT_TRUE (isNear (picture.getPixelAt (150, 100), background.withAlpha ((juce::uint8) 0xf2), 3));
    EXPECT_EQ (picture.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    // The strip from y = 80 to 99 lies between the tags, which end at 70, and the description, so
    // the only text-coloured pixels in it belong to the separator.
    EXPECT_EQ (findPixels (picture, {0, 80, 300, 20}, isColour (text, 1)),
               juce::Rectangle<int> (10, 90, 280, 2));
    EXPECT_EQ (card.description.getNameLabel().findColour (juce::Label::textColourId), text);

    auto& label = card.description.getDescriptionLabel();
    EXPECT_EQ (label.findColour (juce::Label::backgroundWhenEditingColourId), background);
    EXPECT_EQ (label.findColour (juce::Label::textWhenEditingColourId), text);
    EXPECT_EQ (label.findColour (juce::Label::outlineWhenEditingColourId), text);
    // Selected text swaps the two colours, so it stays readable in any skin whose text stands out
    // from its background.
    EXPECT_EQ (label.findColour (juce::TextEditor::highlightColourId), text);
    EXPECT_EQ (label.findColour (juce::TextEditor::highlightedTextColourId), background);
    EXPECT_EQ (label.findColour (juce::CaretComponent::caretColourId), text);
}
