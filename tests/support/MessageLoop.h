#pragma once

#include <functional>

namespace tovi::test
{

/** Runs the message loop of the calling (message) thread until the condition holds or the
    time-out has passed; returns whether the condition held. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs);

/** Runs the message loop for the given time. */
void pumpMessagesFor (int milliseconds);

/** Delivers every message posted before the call: posts one more and runs the message loop
    until it arrives (the queue is first in, first out). Returns whether it arrived. */
bool drainPendingMessages();

/** Runs the message loop until the given interval (and a little more) has passed, by a timer
    started now. Every timer already running that is due no later has ticked by then, since JUCE
    calls its timers in the order they fall due. Returns whether the tick came. */
bool pumpMessagesPastTimerInterval (int intervalMs);

} // namespace tovi::test
