/*
 * Checks the editor's nine foldable frames: their headers, their painting, the clicks that fold
 * them and their link to the keys in the state tree. Control runs both ways: a changed key moves
 * its frame, and a user's fold writes the key and raises the change count. An effect that is on
 * may open its frame without touching the key, so what is shown and what is stored can differ, and
 * several tests compare both. Results are read after pending messages have run wherever a click or
 * a switch takes effect through the message loop.
 */
#include "editor/ReverbEditorTestSupport.h"

#include "support/ComponentSnapshot.h"

using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;

namespace
{
// Takes the colour from the skin by its id, so the pixel checks hold no colour values of their
// own.
juce::Colour skinColourOf (const juce::Identifier& id)
{
    VantLib::SkinColourReference reference (id);
    reference.refresh();
    return reference.getColour();
}

// Compares red, green and blue one by one and ignores alpha. The two ends may come in either order
// for each channel.
bool liesBetween (juce::Colour c, juce::Colour a, juce::Colour b)
{
    // One step is allowed beyond each end for rounding: between 40 and 60, the values 39 to 61
    // pass. The sums are made as int, so 255 + 1 does not wrap to 0.
    const auto within = [] (juce::uint8 v, juce::uint8 x, juce::uint8 y)
    { return v + 1 >= juce::jmin (x, y) && v <= juce::jmax (x, y) + 1; };
    return within (c.getRed(), a.getRed(), b.getRed()) && within (c.getGreen(), a.getGreen(), b.getGreen()) &&
           within (c.getBlue(), a.getBlue(), b.getBlue());
}

// Takes the normalised value from 0 to 1, as JUCE hands it to the host. An id that matches no
// parameter changes nothing and reports nothing.
void setParameter (juce::AudioProcessor& processor, const juce::String& id, float value)
{
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            withId->paramID == id)
            withId->setValueNotifyingHost (value);
}

/** Removes the stored default layout when the test ends, so that no later test starts from it. */
struct StoredLayoutCleanup
{
    // The value lies in the properties file and not in one processor, so a fresh one without an
    // editor can remove it. Declare this before the harnesses of a test, so that it runs after
    // they are gone.
    ~StoredLayoutCleanup()
    {
        EditorHarness harness (false);
        harness.processor->getProperties().propertiesFile->removeValue ("PanelLayout");
    }
};
} // namespace

