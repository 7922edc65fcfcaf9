// How long the host's audio thread waits for the callback lock while another host thread saves
// and loads the reverb's state chunk, as hosts do for undo points and autosave: 60 rounds of
// save and load, alternating between the default church impulse and a state with another
// impulse and other bands, while the audio thread plays blocks of 512 samples at 48 kHz in real
// time. Prints the longest wait for the lock and the longest block (its budget is 10.67 ms).
// Run it by hand, in a build without sanitizers, under a display (xvfb-run); --smoke plays 6
// rounds.

#include "reverb/ReverbTestSupport.h"
#include "support/MessageLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double millisecondsOf (Clock::duration duration)
{
    return std::chrono::duration<double, std::milli> (duration).count();
}

/** The host's audio thread: a block every 10.67 ms under the callback lock, timed. */
class AudioThread
{
public:
    explicit AudioThread (tovi::test::ReverbUnderTest& processorToPlay)
        : processor (processorToPlay)
        , input (tovi::test::makeBurst (2, 64 * blockSize, 64 * blockSize, 17))
        , thread ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        playing = false;
        thread.join();
    }

    std::atomic<double> longestWaitMs{0.0}, longestBlockMs{0.0};
    std::atomic<int> blocks{0};

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / sampleRate));
        auto next = Clock::now();

        while (playing)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input, c, (blocks.load() % 64) * blockSize, blockSize);

            const auto start = Clock::now();
            processor.getCallbackLock().enter();
            const auto locked = Clock::now();
            processor.processBlock (buffer, midi);
            processor.getCallbackLock().exit();
            const auto done = Clock::now();

            longestWaitMs = std::max (longestWaitMs.load(), millisecondsOf (locked - start));
            longestBlockMs = std::max (longestBlockMs.load(), millisecondsOf (done - start));
            ++blocks;

            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    tovi::test::ReverbUnderTest& processor;
    const juce::AudioBuffer<float> input;
    std::atomic<bool> playing{true};
    std::thread thread;
};

void measure (int rounds)
{
    tovi::test::Installation installation;
    installation.installLibrary();
    tovi::test::ReverbUnderTest processor (installation.folders);
    processor.prepareLikeHost (sampleRate, blockSize);

    juce::MemoryBlock church, other;
    processor.getStateInformation (church);

    const auto hall = installation.getLibraryFolder().getChildFile ("Hall true stereo.tovi3");
    tovi::test::writeImpulseFile (
        hall, 4, 96000,
        [] (int channel, int i)
        { return 0.5f * std::exp (-i / 9600.0f) * ((i * (channel + 3)) % 7 - 3) / 3.0f; });
    processor.getMainData().loadImpulseFiles ({hall.getFullPathName()});

    for (int band = 0; band < 5; ++band)
        processor.getParameters()[10 + 16 * band + 1]->setValueNotifyingHost (0.2f + 0.1f * (float) band);

    tovi::test::drainPendingMessages();
    processor.getStateInformation (other);
    processor.setStateInformation (church.getData(), (int) church.getSize());
    tovi::test::drainPendingMessages();

    AudioThread audio (processor);
    tovi::test::pumpMessagesUntil ([&] { return audio.blocks >= 20; }, 60000);

    // The figures of the playing alone, before the host thread starts.
    const double quietWaitMs = audio.longestWaitMs, quietBlockMs = audio.longestBlockMs;
    audio.longestWaitMs = 0.0;
    audio.longestBlockMs = 0.0;

    std::atomic<int> done{0};
    const auto started = Clock::now();
    std::thread host (
        [&]
        {
            for (int round = 0; round < rounds; ++round)
            {
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);
                const auto& chunk = round % 2 == 0 ? other : church;
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                ++done;
            }
        });

    tovi::test::pumpMessagesUntil ([&] { return done.load() == rounds; }, 600000);
    host.join();
    const double seconds = std::chrono::duration<double> (Clock::now() - started).count();
    const int blocksBefore = audio.blocks;
    tovi::test::pumpMessagesUntil ([&] { return audio.blocks >= blocksBefore + 20; }, 60000);

    std::cout << "playing alone:          longest wait for the callback lock " << quietWaitMs
              << " ms, longest block " << quietBlockMs << " ms\n"
              << rounds << " save/load rounds (" << seconds << " s): longest wait for the callback lock "
              << audio.longestWaitMs.load() << " ms, longest block " << audio.longestBlockMs.load()
              << " ms of " << 1000.0 * blockSize / sampleRate << " ms\n";
}
} // namespace

int main (int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp (argv[1], "--smoke") == 0;
    tovi::test::installTemporaryHome();

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        measure (smoke ? 6 : 60);
    }

    tovi::test::removeTemporaryHome();
    return 0;
}
