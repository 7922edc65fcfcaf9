#pragma once

// Popup menus as the desktop shows them: their items' texts, and choosing one as a user does.

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tovi::test::frame
{

/** The popup menu open on the desktop, or null. */
inline juce::Component* findOpenMenu()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i))
            if (auto* handler = window->getAccessibilityHandler())
                if (handler->getRole() == juce::AccessibilityRole::popupMenu)
                    return window;

    return nullptr;
}

/** The handlers of a menu's items, in order. */
inline juce::Array<juce::AccessibilityHandler*> menuItemsOf (juce::Component& menu)
{
    juce::Array<juce::AccessibilityHandler*> items;

    for (auto* child : menu.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler();
            handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
            items.add (handler);

        items.addArray (menuItemsOf (*child));
    }

    return items;
}

/** The texts of the open menu's items; empty without a menu. */
inline juce::StringArray openMenuItems()
{
    juce::StringArray texts;

    if (auto* menu = findOpenMenu())
        for (auto* item : menuItemsOf (*menu))
            texts.add (item->getTitle());

    return texts;
}

/** Chooses an item of the open menu as a user would, and lets its action run. */
inline bool chooseMenuItem (const juce::String& text)
{
    if (auto* menu = findOpenMenu())
        for (auto* item : menuItemsOf (*menu))
            if (item->getTitle() == text)
                return item->getActions().invoke (juce::AccessibilityActionType::press) &&
                       drainPendingMessages();

    return false;
}

} // namespace tovi::test::frame
