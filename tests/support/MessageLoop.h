#pragma once

#include <functional>

namespace tovi::test
{

/** Runs the message loop of the calling (message) thread until the condition holds or the
    time-out has passed; returns whether the condition held. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs);

/** Runs the message loop for the given time. */
void pumpMessagesFor (int milliseconds);

} // namespace tovi::test