TEST (EditorFrames, theNineFramesTheirTitlesModesAndHeaderButtons)
{
    EditorHarness harness;
    auto& editor = harness.editor();

    struct Row
    {
        VantLib::FoldableComponentAbstract* frame;
        const char* title;
        bool overlay;
        // A null button means that the frame has none of that kind, and the offset that goes with
        // it is then not used.
        juce::Button *onOff, *minMax, *options;
        int onOffOffset, minMaxOffset, optionsOffset;
    };

    const Row table[] = {
        {&editor.getBasicFrame(), "Basic", false, nullptr, nullptr, nullptr, 0, 0, 0},
        {&editor.getMixFrame(), "Mix", false, nullptr, nullptr, nullptr, 0, 0, 0},
        {&editor.getEqualizerFrame(), "Equalizer", true, editor.getEqualizerFrame().getOnOffButton(),
         editor.getEqualizerFrame().getMinMaxButton(), editor.getEqualizerFrame().getOptionsButton(), -25, -3,
         -47},
        {&editor.getBrowserFrame(), "File Browser", false, nullptr,
         editor.getBrowserFrame().getMinMaxButton(), editor.getBrowserFrame().getOptionsButton(), 0, 3, -23},
        {&editor.getModulationFrame(), "Modulation", false, nullptr,
         editor.getModulationFrame().getMinMaxButton(), nullptr, 0, 3, 0},
        {&editor.getDampingFrame(), "Damping", false, editor.getDampingFrame().getOnOffButton(), nullptr,
         nullptr, 3, 0, 0},
        {&editor.getDynamicsFrame(), "Dynamics", false, editor.getDynamicsFrame().getOnOffButton(), nullptr,
         nullptr, 3, 0, 0},
        {&editor.getRoutingFrame(), "Routing", false, nullptr, nullptr, nullptr, 0, 0, 0},
        {&editor.getImageFrame(), "Image", true, nullptr, editor.getImageFrame().getMinMaxButton(), nullptr,
         0, 0, 0},
    };

    // The table, the button counts and this list are matched by index, so a frame that changes its
    // place has to move in each of them.
    const auto frames = editor.getPanelFrames();
    // Stops here if the number is wrong, as the loop below indexes the list up to 8.
    ASSERT_EQ (frames.size(), 9);

    // The counts are written out because a null button skips its position checks further down.
    // Without them, a getter that began to return null would pass unnoticed.
    const int buttonsExpected[] = {0, 0, 3, 2, 1, 1, 1, 0, 1};

    for (int i = 0; i < 9; ++i)
    {
        const auto& row = table[i];
        auto& frame = *row.frame;
        EXPECT_EQ (frames[i], row.frame);
        EXPECT_EQ (frame.title, row.title);
        EXPECT_EQ (frame.overlayMode, row.overlay) << row.title;
        EXPECT_EQ (frame.headerHeight, 20) << row.title;
        EXPECT_EQ (frame.cornerSize, 5.0f) << row.title;
        // A framed panel leaves 23 at the top, the header's 20 and 3 more, and 5 on the other
        // sides. An overlay frame has no border, so its content also lies under the header.
        EXPECT_EQ (frame.border,
                   row.overlay ? juce::BorderSize<int> (0) : juce::BorderSize<int> (23, 5, 5, 5))
            << row.title;
        EXPECT_EQ ((row.onOff != nullptr) + (row.minMax != nullptr) + (row.options != nullptr),
                   buttonsExpected[i])
            << row.title;

        // Header slots: x = width - 24 + offset (overlay frames, without a border: width - 19).
        const auto slotX = [&] (int offset) { return frame.getWidth() - (row.overlay ? 19 : 24) + offset; };
        // The header slots apply to open frames only, so the position checks depend on this. For a
        // browser frame 260 wide, the min/max button is at 260 - 24 + 3 = 239 and the options
        // button at 260 - 24 - 23 = 213.
        const auto open = frame.isOpen();

        if (row.onOff != nullptr && open)
        {
            EXPECT_EQ (row.onOff->getBounds(), juce::Rectangle<int> (slotX (row.onOffOffset), 2, 18, 18))
                << row.title;
        }

        // In a folded frame the on/off button moves to the foot of the strip. At a width of 30 it
        // starts at x = 1, is 28 wide and leaves 3 below it.
        if (row.onOff != nullptr && ! open)
        {
            EXPECT_EQ (row.onOff->getBounds(),
                       juce::Rectangle<int> (1, frame.getHeight() - 21, frame.getWidth() - 2, 18))
                << row.title;
        }

        if (row.minMax != nullptr && open)
        {
            EXPECT_EQ (row.minMax->getBounds(), juce::Rectangle<int> (slotX (row.minMaxOffset), 2, 18, 18))
                << row.title;
        }

        if (row.options != nullptr && open)
        {
            EXPECT_EQ (row.options->getBounds(), juce::Rectangle<int> (slotX (row.optionsOffset), 2, 18, 18))
                << row.title;
        }

        // Folded, only the on/off button stays.
        for (auto* button : {row.minMax, row.options})
        {
            if (button != nullptr)
            {
                EXPECT_EQ (button->isVisible(), open) << row.title;
            }
        }

        if (row.onOff != nullptr)
        {
            EXPECT_TRUE (row.onOff->isVisible()) << row.title;
        }
    }
}

