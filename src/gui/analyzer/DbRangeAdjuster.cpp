/*
 * Shifts the displayed level range step by step on a timer, either for a held range button or to
 * follow the spectrum's peak. Both sources add to pendingSteps, and each tick carries out at most
 * one step through stepUp or stepDown. A hold-off time keeps the adjuster active briefly after an
 * automatic request, and listeners are told when activity starts or ends.
 */
#include "gui/analyzer/DbRangeAdjuster.h"

namespace VantLib
{
namespace
{
const juce::Identifier autoAdjustKey{"AutoAdjustMinMaxDbID"};

constexpr int holdOffAfterRequestMs = 500;
constexpr double lowLevelWaitMs = 2001.0;
constexpr float silentInputDb = -80.0f;
constexpr float noLevelDb = -10000.0f;
} // namespace

DbRangeAdjuster::DbRangeAdjuster (SpectrumAnalyzerConfiguration& config,
                                  SpectrumAnalyzerThread& analyzerThread,
                                  const SpectrumPainter& spectrumPainter, MillisecondClock millisecondClock)
    : configuration (config)
    , thread (analyzerThread)
    , painter (spectrumPainter)
    , clock (std::move (millisecondClock))
{
}

void DbRangeAdjuster::timerCallback()
{
    const bool wasActive = isActive();
    const double now = clock();
    // Limits what one tick can count: a pause of 3000 ms adds only 500, so it cannot use up the
    // low-level wait at once, and a clock that runs backwards adds 0.
    const int elapsedMs = (int) juce::jlimit (0.0, 500.0, now - lastTickMs);
    lastTickMs = now;

    bool changed = false;

    if (manualStep != 0)
        pendingSteps += manualStep;
    else
        changed = followSpectrum (elapsedMs);

    changedThisTick = changed;

    if (holdOffMs > 0)
        holdOffMs = juce::jmax (holdOffMs - elapsedMs, 0);

    // Comes after the countdown so that a new request gets the full hold-off.
    if (changed)
        holdOffMs = holdOffAfterRequestMs;

    const bool wasMovingUp = movedUp;
    bool notifyOnStart = true;

    // A step while a range button is held is the user's; the others the plug-in makes by itself.
    const bool byUser = manualStep != 0;

    if (pendingSteps > 0)
        notifyOnStart = stepUp (byUser) || wasMovingUp;
    else if (pendingSteps < 0)
        stepDown (byUser);
    else
        movedUp = movedDown = notifyOnStart = false;

    if (onActivityChanged == nullptr)
        return;

    // A tick that moves the range reports only a start; otherwise a change between the earlier
    // activity and the hold-off is reported.
    if (notifyOnStart ? ! wasActive : wasActive != (holdOffMs > 0))
        onActivityChanged();
}

bool DbRangeAdjuster::followSpectrum (int elapsedMs)
{
    if (! (thread.isThreadRunning() && configuration.readBool (autoAdjustKey, true) && thread.isInputSeen()))
        return false;

    const auto newest = painter.getHeader();

    if (! (newest.inputPeakDb > silentInputDb && ! newest.warmingUp && newest.maxLevelDb > noLevelDb))
        return false;

    const float minDb = configuration.getDisplayMinDb();
    const float maxDb = configuration.getDisplayMaxDb();
    bool changed = false;

    if (newest.maxLevelDb > maxDb)
    {
        ++pendingSteps;
        changed = true;
    }

    // The peak must stay below the middle of the range. For -90 to 0 the middle is -45, so a peak
    // at -50 starts the wait; afterwards every tick requests a step down, until the middle reaches
    // -50 and the wait is cleared.
    if (minDb + juce::jmax (maxDb - minDb, 0.0f) * 0.5f > newest.maxLevelDb)
    {
        lowLevelMs += elapsedMs;

        if (lowLevelMs >= lowLevelWaitMs)
        {
            --pendingSteps;
            changed = true;
        }
    }
    else
    {
        lowLevelMs = 0.0;
    }

    return changed;
}

bool DbRangeAdjuster::stepUp (bool byUser)
{
    // The request is used up even if the configuration refuses the shift, so refused steps do not
    // pile up.
    --pendingSteps;
    movedDown = false;

    if (! configuration.shiftDisplayRange (1.0f, byUser))
        return false;

    movedUp = true;
    return true;
}

void DbRangeAdjuster::stepDown (bool byUser)
{
    ++pendingSteps;
    movedUp = false;
    movedDown = true;
    configuration.shiftDisplayRange (-1.0f, byUser);
}

} // namespace VantLib
