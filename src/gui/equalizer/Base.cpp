/*
 * Keeps which band is selected and announces changes through selectionBroadcaster. Hovering either
 * selects directly or stores a pending band that selectPendingBand takes over when the delay timer
 * fires, while selectBand cuts any wait short. A typed value arrives as a command message and is
 * written as a held parameter edit.
 */
#include "gui/equalizer/Base.h"

#include "gui/equalizer/BandParameterEdits.h"

namespace VantLib::Equalizer::GUI
{

Base::Base (Core& coreToEdit)
    : lastPointerActivity (juce::Time::currentTimeMillis())
    , core (coreToEdit)
{
    selectionDelayTimer.callback = [this] { selectPendingBand(); };
}

Base::~Base()
{
    selectionDelayTimer.stopTimer();
    panelHoldTimer.stopTimer();
}

void Base::setHoveredBand (int band)
{
    // Coming back to the selected band cancels the wait, but pendingBand keeps its value.
    if (band == selectedBand)
    {
        selectionDelayTimer.stopTimer();
        return;
    }

    if (! delayedSelection)
    {
        selectedBand = band;
        selectionBroadcaster.sendChangeMessage();
        selectionDelayTimer.stopTimer();
        return;
    }

    if (band != pendingBand)
    {
        if (selectedBand == -1)
        {
            selectedBand = band;
            selectionDelayTimer.stopTimer();
            selectionBroadcaster.sendChangeMessage();
        }
        else
        {
            pendingBand = band;
            selectionDelayTimer.startTimer (selectionDelayMs);
        }
    }
    else if (! selectionDelayTimer.isTimerRunning())
    {
        // The pending band is hovered again after its timer was stopped, so the wait starts
        // afresh. While the timer runs, further moves over the same band do not prolong it.
        selectionDelayTimer.startTimer (selectionDelayMs);
    }
}

void Base::selectBand (int band)
{
    if (band != selectedBand)
    {
        selectedBand = band;
        selectionBroadcaster.sendChangeMessage();
    }

    selectionDelayTimer.stopTimer();
}

void Base::selectPendingBand()
{
    if (pendingBand != selectedBand)
    {
        selectedBand = pendingBand;
        selectionBroadcaster.sendChangeMessage();
    }
}

void Base::setDelayedSelection (bool shouldDelay)
{
    if (shouldDelay != delayedSelection)
    {
        delayedSelection = shouldDelay;
        selectionBroadcaster.sendChangeMessage();
    }
}

void Base::setReadout (float frequency, float gain) noexcept
{
    readoutFrequency = frequency;
    readoutGain = gain;
}

bool Base::hasReadout (float frequency, float gain) const noexcept
{
    return readoutFrequency == frequency && readoutGain == gain;
}

void Base::handleCommandMessage (int commandId)
{
    if (commandId != valueEntryCommand)
        return;

    const int parameterIndex =
        valueEntryBox.getProperties().getWithDefault (NonModalInputBox::parameterNumberProperty, -1);

    if (parameterIndex <= 0)
        return;

    const auto text = valueEntryBox.getEditor().getText();
    // Reads the number at the start and ignores what follows: "1.5k" gives 1.5 here and 1500 after
    // the factor. Text without a number gives 0.
    auto value = text.getDoubleValue();

    // Only the lower-case letter means kilo: "2K" stays 2.
    if (text.containsChar ('k'))
        value *= 1000.0;

    BandParameterEdits::writeHeld (core, parameterIndex, core.toControlValue (parameterIndex, (float) value));
}

} // namespace VantLib::Equalizer::GUI