TEST (EditorFrames, aFreshEditorShowsGradientPanelsAndFoldedStripsWithDownwardTriangles)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    // One picture of the whole editor serves all the checks, so each pixel position is counted
    // from the bounds of its frame.
    const auto picture = tovi::test::takeSnapshot (editor, "fresh");

    const auto top = skinColourOf (VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Gradient_1);
    const auto bottom = skinColourOf (VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Gradient_2);
    const auto text = skinColourOf (VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Text);

    // Open: "Basic", "Mix", "Equalizer", "Damping", "Routing", "Image", the browser; folded
    // strips: "Modulation" and "Dynamics".
    const std::pair<const char*, bool> expectedOpen[] = {
        {"Basic", true},        {"Mix", true},         {"Equalizer", true},
        {"File Browser", true}, {"Modulation", false}, {"Damping", true},
        {"Dynamics", false},    {"Routing", true},     {"Image", true}};

    // The entries follow the order of getPanelFrames, as the loop pairs them by index. The name is
    // used only in the failure message.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (editor.getPanelFrames()[i]->isOpen(), expectedOpen[i].second) << expectedOpen[i].first;

    for (auto* strip : {&editor.getModulationFrame(), &editor.getDynamicsFrame()})
    {
        // The gradient is sampled 30 above the bottom, clear of an on/off button, which starts 21
        // above the bottom in a folded strip.
        const auto b = strip->getBounds();
        EXPECT_EQ (b.getWidth(), 30) << strip->title;

        // The background between the two gradient colours, below the title.
        EXPECT_TRUE (liesBetween (picture.getPixelAt (b.getX() + 3, b.getBottom() - 30), top, bottom))
            << strip->title;

        // The downward triangle at the top centre: its base at y 5 from x 11 to 19, its tip at
        // (15, 13).
        EXPECT_EQ (picture.getPixelAt (b.getX() + 15, b.getY() + 7), text) << strip->title;
        // This point lies three below the tip, and the next one three to the left of the base.
        // Together they show that the triangle ends where it should.
        EXPECT_NE (picture.getPixelAt (b.getX() + 15, b.getY() + 16), text) << strip->title;
        EXPECT_NE (picture.getPixelAt (b.getX() + 8, b.getY() + 7), text) << strip->title;
    }

    // An open framed panel: the right-pointing triangle (5, 6), (13, 10), (5, 14) in its header.
    const auto mix = editor.getMixFrame().getBounds();
    // The point (7, 10) is just inside the left edge of the triangle, at the height of its tip.
    EXPECT_EQ (picture.getPixelAt (mix.getX() + 7, mix.getY() + 10), text);
    EXPECT_TRUE (liesBetween (picture.getPixelAt (mix.getX() + 3, mix.getY() + 100), top, bottom));
}

TEST (EditorFrames, clicksFoldFramesOutsideTheirContentAndOverlayFramesOnlyInTheirCorner)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    // The clicks go through a real window, so they reach whatever component lies at that point,
    // content or frame.
    DesktopHost host (*harness.wrapper);
    auto& state = harness.state();

    // A framed panel: a click on its content does nothing, one on its header folds it.
    auto mix = editor.getMixFrame().getBounds().toFloat();
    // The content's click comes first, while the frame is open, to show that it leaves the fold
    // alone.
    host.click ({mix.getCentreX(), mix.getCentreY()});
    tovi::test::drainPendingMessages();
    EXPECT_TRUE (editor.getMixFrame().isOpen());
    // 10 below the top is the middle of the header, which is 20 high.
    host.click ({mix.getCentreX(), mix.getY() + 10.0f});
    tovi::test::drainPendingMessages();
    // The default passed here is the opposite of the expected value, so a missing key fails the
    // check. The same holds for the other keys read in this test.
    EXPECT_FALSE (state.getBoolProperty ("ShowMixPanel", true));
    EXPECT_EQ (editor.getMixFrame().getWidth(), 30);

    // Folded, anywhere on the strip opens it.
    mix = editor.getMixFrame().getBounds().toFloat();
    // The bounds are read again after each fold, because the old centre may lie outside the narrow
    // strip.
    host.click ({mix.getCentreX(), mix.getCentreY()});
    tovi::test::drainPendingMessages();
    EXPECT_TRUE (state.getBoolProperty ("ShowMixPanel", false));

    // An overlay frame: its header right of the 25 x 25 corner belongs to the content.
    auto eq = editor.getEqualizerFrame().getBounds().toFloat();
    host.click ({eq.getX() + 40.0f, eq.getY() + 10.0f});
    tovi::test::drainPendingMessages();
    EXPECT_TRUE (editor.getEqualizerFrame().isOpen());
    // The last whole point inside the corner. It lies below the header's 20 and still folds the
    // frame, so the corner counts and not the header.
    host.click ({eq.getX() + 24.0f, eq.getY() + 24.0f});
    tovi::test::drainPendingMessages();
    EXPECT_FALSE (state.getBoolProperty ("ShowEqPanel", true));

    eq = editor.getEqualizerFrame().getBounds().toFloat();
    EXPECT_EQ (eq.getWidth(), 30.0f);
    host.click ({eq.getCentreX(), eq.getCentreY()});
    tovi::test::drainPendingMessages();
    EXPECT_TRUE (state.getBoolProperty ("ShowEqPanel", false));
}

