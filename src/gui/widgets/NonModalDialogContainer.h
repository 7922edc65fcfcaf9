#pragma once

#include "gui/widgets/VantDialogContentComponent.h"

#include <cmath>

namespace VantLib
{

/** Keeps one non-modal dialog: each showDialog replaces the previous dialog (deleted without
    reporting anything). On the desktop the dialog is centred on its parent, kept inside the user
    area of the display that shows most of the parent, and kept in front while it is shown.
*/
template <class BaseComponent>
class NonModalDialogContainer : private juce::Timer
{
public:
    using Dialog = VantDialogContentComponent<BaseComponent>;

    static constexpr int frontTimerMilliseconds = 100;

    NonModalDialogContainer() = default;
    ~NonModalDialogContainer() override { stopTimer(); }

    void showDialog (juce::Component* content, bool ownsContent, juce::Component* commandTarget,
                     const ButtonDefinition& first, const ButtonDefinition& second, juce::Colour background,
                     const juce::String& title, juce::Component* parent, bool onDesktop)
    {
        dialog.reset();
        dialog = std::make_unique<Dialog> (content, ownsContent, commandTarget, first, second, false, true,
                                           background, title);
        dialog->setAlwaysOnTop (true);
        dialog->setWantsKeyboardFocus (true);
        dialog->setVisible (true);

        if (onDesktop)
            placeOnDesktop (parent);
        else if (parent != nullptr)
            placeInside (*parent);
    }

    /** Deletes the dialog. */
    void close()
    {
        stopTimer();
        dialog.reset();
    }

    Dialog* getDialog() const noexcept { return dialog.get(); }

    /** Where a dialog of the given size (physical pixels) goes: centred on the parent's rectangle,
        then moved into the user area (first off the left and top edges, then off the right and
        bottom ones, so a dialog larger than the area ends flush with its right and bottom). */
    static juce::Rectangle<int> fitIntoUserArea (juce::Rectangle<int> centredOn, juce::Point<int> size,
                                                 juce::Rectangle<int> userArea)
    {
        auto area = juce::Rectangle<int> (size.x, size.y).withCentre (centredOn.getCentre());

        if (area.getX() < userArea.getX())
            area.setX (userArea.getX());

        if (area.getY() < userArea.getY())
            area.setY (userArea.getY());

        if (area.getRight() > userArea.getRight())
            area.setX (userArea.getRight() - area.getWidth());

        if (area.getBottom() > userArea.getBottom())
            area.setY (userArea.getBottom() - area.getHeight());

        return area;
    }

private:
    void placeOnDesktop (juce::Component* parent)
    {
        const auto scale =
            parent != nullptr ? juce::Component::getApproximateScaleFactorForComponent (parent) : 1.0f;
        dialog->setScale (scale);

        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto parentArea = parent != nullptr ? parent->localAreaToGlobal (parent->getLocalBounds())
                                                  : displays.getPrimaryDisplay()->userArea;
        const auto* display = displays.getDisplayForRect (parentArea);
        const auto userArea = display != nullptr ? display->userArea : parentArea;

        const juce::Point<int> size (juce::roundToInt ((float) dialog->getWidth() * scale),
                                     juce::roundToInt ((float) dialog->getHeight() * scale));
        const auto physical = fitIntoUserArea (parentArea, size, userArea).toFloat() / scale;
        const auto left = (int) std::floor (physical.getX());
        const auto top = (int) std::floor (physical.getY());
        const auto right = (int) std::ceil (physical.getRight());
        const auto bottom = (int) std::ceil (physical.getBottom());

        dialog->setBounds (left, top, right - left, bottom - top);
        dialog->addToDesktop (0);
        startTimer (frontTimerMilliseconds);
    }

    void placeInside (juce::Component& parent)
    {
        dialog->setTopLeftPosition (juce::jmax (0, parent.getWidth() / 2 - dialog->getWidth() / 2),
                                    juce::jmax (0, parent.getHeight() / 2 - dialog->getHeight() / 2));

        if (dialog->getParentComponent() != &parent)
            parent.addChildComponent (dialog.get());
    }

    void timerCallback() override
    {
        if (dialog != nullptr && dialog->isOnDesktop() && dialog->isVisible())
            dialog->toFront (true);
        else
            stopTimer();
    }

    std::unique_ptr<Dialog> dialog;

    JUCE_DECLARE_NON_COPYABLE (NonModalDialogContainer)
};

} // namespace VantLib
