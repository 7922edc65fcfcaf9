#pragma once

// What the tests of the editor's panels share: the panels of an open editor, positions of their
// controls in the host window, and a host's way of running the processor.

#include "editor/EQPanel.h"
#include "editor/MainParameterPanel.h"
#include "editor/MixPanel.h"
#include "editor/ReverbEditorTestSupport.h"
#include "gui/diagrams/DiagramTestSupport.h"

namespace tovi::test::reverbeditor
{

template <class Panel>
Panel& panelOf (VantLib::FoldableComponent<VantLib::FoldableComponentContent>& frame)
{
    auto* panel = dynamic_cast<Panel*> (frame.getContent());
    EXPECT_NE (panel, nullptr);
    return *panel;
}

inline MainParameterPanel& mainPanelOf (EditorHarness& harness)
{
    return panelOf<MainParameterPanel> (harness.editor().getBasicFrame());
}

inline MixPanel& mixPanelOf (EditorHarness& harness)
{
    return panelOf<MixPanel> (harness.editor().getMixFrame());
}

inline EQPanel& eqPanelOf (EditorHarness& harness)
{
    return panelOf<EQPanel> (harness.editor().getEqualizerFrame());
}

/** The centre of a component in the coordinates of the host's window (the wrapper). */
inline juce::Point<float> centreInWindow (EditorHarness& harness, juce::Component& component)
{
    return harness.wrapper->getLocalArea (&component, component.getLocalBounds()).toFloat().getCentre();
}

inline juce::AudioProcessorParameterWithID& parameterOf (juce::AudioProcessor& processor,
                                                         const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            withId != nullptr && withId->paramID == id)
            return *withId;

    ADD_FAILURE() << "no parameter " << id;
    return *dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[0]);
}

/** A click on a control that opens a menu: menus open only while the window is in front. */
inline void clickForMenu (widgets::DesktopHost& host, EditorHarness& harness, juce::Component& control)
{
    diagrams::clickForMenu (host, *harness.wrapper, centreInWindow (harness, control), {},
                            juce::ModifierKeys::leftButtonModifier);
    drainPendingMessages();
}

/** The window of the open popup menu, or null. */
inline juce::Component* openMenuWindow()
{
    return juce::Component::getCurrentlyModalComponent();
}

/** Prepares the processor as a host does before it plays. */
inline void prepareAsHost (juce::AudioProcessor& processor, double rate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

/** One block through the processor as a host's audio callback runs it. */
inline void runHostBlock (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block)
{
    const juce::ScopedLock sl (processor.getCallbackLock());
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
}

} // namespace tovi::test::reverbeditor
