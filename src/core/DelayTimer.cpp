#include "core/DelayTimer.h"

#include <cmath>
#include <mutex>
#include <new>

namespace VantLib
{

/** The pending delays on the high-resolution clock, linked through the delays themselves (a start
    allocates nothing), and the count of starts. Never destroyed: a delay held by a static object
    may stop after the other statics went. */
struct DelayTimer::Order
{
    static Order& get()
    {
        alignas (Order) static unsigned char storage[sizeof (Order)];
        static Order* const order = new (storage) Order();
        return *order;
    }

    std::mutex lock;
    DelayTimer* first = nullptr;
    std::uint64_t lastSequence = 0;
};

DelayTimer::~DelayTimer()
{
    stopDelay();
}

void DelayTimer::startDelay (int milliseconds)
{
    auto& order = Order::get();
    const std::scoped_lock sl (order.lock);

    endMs = clock() + milliseconds;
    sequence = ++order.lastSequence;

    if (! ownClock && ! linked)
        link();

    pending = true;
    startTimer (juce::jmax (1, milliseconds));
}

void DelayTimer::stopDelay()
{
    const std::scoped_lock sl (Order::get().lock);

    if (linked)
        unlink();

    pending = false;
    stopTimer();
}

void DelayTimer::setClock (std::function<double()> newClock)
{
    const std::scoped_lock sl (Order::get().lock);

    if (linked)
        unlink();

    clock = std::move (newClock);
    ownClock = true;
}

void DelayTimer::timerCallback()
{
    {
        const std::scoped_lock sl (Order::get().lock);

        // A stop can come from another thread between JUCE's choice of this timer and the call.
        if (! pending)
            return;

        const auto remainingMs = endMs - clock();

        if (remainingMs > 0.0)
        {
            startTimer (juce::jmax (1, (int) std::ceil (remainingMs)));
            return;
        }

        if (waitsForAnother())
        {
            startTimer (1);
            return;
        }

        if (linked)
            unlink();

        pending = false;
        stopTimer();
    }

    // Nothing of this timer is touched after the call, which may delete or restart it.
    delayEnded();
}

bool DelayTimer::waitsForAnother() const
{
    if (! linked)
        return false;

    for (auto* other = Order::get().first; other != nullptr; other = other->next)
        if (other != this && (other->endMs < endMs || (other->endMs == endMs && other->sequence < sequence)))
            return true;

    return false;
}

void DelayTimer::link()
{
    auto& order = Order::get();
    previous = nullptr;
    next = order.first;

    if (next != nullptr)
        next->previous = this;

    order.first = this;
    linked = true;
}

void DelayTimer::unlink()
{
    auto& order = Order::get();

    if (previous != nullptr)
        previous->next = next;
    else
        order.first = next;

    if (next != nullptr)
        next->previous = previous;

    previous = next = nullptr;
    linked = false;
}

} // namespace VantLib
