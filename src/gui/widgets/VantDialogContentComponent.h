/*
 * Sizes itself around its content. The constructor and later resizes of the content run the same
 * layout pass, which places the content and buttons and derives the dialog's own size from them.
 * Clicks come in through buttonClicked(), which looks up the return value of the button's
 * definition and then takes either or both of two independent exit paths chosen at construction.
 * The content is held through a checked pointer, so layout and destruction both cope with its
 * being gone.
 */
#pragma once

#include "gui/widgets/ButtonDefinition.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** A dialog: a content component under an optional title bar, above a row of up to two buttons.
    A click reports the button's value: it ends the parent's modal state, or posts the value as a
    command message to the command target and hides the dialog (a target that is gone gets
    nothing). As a desktop window it can be dragged by its background.
*/
template <class BaseComponent>
class VantDialogContentComponent : public BaseComponent,
                                   public juce::Button::Listener,
                                   private juce::ComponentListener
{
public:
    static constexpr int titleBarHeight = 20;
    static constexpr int buttonRowHeight = 50;

    VantDialogContentComponent (juce::Component* contentToShow, bool shouldOwnContent,
                                juce::Component* target, const ButtonDefinition& first,
                                const ButtonDefinition& second, bool shouldExitModalStateOnClick,
                                bool shouldPostCommandOnClick, juce::Colour background,
                                const juce::String& titleText)
        : exitsModalStateOnClick (shouldExitModalStateOnClick)
        , postsCommandOnClick (shouldPostCommandOnClick)
        , content (contentToShow)
        , ownsContent (shouldOwnContent)
        , firstDefinition (first)
        , secondDefinition (second)
        , firstButton (first.text)
        , secondButton (second.text)
        , commandTarget (target)
        , backgroundColour (background)
        , title (titleText)
    {
        if (content != nullptr)
        {
            content->setVisible (true);
            this->addAndMakeVisible (content);
        }

        if (firstDefinition.visible)
        {
            firstButton.addListener (this);
            this->addAndMakeVisible (firstButton);
        }

        if (secondDefinition.visible)
        {
            secondButton.addListener (this);
            this->addAndMakeVisible (secondButton);
        }

        // The content needs its final size by now, because the dialog's width and height come from
        // it. Without content the width is 0.
        layOut();

        if (content != nullptr)
            content->addComponentListener (this);
    }

    ~VantDialogContentComponent() override
    {
        // Removing a listener that was never added does nothing, so buttons that are not visible
        // need no check here.
        firstButton.removeListener (this);
        secondButton.removeListener (this);

        // The listener goes before the content does, so that deleting an owned content cannot call
        // back into a dialog that is being destroyed. A content owned elsewhere is only detached
        // and lives on without a parent.
        if (auto* c = content.getComponent())
        {
            c->removeComponentListener (this);
            this->removeChildComponent (c);

            if (ownsContent)
                delete c;
        }
    }

    juce::TextButton& getFirstButton() noexcept { return firstButton; }
    juce::TextButton& getSecondButton() noexcept { return secondButton; }
    juce::Component* getContent() const noexcept { return content.getComponent(); }
    const juce::String& getTitleText() const noexcept { return title; }
    juce::Component* getCommandTarget() const noexcept { return commandTarget.get(); }

    /** The dialog's own scale (the parent's when shown on the desktop). */
    void setScale (float newScale) noexcept { scale = newScale; }
    float getScale() const noexcept { return scale; }

    float getDesktopScaleFactor() const override
    {
        // The two factors multiply: a dialog scale of 1.5 under a global scale of 2.0 gives 3.0.
        return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
    }

    /** Black on bright colours, white on dark ones, always opaque. */
    static juce::Colour getContrastColour (juce::Colour colour)
    {
        return colour.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (backgroundColour);

        const auto contrast = getContrastColour (backgroundColour);
        g.setColour (contrast);
        g.drawRect (this->getLocalBounds(), 1);

        if (title.isEmpty())
            return;

        g.fillRect (0, 0, this->getWidth(), titleBarHeight);
        // The bar is filled with the contrast colour, so the text needs the contrast of that. On a
        // white background the bar is black and its text white.
        g.setColour (getContrastColour (contrast));
        g.setFont (16.0f);
        g.drawText (title, 0, 0, this->getWidth(), titleBarHeight, juce::Justification::centred, true);
    }

    void mouseDown (const juce::MouseEvent&) override { dragStartPosition = this->getPosition(); }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // The offset counts from the mouse-down point, so it is added to the position kept by
        // mouseDown(). Adding it to the current position would count earlier movement again.
        if (this->isOnDesktop())
            this->setTopLeftPosition (dragStartPosition + e.getOffsetFromDragStart());
    }

    void buttonClicked (juce::Button* button) override
    {
        // The button is identified by address, and one that is neither of the two reports 0.
        const auto value = button == &firstButton    ? firstDefinition.returnValue
                           : button == &secondButton ? secondDefinition.returnValue
                                                     : 0;

        // The modal state belongs to the parent, so without a parent this path does nothing.
        if (exitsModalStateOnClick)
            if (auto* parent = this->getParentComponent())
                parent->exitModalState (value);

        if (postsCommandOnClick)
        {
            // The message is posted, not called, so the target handles it after this click has
            // returned.
            if (auto* target = commandTarget.get())
                target->postCommandMessage (value);

            this->setVisible (false);
        }
    }

