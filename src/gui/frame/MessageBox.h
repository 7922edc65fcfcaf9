#pragma once

#include "core/DelayTimer.h"
#include "gui/widgets/ComponentSwitcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VantLib
{

/** The editor's own message box: a panel over the editor, never a window of the system's, that
    shows one message at a time with one or two buttons; further messages wait in a queue.

    The frame's switcher shows and hides it. A click on a button runs that button's callback (when
    there is one) and hides the box; with more messages waiting it comes back with the next one
    after a pause of pauseMs. Message thread only.
*/
class MessageBox : public juce::Component, private juce::Button::Listener, private DelayTimer
{
public:
    struct Message
    {
        /** A box whose current message has no text is idle. */
        juce::String text;
        juce::String buttonText1{"Continue"};
        std::function<void()> onButton1;

        /** Without a text the box shows the first button only. */
        juce::String buttonText2;
        std::function<void()> onButton2;

        /** Runs when the message comes on screen. */
        std::function<void()> onShown;
    };

    static constexpr int pauseMs = 1000;
    static constexpr int maxWidth = 500;
    static constexpr int maxHeight = 300;

    /** The switcher must hold the box as an item. */
    explicit MessageBox (ComponentSwitcher& switcherToUse);
    ~MessageBox() override;

    /** Queues a copy of the message and brings the box up; an idle box shows it at once, a box
        in its pause between two messages shows it in turn. */
    void showMessage (const Message& message);

    /** Shows the first queued message, or makes the box idle when none waits. */
    void showNextMessage();

    /** Drops every queued message unshown; their callbacks never run. */
    void clearMessages();

    /** The end of the pause after a click: the next message, with the box shown again. */
    void delayEnded() override;

    bool isIdle() const;
    bool isPausing() const { return isDelayRunning(); }
    int getNumQueuedMessages() const;

    juce::TextEditor& getTextView() noexcept { return textView; }
    juce::TextButton& getButton1() noexcept { return button1; }
    juce::TextButton& getButton2() noexcept { return button2; }

    /** Where the box goes over an owner of the given size: centred, at most maxWidth wide and
        maxHeight high, both limited by the owner's width less 100 pixels. */
    static juce::Rectangle<int> getAreaWithin (int ownerWidth, int ownerHeight);

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    bool isShownBySwitcher() const { return switcher.getCurrentComponent() == this; }

    ComponentSwitcher& switcher;
    juce::TextButton button1, button2;

    /** Guards queue and current (recursive: showMessage holds it while showNextMessage takes it). */
    juce::CriticalSection queueLock;
    juce::Array<Message> queue;
    Message current;

    juce::TextEditor textView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageBox)
};

} // namespace VantLib
