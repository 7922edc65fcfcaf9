// The editor at its default size, 1020 x 768: the labels and tags of the Basic panel, the preset
// list and the patch bay are shown whole or end in an ellipsis, nothing drawn covers their text,
// and the top bar's version line is drawn in the skin's text colour.

#include "editor/PanelTestSupport.h"
#include "editor/Tovi3AudioProcessorEditorRoutingPanel.h"

#include "gui/frame/PresetBoxHashTagTable.h"
#include "gui/frame/PresetBoxRows.h"
#include "gui/frame/PresetTreeContainer.h"
#include "gui/frame/StandardTopComponent.h"
#include "gui/impulse/PatchbayConnectorComponent.h"
#include "gui/widgets/ParameterControlAbstract.h"
#include "skins/SkinStoreInternal.h"
#include "support/ComponentSnapshot.h"
#include "support/MessageLoop.h"

using namespace tovi::test;
using namespace tovi::test::reverbeditor;

namespace
{
/** Text pixels of a snapshot whose component draws nothing but text on a transparent ground. */
const PixelTest isInk = [] (juce::Colour c) { return c.getAlpha() > 0x60; };

/** Whether the text inked in area ends in JUCE's ellipsis: three dots, each a run of ink columns
    at most 3 pixels wide and a quarter of the text's height high. */
bool endsInAnEllipsis (const juce::Image& image, juce::Rectangle<int> area, const PixelTest& ink)
{
    const auto text = findPixels (image, area, ink);
    int dots = 0;
    int x = text.getRight() - 1;

    while (dots < 3 && x >= text.getX())
    {
        int left = x;

        while (left - 1 >= text.getX() &&
               ! findPixels (image, {left - 1, text.getY(), 1, text.getHeight()}, ink).isEmpty())
            --left;

        const auto run = findPixels (image, {left, text.getY(), x - left + 1, text.getHeight()}, ink);

        if (run.getWidth() > 3 || run.getHeight() * 4 > text.getHeight())
            return false;

        ++dots;
        x = left - 1;

        while (x >= text.getX() && findPixels (image, {x, text.getY(), 1, text.getHeight()}, ink).isEmpty())
            --x;
    }

    return dots == 3;
}

/** The editor as the host opens it at its default size, in a window. */
struct DefaultSizeEditor
{
    DefaultSizeEditor()
    {
        EXPECT_EQ (editor().getWidth(), 1020);
        EXPECT_EQ (editor().getHeight(), 768);
        drainPendingMessages();
    }

    Tovi3AudioProcessorEditor& editor() { return harness.editor(); }

    EditorHarness harness;
    widgets::DesktopHost host{*harness.wrapper};
};

/** Every parameter control of a component's children, in child order. */
juce::Array<VantLib::ParameterControlAbstract*> controlsIn (juce::Component& parent)
{
    juce::Array<VantLib::ParameterControlAbstract*> controls;

    for (auto* child : parent.getChildren())
        if (auto* control = dynamic_cast<VantLib::ParameterControlAbstract*> (child))
            controls.add (control);

    return controls;
}
} // namespace

TEST (EditorLabelFit, theBasicPanelsLabelsShowWholeAlsoWithTheOtherPanelsFolded)
{
    DefaultSizeEditor fixture;
    auto& frame = fixture.editor().getBasicFrame();
    const juce::StringArray expected{"Pre-Delay", "Decay", "Pitch", "ER Threshold", "", "", "Stereo-In"};

    for (const bool othersFolded : {false, true})
    {
        if (othersFolded)
            for (const auto* key : {"ShowEqPanel", "ShowMixPanel", "ShowRoutingPanel", "ShowImagePanel"})
                fixture.harness.setKey (key, false);

        takeSnapshot (frame, othersFolded ? "Basic, others folded" : "Basic");
        const auto controls = controlsIn (*frame.getContent());
        ASSERT_EQ (controls.size(), expected.size());

        for (int i = 0; i < controls.size(); ++i)
        {
            auto& label = controls[i]->getNameLabel();
            EXPECT_TRUE (label.getText().startsWith (expected[i])) << label.getText();

            if (label.getText().isEmpty())
                continue;

            // The label's own picture: its text on a transparent ground, kept off its edges and
            // not cut to an ellipsis.
            const auto image = takeSnapshot (label, "label " + label.getText());
            const auto text = findPixels (image, image.getBounds(), isInk);
            ASSERT_FALSE (text.isEmpty()) << label.getText();
            EXPECT_TRUE (image.getBounds().reduced (1, 0).contains (text))
                << label.getText() << ": " << text.toString() << " in " << label.getWidth();
            EXPECT_FALSE (endsInAnEllipsis (image, image.getBounds(), isInk)) << label.getText();
        }
    }
}

