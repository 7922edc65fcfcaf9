#pragma once

#include "core/DelayTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** Shows at most one of its registered components at a time over an editor: the shown one grows
    out of its source component (typically the button that opened it) into its area while it fades
    in, and shrinks back when it is hidden. A detachable item gets an "x" (hide) and a "+" (move
    into a desktop window of its own) in its top-right corner; closing that window puts the
    component back, hidden.

    The switcher is not a component: the owner places the components; the switcher only moves,
    fades, shows and hides them. Message thread only.
*/
class ComponentSwitcher : private DelayTimer,
                          public juce::ChangeBroadcaster,
                          private juce::Button::Listener,
                          private juce::ChangeListener
{
public:
    static constexpr int moveMilliseconds = 175;
    static constexpr int settleMilliseconds = 185;

    /** The desktop window of a detached component; closing it gives the component back. */
    class ExternalWindow : public juce::DocumentWindow, public juce::ChangeBroadcaster
    {
    public:
        ExternalWindow (ComponentSwitcher& owner, juce::Component& component);
        ~ExternalWindow() override;

        void closeButtonPressed() override;

        /** Takes the component out of the window and hands it back, hidden, to the parent it had
            before (when that is still alive). */
        void giveComponentBack();

    private:
        juce::WeakReference<juce::Component> previousParent;
        ComponentSwitcher& switcher;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalWindow)
    };

    struct Item
    {
        virtual ~Item() = default;

        juce::WeakReference<juce::Component> component;
        juce::WeakReference<juce::Component> sourceComponent;
        juce::Rectangle<int> area;
        bool detachable = false;
        std::unique_ptr<ExternalWindow> externalWindow;
    };

    ComponentSwitcher();
    ~ComponentSwitcher() override;

    /** Registers a component with the place it grows from and its area while shown. Either
        component may be null. */
    void addItem (juce::Component* component, juce::Component* sourceComponent, juce::Rectangle<int> area,
                  bool detachable);

    /** Gives every item of the component a new area (the current component moves there at once);
        a null component gives it to every item whose component is gone. */
    void setItemArea (juce::Component* component, juce::Rectangle<int> area);

    /** Shows the component of an item; passing the current component again, or null, hides it.
        A detached component only has its window brought to the front. */
    void showComponent (juce::Component* component);

    /** Brings visibility, bounds and the corner buttons in line with the current component. */
    void updateComponents();

    juce::Component* getCurrentComponent() const noexcept { return currentComponent.get(); }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::TextButton& getDetachButton() noexcept { return detachButton; }
    const juce::ComponentAnimator& getAnimator() const noexcept { return animator; }

    /** The desktop window the component lives in, or null. */
    ExternalWindow* getExternalWindow (juce::Component* component) const;

private:
    void delayEnded() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void animate (juce::Component& component, juce::Rectangle<int> target, float finalAlpha);
    juce::Rectangle<int> getStartArea (const Item& item) const;
    void detachCurrentComponent();

    juce::WeakReference<juce::Component> currentComponent;
    juce::OwnedArray<Item> items;
    juce::ComponentAnimator animator;
    juce::TextButton closeButton{"x"};
    juce::TextButton detachButton{"+"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentSwitcher)
};

} // namespace VantLib
