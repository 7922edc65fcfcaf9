// The preset options the plug-in's processor adds to the preset box: two toggles bound to the
// switches of its preset-independent state, whatever tree a state load leaves there.

#include "editor/ReverbEditorTestSupport.h"
#include "editor/Tovi3AudioProcessorEditorPresetPanel.h"

#include "gui/frame/PresetBox.h"
#include "skins/SkinTestSupport.h"
#include "support/ComponentSnapshot.h"

#include <optional>

using namespace tovi::test;
using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;
using PresetPanel = Tovi3AudioProcessorEditor::PresetPanel;

namespace
{
constexpr const char* keepKey = "KeepDryWetSettings";
constexpr const char* adjustKey = "AdjustImpulseFormatAutomatically";

// Takes ownership of the component the processor makes and passes it on as a PresetPanel. A
// component of another type is deleted with `made` on return and the caller gets null, so each
// test asserts or relies on a non-null result before using the panel.
std::unique_ptr<PresetPanel> makePresetPanel (Tovi3AudioProcessorWithEditor& processor)
{
    std::unique_ptr<juce::Component> made (processor.createOptionalPresetPanel());
    auto* panel = dynamic_cast<PresetPanel*> (made.get());
    EXPECT_NE (panel, nullptr);

    // Released only after the cast succeeded, so exactly one unique_ptr owns the panel when the
    // function returns.
    if (panel != nullptr)
        made.release();

    return std::unique_ptr<PresetPanel> (panel);
}

// Compares the parameter's name, cut to at most 100 characters, with the one asked for. An unknown
// name records a failure and yields parameter 0, which merely keeps the returned reference valid
// in a test that has already failed.
juce::AudioProcessorParameter& presetParameterNamed (juce::AudioProcessor& processor,
                                                     const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == name)
            return *parameter;

    ADD_FAILURE() << "no parameter " << name;
    return *processor.getParameters()[0];
}

/** Replaces the state's tree as a preset or host state load does, without the two keys or with
    them set as given. */
void replaceOptions (VantLib::PresetIndepenentState& state, std::optional<bool> keep,
                     std::optional<bool> adjust)
{
    auto tree = state.getStateCopy();
    // Both keys go first, so an empty optional leaves its key absent instead of at the value of an
    // earlier load.
    tree.removeProperty (keepKey, nullptr);
    tree.removeProperty (adjustKey, nullptr);

    // Tests whether a value was given, not what it is: an optional holding false still stores the
    // key, as false.
    if (keep)
        tree.setProperty (keepKey, *keep, nullptr);

    if (adjust)
        tree.setProperty (adjustKey, *adjust, nullptr);

    state.replaceState (tree);
    // Delivers the messages the replacement posted, so callers can read the toggles straight after
    // this returns.
    EXPECT_TRUE (drainPendingMessages());
}
} // namespace

TEST (PresetOptions, theProcessorMakesThePanelWithTwoTogglesOneAboveTheOther)
{
    EditorHarness harness (false);
    auto panel = makePresetPanel (*harness.processor);
    ASSERT_NE (panel, nullptr);

    EXPECT_EQ (panel->getPreferredHeight(), 50);
    ASSERT_EQ (panel->getNumChildComponents(), 2);
    EXPECT_EQ (panel->getChildComponent (0), &panel->getKeepDryWetToggle());
    EXPECT_EQ (panel->getKeepDryWetToggle().getButtonText(), "Keep Dry/Wet Settings");
    EXPECT_EQ (panel->getAdjustFormatToggle().getButtonText(), "Adjust impulse format automatically");

    // With a margin of 5 on each side, 300 x 50 leaves 290 x 40: a width of 300 - 2 * 5 and a
    // lowest edge at 50 - 5 = 45.
    panel->setSize (300, 50);
    const auto keep = panel->getKeepDryWetToggle().getBounds();
    const auto adjust = panel->getAdjustFormatToggle().getBounds();
    EXPECT_EQ (keep.getX(), 5);
    EXPECT_EQ (keep.getY(), 5);
    EXPECT_EQ (keep.getWidth(), 290);
    EXPECT_EQ (adjust.getX(), 5);
    EXPECT_EQ (adjust.getWidth(), 290);
    EXPECT_GE (adjust.getY(), keep.getBottom());
    EXPECT_LE (adjust.getBottom(), 45);
    EXPECT_NEAR (keep.getHeight(), adjust.getHeight(), 1);

    // Refers to the one store instance shared by the whole process, so the expected colour comes
    // from the same skin data the toggles use.
    juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> store;

    for (auto* toggle : {&panel->getKeepDryWetToggle(), &panel->getAdjustFormatToggle()})
        EXPECT_EQ (toggle->findColour (juce::ToggleButton::textColourId).getARGB(),
                   shownColour (*store, VantLib::SkinColourIds::FlatDesign__Text));
}

TEST (PresetOptions, theStandardFrameShowsThePanelInThePresetBox)
{
    EditorHarness harness;
    juce::Component* found = nullptr;

    // A std::function with a declared type, because the lambda calls itself by name. It walks the
    // whole tree depth first without stopping at a match, so the last panel met would win.
    std::function<void (juce::Component&)> search = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (dynamic_cast<PresetPanel*> (child) != nullptr)
                found = child;

            search (*child);
        }
    };

    search (harness.editor());
    ASSERT_NE (found, nullptr);

    // The box sits at the bottom of the preset list, as tall as the panel prefers.
    auto* box = found->findParentComponentOfClass<VantLib::PresetBox>();
    ASSERT_NE (box, nullptr);
    // At 500 high the panel's preferred 50 puts its top at 500 - 50 = 450.
    box->setSize (300, 500);
    EXPECT_EQ (found->getBounds(), juce::Rectangle<int> (0, 450, 300, 50));
    takeSnapshot (*box, "preset box");
}