TEST (EditorFrames, anOffPanelIsHalfTransparentOrDimmedByItsOverlay)
{
    EditorHarness harness;
    auto& editor = harness.editor();

    auto& damping = editor.getDampingFrame();
    // The listeners run during this call, but messages are drained as well before the alpha is
    // read.
    damping.getOnOffButton()->setToggleState (false, juce::sendNotificationSync);
    tovi::test::drainPendingMessages();
    // JUCE keeps a component's alpha in steps of 1/255, so a half is read back as about 0.498 or
    // 0.502. Full opacity is exact and is compared directly.
    EXPECT_NEAR (damping.getContent()->getAlpha(), 0.5f, 0.005f);
    damping.getOnOffButton()->setToggleState (true, juce::sendNotificationSync);
    tovi::test::drainPendingMessages();
    EXPECT_EQ (damping.getContent()->getAlpha(), 1.0f);

    // The overlay frame's content shows through where the overlay draws nothing while on; off, the
    // background lies over it at half opacity. (The overlay alone: the content below is opaque.)
    auto& eq = editor.getEqualizerFrame();
    auto& overlay = *eq.getOverlay();
    const auto centre = overlay.getLocalBounds().getCentre();
    // No notification is sent, so only the overlay's own drawing is tested and the panel's
    // reaction to the switch stays out of it. The repaint is therefore asked for by hand.
    eq.getOnOffButton()->setToggleState (true, juce::dontSendNotification);
    overlay.repaint();
    EXPECT_EQ (tovi::test::takeSnapshot (overlay, "equalizer-on").getPixelAt (centre.x, centre.y).getAlpha(),
               0);
    eq.getOnOffButton()->setToggleState (false, juce::dontSendNotification);
    overlay.repaint();
    // Half of 255 is 127.5, so a difference of 2 leaves room for rounding.
    EXPECT_NEAR (
        tovi::test::takeSnapshot (overlay, "equalizer-off").getPixelAt (centre.x, centre.y).getAlpha(), 128,
        2);
}

