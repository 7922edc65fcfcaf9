#pragma once

#include "gui/widgets/SVGButton.h"

#include <functional>

namespace VantLib
{

/** The options icon button. A shift-click calls onShiftClick (when set) before the listeners;
    this button does not keep the modifier keys of its clicks.
*/
class OptionsButton : public SVGButton
{
public:
    OptionsButton();

    std::function<void()> onShiftClick;

protected:
    using SVGButton::clicked;
    void clicked (const juce::ModifierKeys& modifiers) override;
};

} // namespace VantLib
