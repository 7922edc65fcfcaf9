/*
 * Switches between registered components by animating them, then settling them into a final state.
 * showComponent() picks the new current component, starts the animations and a delay slightly
 * longer than they are; when that ends, delayEnded() finishes the animations and
 * updateComponents() sets visibility, bounds and corner buttons from currentComponent. Detaching
 * clears the current component first and then moves it into an ExternalWindow kept by its item.
 * Closing that window comes back as a change message, which returns the component and drops the
 * window later.
 */
#include "gui/widgets/ComponentSwitcher.h"

#include "gui/widgets/QLayout.h"

namespace VantLib
{
namespace
{
constexpr double startSpeed = 0.2;
constexpr double endSpeed = 0.8;
} // namespace

// The old parent is noted before the component is taken out of it, since giveComponentBack() needs
// it later.
ComponentSwitcher::ExternalWindow::ExternalWindow (ComponentSwitcher& owner, juce::Component& component)
    : juce::DocumentWindow ({}, juce::Colour (0xffe7e7e7), juce::DocumentWindow::closeButton, true)
    , previousParent (component.getParentComponent())
    , switcher (owner)
{
    // Must be read while the component still has its parent; afterwards its position on the screen
    // is lost.
    const auto screenPosition = component.localPointToGlobal (juce::Point<int>());

    if (auto* parent = component.getParentComponent())
        parent->removeChildComponent (&component);

    setUsingNativeTitleBar (true);
    // The window does not own the component but takes its size from it, which is why setBounds()
    // below can pass on the window's own width and height.
    setContentNonOwned (&component, true);
    setResizable (true, true);
    setBounds (screenPosition.x, screenPosition.y, getWidth(), getHeight());
    setVisible (true);
    setAlwaysOnTop (true);
    toFront (true);
    addChangeListener (&switcher);
}

ComponentSwitcher::ExternalWindow::~ExternalWindow()
{
    removeChangeListener (&switcher);
    giveComponentBack();
}

// Does nothing on a second call, because the content is already cleared; so the destructor can
// call it again after a normal close. The window lets go of the component before the parent takes
// it, and if the parent is gone the component stays where it is.
void ComponentSwitcher::ExternalWindow::giveComponentBack()
{
    auto* parent = previousParent.get();
    auto* component = getContentComponent();

    if (parent == nullptr || component == nullptr)
        return;

    clearContentComponent();
    parent->addChildComponent (component);
    component->setVisible (false);
}

void ComponentSwitcher::ExternalWindow::closeButtonPressed()
{
    // The message is delivered asynchronously, so the window is not taken apart inside its own
    // button callback.
    sendChangeMessage();
}

ComponentSwitcher::ComponentSwitcher()
{
    for (auto* button : {&closeButton, &detachButton})
    {
        // The row layout skips them wherever they are placed.
        button->getProperties().set (QLayout::ignoreKey, true);
        button->addListener (this);
    }
}

ComponentSwitcher::~ComponentSwitcher()
{
    // The delay stops first, so that delayEnded() cannot run on a half-destroyed switcher.
    // Removing the items here destroys open windows, and thereby returns their components, while
    // all members still exist.
    stopDelay();
    closeButton.removeListener (this);
    detachButton.removeListener (this);

    for (auto index = items.size(); --index >= 0;)
        items.remove (index);
}

void ComponentSwitcher::addItem (juce::Component* component, juce::Component* sourceComponent,
                                 juce::Rectangle<int> area, bool detachable)
{
    auto* item = items.add (std::make_unique<Item>());
    item->component = component;
    item->sourceComponent = sourceComponent;
    item->area = area;
    item->detachable = detachable;
}

void ComponentSwitcher::setItemArea (juce::Component* component, juce::Rectangle<int> area)
{
    if (component == nullptr)
    {
        // Weak references to deleted components read as null, so they match here along with items
        // registered without a component.
        for (auto* item : items)
            if (item->component == nullptr)
                item->area = area;

        return;
    }

    for (auto* item : items)
        if (item->component == component)
            item->area = area;

    if (component == currentComponent.get())
    {
        component->setBounds (area);
        sendChangeMessage();
    }
}

ComponentSwitcher::ExternalWindow* ComponentSwitcher::getExternalWindow (juce::Component* component) const
{
    // The null test matters: without it a null argument would match an item whose component has
    // been deleted.
    for (auto* item : items)
        if (component != nullptr && item->component == component && item->externalWindow != nullptr)
            return item->externalWindow.get();

    return nullptr;
}

void ComponentSwitcher::animate (juce::Component& component, juce::Rectangle<int> target, float finalAlpha)
{
    // The component itself is moved, not a proxy image of it, so its bounds and alpha really
    // change during the animation.
    animator.animateComponent (&component, target, finalAlpha, moveMilliseconds, false, startSpeed, endSpeed);
}

juce::Rectangle<int> ComponentSwitcher::getStartArea (const Item& item) const
{
    // The source's bounds are used unchanged for the component, so both have to share a parent's
    // coordinates. Without a source the component moves in from the top edge at its own x and
    // size.
    if (auto* source = item.sourceComponent.get())
        return source->getBounds();

    return item.area.withY (0);
}

void ComponentSwitcher::showComponent (juce::Component* component)
{
    // A detached component lives in its window, so neither the current component nor an animation
    // is touched.
    for (auto* item : items)
    {
        if (component != nullptr && item->component == component && item->externalWindow != nullptr &&
            item->detachable)
        {
            item->externalWindow->setVisible (true);
            item->externalWindow->toFront (true);
            return;
        }
    }

    startDelay (settleMilliseconds);

    // Asking for the current component again hides it. If its source is gone there is no
    // animation, and it disappears when the delay ends.
    if (component != nullptr && component == currentComponent.get())
    {
        for (auto* item : items)
            if (item->component == component)
                if (auto* source = item->sourceComponent.get())
                    animate (*component, source->getBounds(), 0.0f);

        currentComponent = nullptr;
    }
    else
    {
        if (auto* current = currentComponent.get())
            for (auto* item : items)
                if (item->component == current)
                    animate (*current, getStartArea (*item), 0.0f);

        // Changes at once, before the animations finish, so getCurrentComponent() already reports
        // the new choice.
        currentComponent = component;

        if (component != nullptr)
        {
            component->toFront (false);

            for (auto* item : items)
            {
                if (item->component != component)
                    continue;

                // Transparent and at the start area before it turns visible, or it would flash at
                // its old place.
                component->setAlpha (0.0f);
                component->setBounds (getStartArea (*item));
                component->setVisible (true);
                animate (*component, item->area, 1.0f);
            }
        }
    }

    sendChangeMessage();
}

void ComponentSwitcher::delayEnded()
{
    // A late animation is jumped to its end, so that it cannot move a component after
    // updateComponents() has placed it.
    if (animator.isAnimating())
        animator.cancelAllAnimations (true);

    updateComponents();
    sendChangeMessage();
}

void ComponentSwitcher::updateComponents()
{
    auto* current = currentComponent.get();
    bool detachableShown = false;

    for (auto* item : items)
    {
        auto* component = item->component.get();

        if (component == nullptr)
            continue;

        if (component == current)
        {
            component->setVisible (true);
            component->setBounds (item->area);

            if (item->detachable)
            {
                detachableShown = true;

                // The two buttons always move together, so looking at one parent is enough.
                if (closeButton.getParentComponent() != current)
                {
                    for (auto* button : {&closeButton, &detachButton})
                    {
                        if (auto* parent = button->getParentComponent())
                            parent->removeChildComponent (button);

                        current->addChildComponent (button);
                    }
                }
            }
        }
        else if (item->externalWindow == nullptr)
        {
            // Components in a window of their own are skipped, otherwise this would blank the
            // window.
            component->setVisible (false);
        }
    }

    if (auto* parent = closeButton.getParentComponent())
    {
        if (detachableShown)
        {
            // In a component 200 wide the close button covers x 180 to 195 and the detach button
            // 165 to 180, side by side.
            closeButton.setBounds (parent->getWidth() - 20, 5, 15, 15);
            detachButton.setBounds (parent->getWidth() - 35, 5, 15, 15);
            closeButton.setVisible (true);
            detachButton.setVisible (true);
        }
        else
        {
            for (auto* button : {&closeButton, &detachButton})
                if (auto* buttonParent = button->getParentComponent())
                    buttonParent->removeChildComponent (button);
        }
    }

    sendChangeMessage();
}

void ComponentSwitcher::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
        showComponent (nullptr);
    else if (button == &detachButton)
        detachCurrentComponent();
}

void ComponentSwitcher::detachCurrentComponent()
{
    auto* component = currentComponent.get();

    if (component == nullptr)
        return;

    // With no current component, updateComponents() pulls the corner buttons out and hides the
    // component before the window takes it; the window makes it visible again.
    currentComponent = nullptr;
    updateComponents();

    for (auto* item : items)
        if (item->component == component && item->externalWindow == nullptr)
            item->externalWindow = std::make_unique<ExternalWindow> (*this, *component);
}

void ComponentSwitcher::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (auto* item : items)
    {
        if (item->externalWindow.get() != source)
            continue;

        item->externalWindow->giveComponentBack();
        item->externalWindow->setVisible (false);

        // The window is the broadcaster calling us: it goes once its message is delivered.
        std::shared_ptr<ExternalWindow> closing (std::move (item->externalWindow));
        // The item's pointer is empty from here on, so the component counts as docked. The empty
        // lambda merely holds the window until it has run; it needs a shared_ptr because the
        // stored callable must be copyable.
        juce::MessageManager::callAsync ([closing] {});
    }
}

} // namespace VantLib