TEST (EditorFrames, bindingWritesNothingAndShowsMissingOrWrongTypedKeysAsTheirDefaults)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    auto& state = harness.state();

    // No effect on, so that none opens its frame.
    setParameter (*harness.processor, "EQBYPASS", 1.0f);
    setParameter (*harness.processor, "DYNBYPASS", 1.0f);
    harness.processor->getMainData().getParameters().setBoolProperty ("DampingOn", false);
    // Target 1 counts as no modulation. The test of the active effects below uses 2 and 4 as
    // targets that open the frame.
    harness.processor->getMainData().getParameters().setIntProperty ("ModulationTarget", 1);

    // The helpers return functions instead of values, because the table is built before the layout
    // is bound again and has to be read afterwards. The captured references point to the editor's
    // own frames and bars, so they stay good after the helper has returned.
    const auto openOf = [] (VantLib::FoldableComponentAbstract& frame)
    { return [&frame] { return juce::var (frame.isOpen()); }; };
    const auto toggleOf = [] (auto& frame)
    { return [&frame] { return juce::var (frame.getMinMaxButton()->getToggleState()); }; };
    const auto barOf = [] (VantLib::DragBar& bar) { return [&bar] { return bar.value.getValue(); }; };

    const struct
    {
        // "shown" is what the editor must show after binding, and "show" reads it at that time.
        // For a removed key that is the built-in default.
        const char* key;
        juce::var shown;
        std::function<juce::var()> show;
    } keys[] = {
        {"SidePanelSize", 150, barOf (editor.getSidePanelBar())},
        {"IrBrowserSize", 265, barOf (editor.getBrowserBar())},
        {"ShowEqPanel", true, openOf (editor.getEqualizerFrame())},
        {"ShowBasicParametersPanel", true, openOf (editor.getBasicFrame())},
        {"ShowMixPanel", true, openOf (editor.getMixFrame())},
        {"ShowFileBrowserPanel", true, openOf (editor.getBrowserFrame())},
        {"BrowserMaximized", false, toggleOf (editor.getBrowserFrame())},
        {"ShowModulationPanel", false, openOf (editor.getModulationFrame())},
        {"ModulationMaximized", false, toggleOf (editor.getModulationFrame())},
        {"ShowDampingPanel", false, openOf (editor.getDampingFrame())},
        {"ShowDynamicsPanel", false, openOf (editor.getDynamicsFrame())},
        {"ShowRoutingPanel", false, openOf (editor.getRoutingFrame())},
        {"ShowImagePanel", true, openOf (editor.getImageFrame())},
        {"EQMaximized", false, toggleOf (editor.getEqualizerFrame())},
    };

    // Taking out each key in the table first makes the binding fall back on its defaults.
    for (const auto& k : keys)
        state.tree.removeProperty (k.key, nullptr);

    // The one valid value that is put back: its row expects false because of this line, which
    // shows that a stored key is still followed.
    state.tree.setProperty ("ShowRoutingPanel", false, nullptr);
    state.tree.setProperty ("IrBrowserSize", "wide", nullptr); // the wrong type reads as the default
    state.tree.setProperty ("ShowMixPanel", "yes", nullptr);
    // A deep copy is needed. A plain copy of a ValueTree shares its data with the original and
    // would change along with it, so the comparison below could not fail.
    const auto stored = state.tree.createCopy();
    // The count also catches a write that leaves the tree equal to the copy.
    const auto changes = state.changeCount.load();

    editor.bindPanelLayout();
    // Drained before the comparison, so that a write sent on by a message would be noticed too.
    tovi::test::drainPendingMessages();

    EXPECT_TRUE (state.tree.isEquivalentTo (stored)) << state.tree.toXmlString();
    EXPECT_EQ (state.changeCount.load(), changes);

    for (const auto& k : keys)
        EXPECT_EQ (k.show(), k.shown) << k.key;

    // The bar holds 265 and the frame is 260 wide, so the wrong type in the key has led to the
    // default size on both sides.
    EXPECT_EQ (editor.getBrowserFrame().getWidth(), 260);

    // A user's fold or open is stored, counted.
    editor.getRoutingFrame().openState = true;
    editor.getImageFrame().openState = false;
    EXPECT_EQ (state.tree["ShowRoutingPanel"], juce::var (true));
    EXPECT_EQ (state.tree["ShowImagePanel"], juce::var (false));
    // One count for each of the two changes above.
    EXPECT_EQ (state.changeCount.load(), changes + 2);
}

TEST (EditorFrames, aChangedKeyMovesItsFrame)
{
    EditorHarness harness;
    auto& editor = harness.editor();

    harness.setKey ("ShowModulationPanel", true);
    EXPECT_TRUE (editor.getModulationFrame().isOpen());
    // A frame that is open but still as narrow as the folded strip would fail here.
    EXPECT_GT (editor.getModulationFrame().getWidth(), 30);

    harness.setKey ("ShowBasicParametersPanel", false);
    EXPECT_EQ (editor.getBasicFrame().getWidth(), 30);

    // One key drives the min/max buttons of both the browser and the image frame.
    harness.setKey ("BrowserMaximized", true);
    EXPECT_TRUE (editor.getBrowserFrame().getMinMaxButton()->getToggleState());
    EXPECT_TRUE (editor.getImageFrame().getMinMaxButton()->getToggleState());
}

