#pragma once

#include "core/DelayTimer.h"
#include "framework/VantAudioProcessor.h"
#include "gui/frame/AboutBox.h"
#include "gui/frame/AdHocMessageBox.h"
#include "gui/frame/MessageBox.h"
#include "gui/frame/MessageRelay.h"
#include "gui/frame/SharedDefaultLookAndFeel.h"
#include "gui/widgets/ComponentSwitcher.h"

#include <functional>
#include <memory>

namespace VantLib
{

class PresetTreeContainer;
class StandardTopComponent;

/** The frame every editor of the library owns: the top bar, the preset overlay (preset box and
    description), the about box, the message box and the notice strip, all children of the editor
    (the frame itself is no component). The switcher shows one overlay at a time.

    A second after it is made, the frame checks once whether the folder the plug-in keeps its
    settings under can be written, and otherwise whether the editor had to switch OpenGL off, and
    tells the user; from then on the processor's error and notice lists reach the message box and
    the notice strip (lines that came earlier wait in the lists until then). Message thread only.
*/
class StandardBasicGuiElements : private DelayTimer
{
public:
    static constexpr int startUpDelayMs = 1000;

    /** Neither processor nor owner may be null; the logo must outlive the frame. logoHeight,
        elementFlags and showStatus go to the top bar (StandardTopComponent::ElementFlags; with
        startsHidden the bar starts hidden); the preset files' extension (no dot) goes to the
        shared look's file lists. The last value is kept and means nothing. */
    StandardBasicGuiElements (VantAudioProcessor* processorToUse, juce::Component* ownerToUse,
                              juce::Drawable& logoToUse, float logoHeight, int elementFlags,
                              const juce::String& presetFileExtension, bool showStatus, int reservedValue);
    ~StandardBasicGuiElements() override;

    /** Places the overlays over the owner; the owner calls it whenever its size changes. */
    void layoutOverlays();

    /** Queues a message for the message box and brings the box up. */
    void showMessage (const MessageBox::Message& message);

    /** The start-up check, a second after construction: the write-access notice, or else the
        OpenGL notice; the relay then connects. */
    void delayEnded() override;

    bool isStartUpCheckPending() const { return isDelayRunning(); }

    static juce::String getWriteAccessNotice (const juce::File& folder);
    static constexpr const char* openGLNotice =
        "There was a problem with the OpenGL initialization, so OpenGL was disabled.";

    /** The folder whose write access the start-up check looks at. */
    static juce::File getSettingsParentFolder();

    int topBarMargin = 3;
    int topBarHeight = 40;
    ComponentSwitcher switcher;

    /** Set by the editor: where it answers true, a click on the preset overlay's free space
        reaches the editor. */
    std::function<bool (int x, int y)> clickThroughTest;

private:
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> sharedLookAndFeel;
    VantAudioProcessor* const processor;
    juce::Component* const owner;
    juce::Drawable& logo;
    const int reserved;

public:
    std::unique_ptr<PresetTreeContainer> presetContainer;
    std::unique_ptr<StandardTopComponent> topBar;
    std::unique_ptr<AboutBox> aboutBox;
    std::unique_ptr<MessageBox> messageBox;
    std::unique_ptr<AdHocMessageBox> adHocMessageBox;

private:
    void checkStartUp();
    void showOpenGLNotice();

    std::unique_ptr<MessageRelay> relay;
    juce::Component::SafePointer<juce::Component> ownerReference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandardBasicGuiElements)
};

} // namespace VantLib
