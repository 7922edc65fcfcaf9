#pragma once

#include "analyzer/SpectrumAnalyzerThread.h"
#include "gui/analyzer/MillisecondClock.h"
#include "gui/analyzer/SpectrumPainter.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace VantLib
{

/** Moves the display's dB range ("DisplayMinDb" .. "DisplayMaxDb") in steps of 1 dB, keeping its
    span: up while the spectrum's maximum is above the top, down once it has stayed below the
    middle for two seconds, and one step per tick in the direction of a held range button. Ticks
    every 75 ms on the message thread. Only the button's steps are the user's change of the range.

    Known as SpectrumDisplayComponent::DbRangeAdjuster.
*/
class DbRangeAdjuster : public juce::Timer
{
public:
    static constexpr int tickMs = 75;

    DbRangeAdjuster (SpectrumAnalyzerConfiguration& configuration, SpectrumAnalyzerThread& thread,
                     const SpectrumPainter& painter, MillisecondClock clock);

    /** One tick. */
    void timerCallback() override;

    /** Whether the last step went up, went (or tried to go) down, whether the automatic rule asked
        for a step in the last tick, and how long the adjuster stays active after such a request:
        what the curve view's overlay shows. */
    bool movedUp = false;
    bool movedDown = false;
    bool changedThisTick = false;
    int holdOffMs = 0;

    /** +1 or -1 while a range button is held, else 0. */
    int manualStep = 0;

    /** Called when the adjuster becomes active or idle. */
    std::function<void()> onActivityChanged;

private:
    bool isActive() const noexcept { return movedUp || movedDown || holdOffMs > 0; }
    bool followSpectrum (int elapsedMs);
    bool stepUp (bool byUser);
    void stepDown (bool byUser);

    SpectrumAnalyzerConfiguration& configuration;
    SpectrumAnalyzerThread& thread;
    const SpectrumPainter& painter;
    const MillisecondClock clock;

    int pendingSteps = 0;
    double lowLevelMs = 0.0;
    double lastTickMs = 0.0;
};

} // namespace VantLib