TEST (EditorFrames, activeEffectsOpenTheirFramesButNeverFoldOne)
{
    struct Case
    {
        // A bypass of 0 means that the effect is on. The last four values say which frames are
        // then expected open.
        float eqBypass, dynBypass;
        bool dampingOn;
        int modulationTarget;
        bool eq, dynamics, damping, modulation;
    };

    const Case cases[] = {
        {0.0f, 1.0f, true, 1, true, false, true, false},
        {1.0f, 0.0f, false, 2, false, true, false, true},
        {1.0f, 1.0f, false, 1, false, false, false, false},
        {0.0f, 0.0f, true, 4, true, true, true, true},
    };

    for (const auto& c : cases)
    {
        // Starts without an editor, so the effects and keys are in place before open() binds the
        // layout.
        EditorHarness harness (false);
        auto& state = harness.state();
        setParameter (*harness.processor, "EQBYPASS", c.eqBypass);
        setParameter (*harness.processor, "DYNBYPASS", c.dynBypass);
        auto& parameters = harness.processor->getMainData().getParameters();
        parameters.setBoolProperty ("DampingOn", c.dampingOn);
        parameters.setIntProperty ("ModulationTarget", c.modulationTarget);
        // With its key stored as folded, the equalizer frame can be open only because of its
        // effect.
        state.setBoolProperty ("ShowEqPanel", false);
        const auto stored = state.tree.createCopy();
        harness.open();
        auto& editor = harness.editor();

        EXPECT_EQ (editor.getEqualizerFrame().isOpen(), c.eq);
        EXPECT_EQ (editor.getDynamicsFrame().isOpen(), c.dynamics);
        EXPECT_EQ (editor.getDampingFrame().isOpen(), c.damping);
        EXPECT_EQ (editor.getModulationFrame().isOpen(), c.modulation);
        // The content has to follow the frame, also when the effect and not the key has opened it.
        EXPECT_EQ (editor.getDampingFrame().getContent()->isVisible(), c.damping);

        // Shown open, not stored: the state keeps what the user chose.
        EXPECT_TRUE (state.tree.isEquivalentTo (stored)) << state.tree.toXmlString();

        // A frame opened for its effect folds at the user's click; its key said folded already.
        editor.getEqualizerFrame().openState = false;
        EXPECT_FALSE (editor.getEqualizerFrame().isOpen());
        EXPECT_TRUE (state.tree.isEquivalentTo (stored));

        // Open frames of effects that are off stay open.
        state.setBoolProperty ("ShowDynamicsPanel", true);
        tovi::test::drainPendingMessages();
        // Runs the opening step again with the dynamics frame open. In the cases with a dynBypass
        // of 1 the effect is off, and the frame must stay open all the same.
        editor.openActivePanels();
        EXPECT_TRUE (state.getBoolProperty ("ShowDynamicsPanel", false));
        EXPECT_TRUE (editor.getDynamicsFrame().isOpen());
    }
}

TEST (EditorFrames, aStoredDefaultLayoutIsShownAsStoredAtTheFirstRun)
{
    StoredLayoutCleanup cleanup;
    {
        // The layout is stored by a processor that is gone before the harness below is built, so
        // the harness starts as a new instance with a stored default.
        EditorHarness storing (false);
        juce::ValueTree layout ("PanelLayout");
        // Damping is on in a fresh instance and would open its frame, so a stored false tells the
        // two rules apart.
        layout.setProperty ("ShowDampingPanel", false, nullptr);
        storing.processor->getProperties().setValueTree ("PanelLayout", layout);
    }

    EditorHarness harness;
    // The default given here is true, so the check passes only if the key really came from the
    // stored layout.
    EXPECT_FALSE (harness.state().getBoolProperty ("ShowDampingPanel", true));
    EXPECT_FALSE (harness.editor().getDampingFrame().isOpen());

    // After the first run the active effects open their frames again (a state was loaded).
    harness.processor->sendSynchronousChangeMessage();
    // The synchronous change message calls its listeners before it returns, so the frame can be
    // read without draining messages.
    EXPECT_TRUE (harness.editor().getDampingFrame().isOpen());
}
