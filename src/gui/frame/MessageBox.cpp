/*
 * Shows queued messages one at a time over the editor. showMessage adds to the queue, and
 * showNextMessage moves the front entry into current and from there into the text view and
 * buttons. A click runs the message's callback, then either starts a pause that delayEnded
 * finishes or leaves the box idle, which an empty current.text marks. Calling the switcher's
 * showComponent for the box while it is shown hides it, so the code has to know which state it is
 * in.
 */
#include "gui/frame/MessageBox.h"

namespace VantLib
{

MessageBox::MessageBox (ComponentSwitcher& switcherToUse)
    : switcher (switcherToUse)
{
    for (auto* button : {&button1, &button2})
    {
        addChildComponent (button);
        button->addListener (this);
    }

    button1.setButtonText (current.buttonText1);
    // addChildComponent leaves both buttons hidden; the second appears only when a message names
    // it.
    button1.setVisible (true);

    textView.setMultiLine (true, true);
    textView.setReadOnly (true);
    addAndMakeVisible (textView);
}

MessageBox::~MessageBox()
{
    stopDelay();
    clearMessages();

    for (auto* button : {&button1, &button2})
        button->removeListener (this);
}

void MessageBox::showMessage (const Message& message)
{
    {
        const juce::ScopedLock sl (queueLock);
        queue.add (message);

        // The box is away between two messages: the pause's end brings up the next in turn.
        // Showing it now would bring back the message just answered.
        if (isPausing())
            return;

        if (current.text.isEmpty())
            showNextMessage();
    }

    if (! isShownBySwitcher())
    {
        switcher.showComponent (this);
        toFront (false);
    }
}

void MessageBox::showNextMessage()
{
    std::function<void()> shown;

    {
        const juce::ScopedLock sl (queueLock);
        current = queue.isEmpty() ? Message() : queue.removeAndReturn (0);
        // Copied out so that the callback runs after this method's lock is released, and survives
        // a change of current.
        shown = current.onShown;

        textView.setText (current.text, false);
        button1.setButtonText (current.buttonText1);
        button2.setButtonText (current.buttonText2);
        button2.setVisible (current.buttonText2.isNotEmpty());

        // The layout depends on button2's visibility, and a change of text alone does not alter
        // the bounds, so JUCE would not call this itself.
        resized();
        repaint();
    }

    if (shown != nullptr)
        shown();
}

void MessageBox::clearMessages()
{
    const juce::ScopedLock sl (queueLock);
    queue.clear();
}

bool MessageBox::isIdle() const
{
    const juce::ScopedLock sl (queueLock);
    return current.text.isEmpty();
}

int MessageBox::getNumQueuedMessages() const
{
    const juce::ScopedLock sl (queueLock);
    return queue.size();
}

void MessageBox::buttonClicked (juce::Button* button)
{
    // A box already on its way out takes no second answer (a double click), which would run the
    // callback again and bring the box back.
    if (! isShownBySwitcher())
        return;

    std::function<void()> callback;

    {
        const juce::ScopedLock sl (queueLock);
        callback = button == &button1 ? current.onButton1 : current.onButton2;
    }

    if (callback != nullptr)
    {
        // The callback may delete the box, so no member may be touched after it until this pointer
        // has been checked.
        const juce::Component::SafePointer<MessageBox> self (this);
        callback();

        if (self == nullptr)
            return;
    }

    // Counted after the callback, so a message the callback itself queued also gets the pause. The
    // answered message stays in current until the pause ends.
    if (getNumQueuedMessages() > 0)
    {
        switcher.showComponent (this);
        startDelay (pauseMs);
    }
    else
    {
        showNextMessage();
        switcher.showComponent (this);
    }
}

void MessageBox::delayEnded()
{
    stopDelay();
    showNextMessage();

    // Messages cleared during the pause leave the box idle, and hidden.
    if (! isIdle() && ! isShownBySwitcher())
    {
        switcher.showComponent (this);
        toFront (false);
    }
}

juce::Rectangle<int> MessageBox::getAreaWithin (int ownerWidth, int ownerHeight)
{
    const int width = juce::jmax (0, juce::jmin (ownerWidth - 100, maxWidth));
    const int height = juce::jmax (0, juce::jmin (ownerWidth - 100, maxHeight));
    return {ownerWidth / 2 - width / 2, ownerHeight / 2 - height / 2, width, height};
}

void MessageBox::paint (juce::Graphics& g)
{
    const juce::ScopedLock sl (queueLock);
    g.fillAll (juce::Colour (0xe6ffffff));
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
}

void MessageBox::resized()
{
    const int w = getWidth();
    // At 500 by 300 the buttons start at y 225 and the text ends at 215. Two buttons, each 125
    // wide, sit at x 50 and 300.
    const int r = (getHeight() / 4) * 3;
    textView.setBounds (10, 10, juce::jmax (0, w - 20), juce::jmax (0, r - 20));

    if (button2.isVisible())
    {
        button1.setBounds (w / 10, r, w / 4, 50);
        button2.setBounds ((w / 10) * 6, r, w / 4, 50);
    }
    else
    {
        button1.setBounds (w / 3, r, w / 3, 50);
    }
}

} // namespace VantLib