private:
    void componentMovedOrResized (juce::Component& component, bool, bool wasResized) override
    {
        // layOut() itself moves the content, so plain moves are ignored; reacting to them would
        // start another layout from within the running one.
        if (&component == content.getComponent() && wasResized)
            layOut();
    }

    // Works from top to bottom, adding up the height. With a title, a content of 400 x 200 and two
    // buttons 100 wide, the height is 20 + 200 + 50 = 270, the buttons sit at y = 230, and they
    // span x = 50 to 150 and 250 to 350, with a gap of 100 around the middle.
    void layOut()
    {
        const auto titleSpace = title.isNotEmpty() ? titleBarHeight : 0;
        auto width = 0;
        auto height = titleSpace;

        if (auto* shown = content.getComponent())
        {
            shown->setTopLeftPosition (0, titleSpace);
            width = shown->getWidth();
            height += shown->getHeight();
        }

        const auto w1 = firstDefinition.width;
        const auto w2 = secondDefinition.width;

        // A lone button of either kind sits centred in the row.
        if (firstDefinition.visible || secondDefinition.visible)
            height += buttonRowHeight;

        // Buttons are 30 high, which leaves 10 pixels above and below them in the row of 50.
        const auto buttonY = height - 40;

        if (firstDefinition.visible && secondDefinition.visible)
        {
            firstButton.setBounds (width / 2 - (w1 + w2 + 100) / 2, buttonY, w1, 30);
            secondButton.setBounds (width / 2 + 50, buttonY, w2, 30);
        }
        else if (firstDefinition.visible)
        {
            firstButton.setBounds (width / 2 - w1 / 2, buttonY, w1, 30);
        }
        else if (secondDefinition.visible)
        {
            secondButton.setBounds (width / 2 - w2 / 2, buttonY, w2, 30);
        }

        this->setSize (width, height);
    }

    const bool exitsModalStateOnClick;
    const bool postsCommandOnClick;
    float scale = 1.0f;
    // Checked, so a content owned elsewhere may go first.
    const juce::Component::SafePointer<juce::Component> content;
    const bool ownsContent;
    const ButtonDefinition firstDefinition;
    const ButtonDefinition secondDefinition;
    juce::TextButton firstButton;
    juce::TextButton secondButton;
    // Weak, because the target may be deleted while the dialog is still open.
    juce::WeakReference<juce::Component> commandTarget;
    const juce::Colour backgroundColour;
    const juce::String title;
    juce::Point<int> dragStartPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantDialogContentComponent)
};

} // namespace VantLib
