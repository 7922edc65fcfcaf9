#include "installer/AlertWindowPresenter.h"

namespace
{
// juce::LookAndFeel_V2::createAlertWindow gives the buttons these return values: a single button
// 0; of two, 1 and 0; of three, 1, 2 and 0. A closed window returns 0 like the last button.
int buttonIndexForResult (int result, int numButtons)
{
    if (numButtons <= 1)
        return 0;

    if (result == 1)
        return 0;

    if (result == 2 && numButtons == 3)
        return 1;

    return numButtons - 1;
}
} // namespace

int AlertWindowPresenter::show (const Box& box)
{
    const auto numButtons = juce::jlimit (1, 3, box.buttons.size());
    std::unique_ptr<juce::AlertWindow> window (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        box.title, box.message, box.buttons[0], box.buttons[1], box.buttons[2], box.icon, numButtons,
        nullptr));

    return buttonIndexForResult (window->runModalLoop(), numButtons);
}