TEST (EditorLabelFit, presetRowsEndBeforeTheirGearAndTheTagsShowTheirWholeKeys)
{
    DefaultSizeEditor fixture;
    auto& frame = fixture.editor().getFrame();
    frame.switcher.showComponent (frame.presetContainer.get());
    auto& box = frame.presetContainer->getPresetBox();
    ASSERT_TRUE (
        pumpMessagesUntil ([&box] { return box.isReadyToLoad() && ! box.getRows().isEmpty(); }, 60000));
    drainPendingMessages();
    takeSnapshot (*frame.presetContainer, "preset list");

    // Rows: the text (name, then its tags) keeps left of the gear's place, h + 5 from the right edge.
    int cutRows = 0;

    for (auto* row : box.getRows())
    {
        const auto image = row->createComponentSnapshot (row->getLocalBounds(), true, 1.0f);
        const int w = row->getWidth(), h = row->getHeight();
        const juce::Rectangle<int> text (h, 0, w - 2 * h, h);
        const auto name = box.getPresetName (row->getIndex());

        EXPECT_EQ (countPixels (image, {w - h - 4, 0, h + 4, h}, isInk), 0) << name;
        cutRows += endsInAnEllipsis (image, text, isInk) ? 1 : 0;
    }

    EXPECT_GT (cutRows, 0) << "the long tag lists end in an ellipsis";

    // Tags: their keys whole inside the chip's frame, none cut to an ellipsis.
    const auto& tags = box.getHashTagTable().getTags();
    ASSERT_FALSE (tags.isEmpty());

    for (auto* tag : tags)
    {
        const auto image = tag->createComponentSnapshot (tag->getLocalBounds(), true, 1.0f);
        const auto inside = tag->getLocalBounds().reduced (2);
        EXPECT_FALSE (endsInAnEllipsis (image, inside, isInk)) << tag->getName();
    }
}

TEST (EditorLabelFit, theVersionLineIsDrawnInTheSkinsTextColour)
{
    DefaultSizeEditor fixture;
    auto& topBar = *fixture.editor().getFrame().topBar;
    const auto image = takeSnapshot (topBar, "top bar");
    const VantLib::SkinColourReference text{"FlatDesign__Text"};

    // The status line's glyph stems, 13 pixels above the bar's bottom, in the text colour itself.
    const juce::Rectangle<int> line (0, topBar.getHeight() - 13, topBar.getWidth(), 9);
    EXPECT_GT (countPixels (image, line, isColour (text.getColour(), 40)), 20);
}

TEST (EditorLabelFit, thePatchBaysPinLabelsLieOverTheCablesAndItsImpulseNamesShowWhole)
{
    DefaultSizeEditor fixture;
    auto* routing = dynamic_cast<Tovi3AudioProcessorEditor::RoutingPanel*> (
        fixture.editor().getRoutingFrame().getContent());
    ASSERT_NE (routing, nullptr);
    auto& patchBay = routing->getSetupPanel().getPatchBay();
    const VantLib::SkinColourReference wire{"PatchBay::connectionWireColour", juce::Colour (0xff008000)};

    for (const bool basicFolded : {false, true})
    {
        fixture.harness.setKey ("ShowBasicParametersPanel", ! basicFolded);
        const auto image = takeSnapshot (patchBay, basicFolded ? "patch bay, Basic folded" : "patch bay");
        ASSERT_FALSE (patchBay.getPins().isEmpty());

        // Every pin shows its label in black on white, with no wire inside its frame.
        for (auto* pin : patchBay.getPins())
        {
            const auto inside = patchBay.getPinBounds (*pin).reduced (1);
            EXPECT_EQ (countPixels (image, inside, isColour (wire.getColour(), 60)), 0) << pin->label;
            EXPECT_GT (countPixels (image, inside, isDarkerThan (0.3f)), 0) << pin->label;
        }

        // The impulse boxes' names, longer than the boxes, end in an ellipsis left of the track
        // number.
        for (auto* impulse : patchBay.getImpulseBoxes())
        {
            const auto box = impulse->createComponentSnapshot (impulse->getLocalBounds(), true, 1.0f);
            const auto nameArea = impulse->getLocalBounds().withTrimmedRight (30);
            // Black text on a light fill: its edges and small dots are lighter than its stems.
            const auto text = isDarkerThan (0.75f);
            const auto name = findPixels (box, nameArea, text);
            EXPECT_TRUE (nameArea.contains (name)) << basicFolded;
            EXPECT_TRUE (endsInAnEllipsis (box, nameArea, text)) << basicFolded;
        }
    }
}