TEST (PresetOptions, aStateWithoutTheKeysShowsBothOnUncounted)
{
    EditorHarness harness (false);
    auto& state = harness.state();
    replaceOptions (state, {}, {});
    ASSERT_FALSE (state.tree.hasProperty (keepKey));

    // Read after the replacement and before the panel exists, so the comparison below covers the
    // opening alone and not what the load itself counted.
    const auto count = state.changeCount.load();
    auto panel = makePresetPanel (*harness.processor);

    EXPECT_TRUE (panel->getKeepDryWetToggle().getToggleState());
    EXPECT_TRUE (panel->getAdjustFormatToggle().getToggleState());
    // Shown, not written: opening the panel changes nothing stored.
    EXPECT_FALSE (state.tree.hasProperty (keepKey) || state.tree.hasProperty (adjustKey));
    EXPECT_EQ (state.changeCount.load(), count);

    // A load that lacks them again shows them on again, still uncounted.
    replaceOptions (state, {}, {});
    // Taken after the second load for the same reason: what follows measures bindOptions by
    // itself.
    const auto afterLoad = state.changeCount.load();
    panel->bindOptions();
    EXPECT_EQ (state.changeCount.load(), afterLoad);
    EXPECT_TRUE (panel->getKeepDryWetToggle().getToggleState());
}

TEST (PresetOptions, afterALoadTheTogglesFollowAndClicksWriteTheCurrentTree)
{
    EditorHarness harness (false);
    auto& state = harness.state();
    auto panel = makePresetPanel (*harness.processor);
    // The clicks below aim at the toggles' centres, so the panel must be laid out before it is
    // hosted.
    panel->setSize (300, 50);
    DesktopHost host (*panel);

    const struct
    {
        // The clicks of the first round turn {false, true} into {true, false}, the very values the
        // second load brings in. A toggle still tied to the earlier tree would look right there,
        // but its click would leave the new tree unchanged.
        bool keep, adjust;
    } loads[] = {{false, true}, {true, false}, {false, false}};

    for (const auto& load : loads)
    {
        SCOPED_TRACE (juce::String ((int) load.keep) + juce::String ((int) load.adjust));
        // No bindOptions call follows: the toggles have to pick up the replaced tree by
        // themselves.
        replaceOptions (state, load.keep, load.adjust);
        EXPECT_EQ (panel->getKeepDryWetToggle().getToggleState(), load.keep);
        EXPECT_EQ (panel->getAdjustFormatToggle().getToggleState(), load.adjust);

        for (auto* toggle : {&panel->getKeepDryWetToggle(), &panel->getAdjustFormatToggle()})
            host.click (toggle->getBounds().getCentre().toFloat());

        // The fallback is the loaded value, the opposite of what is expected, so a key missing
        // from the tree fails the check instead of passing by default.
        EXPECT_EQ (state.getBoolProperty (keepKey, load.keep), ! load.keep);
        EXPECT_EQ (state.getBoolProperty (adjustKey, load.adjust), ! load.adjust);
    }
}

TEST (PresetOptions, withKeepDryWetClickedOffAPresetLoadTakesThePresetsDryGain)
{
    EditorHarness harness (false);
    auto& processor = *harness.processor;
    auto& dryGain = presetParameterNamed (processor, "Dry Gain");

    dryGain.setValueNotifyingHost (0.25f);
    // Read back instead of assuming 0.25, so the final comparison uses the value the parameter
    // really holds.
    const auto presetValue = dryGain.getValue();
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto preset = makeTemporaryFolder ("options").getChildFile ("Dry.Tovi3Preset");
    ASSERT_TRUE (preset.replaceWithData (chunk.getData(), chunk.getSize()));

    auto panel = makePresetPanel (processor);
    panel->setSize (300, 50);
    DesktopHost host (*panel);

    struct Case
    {
        const char* name;
        bool clickOff;
        bool takesPreset;
    };

    // Both cases run on the same processor and panel, and nothing switches the toggle on again, so
    // the clicked-off case has to come last.
    for (const auto& c : {Case{"kept", false, false}, Case{"clicked off", true, true}})
    {
        SCOPED_TRACE (c.name);

        if (c.clickOff)
            host.click (panel->getKeepDryWetToggle().getBounds().getCentre().toFloat());

        // The fallback of true stands for a key never written, which counts as on; the untouched
        // case passes whether or not the key is stored.
        EXPECT_EQ (harness.state().getBoolProperty (keepKey, true), ! c.clickOff);
        // Moves the gain away from the saved value, so the two outcomes differ: about 0.75 when
        // the setting is kept, about 0.25 when the preset's is taken.
        dryGain.setValueNotifyingHost (0.75f);
        const auto current = dryGain.getValue();
        ASSERT_TRUE (processor.loadStateFile (preset, true));
        drainPendingMessages();
        EXPECT_FLOAT_EQ (dryGain.getValue(), c.takesPreset ? presetValue : current);
    }

    preset.getParentDirectory().deleteRecursively();
}
