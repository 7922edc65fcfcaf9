#include "impulse_edits/Envelope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using VantLib::Envelope;

namespace
{
Envelope line (double startY, double endY)
{
    Envelope envelope;
    envelope.addPoint (true, false, 0.0, startY);
    envelope.addPoint (false, true, 1.0, endY);
    return envelope;
}
} // namespace

TEST (EnvelopeThreading, twoThreadsCopyingAndComparingAPairInOppositeOrdersNeverDeadlock)
{
    Envelope a = line (1.0, 0.0);
    Envelope b = line (0.5, 0.5);
    b.addPoint (false, false, 0.3, 0.8);

    std::atomic<bool> stop{false};
    std::atomic<int> finished{0};
    std::atomic<long> rounds{0};

    // One thread works on (a, b), the other on (b, a): receiver first would lock a then b in
    // one and b then a in the other.
    const auto work = [&] (Envelope& receiver, Envelope& source, Envelope fresh)
    {
        while (! stop)
        {
            receiver = source;
            (void) receiver.equals (source);
            receiver = fresh;
            (void) source.equals (receiver);
            ++rounds;
        }

        ++finished;
    };

    std::thread first (work, std::ref (a), std::ref (b), line (1.0, 0.0));
    std::thread second (work, std::ref (b), std::ref (a), line (0.5, 0.5));

    std::this_thread::sleep_for (std::chrono::seconds (1));
    stop = true;

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    while (finished < 2 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    if (finished < 2)
    {
        // Deadlocked threads can never be joined.
        first.detach();
        second.detach();
        FAIL() << "the two threads deadlocked";
    }

    first.join();
    second.join();
    EXPECT_GT (rounds.load(), 0);
}
