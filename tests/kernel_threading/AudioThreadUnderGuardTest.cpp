// The host's audio thread under the real-time guard, through the real processor base and the
// convolution model, on the rare roads a user finds: a layout change during playback, fast
// edits, many fades, blocks longer than the host said, a full deletion ring, a host thread that
// saves and loads the state, and what a careless host does. On every road the audio thread
// must not reach the heap, take a lock that can block, sleep or join.

#include "convolution/DirectConvolution.h"
#include "kernel/ConvolutionTestProcessor.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using juce::AudioChannelSet;
using tovi::test::Channels;
using tovi::test::RealtimeGuard;
using tovi::test::ReferenceRoute;

namespace
{
constexpr double guardSampleRate = 48000.0;
constexpr int preparedBlockSize = 64;
constexpr int impulseLength = 400;
constexpr int monoLatency = 32;
constexpr int waitMs = 60000;

/** Channel 0: 0.5 at 10 and 0.25 at 333; channel 1: 0.4 at 50 and -0.3 at 399. */
float impulseSample (int channel, int i)
{
    if (channel == 0)
        return i == 10 ? 0.5f : (i == 333 ? 0.25f : 0.0f);

    return i == 50 ? 0.4f : (i == 399 ? -0.3f : 0.0f);
}

Channels impulseChannels()
{
    Channels h (2, std::vector<float> (impulseLength));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < impulseLength; ++i)
            h[(size_t) c][(size_t) i] = impulseSample (c, i);

    return h;
}

const std::vector<ReferenceRoute> stereoRoutes{{0, 0, 0}, {1, 1, 1}};
const std::vector<ReferenceRoute> monoRoutes{{0, 0, 0}};

/** The product: runs the convolution model in its per-block hook on a copy of the input, as the
    reverb does, with room for blocks 128 times the prepared size (hosts may send longer ones
    than they said). It saves and restores the model with the state, and reports 32 samples of
    latency while its input is mono. */
class RoadProcessor : public tovi::test::ConvolutionTestProcessor
{
public:
    static constexpr int blockRoom = 128;

    void prepareEngine (int maximumBlockSize, double rate) override
    {
        inputCopy.setSize (2, blockRoom * maximumBlockSize);
        ConvolutionTestProcessor::prepareEngine (maximumBlockSize, rate);
        ++preparations;
    }

    void processSubBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const int n = buffer.getNumSamples();
        const int channels = std::min (buffer.getNumChannels(), inputCopy.getNumChannels());

        if (n > inputCopy.getNumSamples())
        {
            buffer.clear();
            return;
        }

        for (int c = 0; c < channels; ++c)
            inputCopy.copyFrom (c, 0, buffer, c, 0, n);

        const auto in = VantLib::AudioView (inputCopy)
                            .getSubsetChannelBlock (0, (size_t) channels)
                            .getSubBlock (0, (size_t) n);
        mainData.processBlock (VantLib::AudioView (buffer), &in);
    }

    int getExtraLatencySamples (double) override
    {
        return getMainBusNumInputChannels() == 1 ? monoLatency : 0;
    }

    void saveState (juce::ValueTree& data) override { data.appendChild (mainData.writeState(), nullptr); }

    void loadState (const juce::ValueTree& data, bool) override
    {
        mainData.readState (data.getChildWithName ("ConvolutionPluginMainData"), false, -1, -1,
                            getTotalNumInputChannels(), getTotalNumOutputChannels());
        ++stateLoads;
    }

    juce::AudioBuffer<float> inputCopy;
    std::atomic<int> preparations{0};
    std::atomic<int> stateLoads{0};
};

/** The threads on which the host heard of a latency change. */
class LatencyWitness : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.latencyChanged)
            return;

        const std::lock_guard<std::mutex> lock (mutex);
        threads.push_back (juce::Thread::getCurrentThreadId());
    }

    std::vector<juce::Thread::ThreadID> getThreads()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return threads;
    }

private:
    std::mutex mutex;
    std::vector<juce::Thread::ThreadID> threads;
};

/** The host's audio thread: plays a noise signal through the processor in blocks of the size it
    is given, about in real time, and keeps what comes out. The guard is armed on it for
    everything but the host's own part (taking the callback lock, filling and keeping buffers,
    pacing). Past the end of the signal it plays on in silence, keeping nothing. The test thread
    changes the layout only while it is paused, as a host does. */
class HostAudioThread
{
public:
    struct Block
    {
        int start = 0, length = 0;
        bool layoutDiffers = false; ///< from the prepared one, before and after the call
        float peak = 0.0f;
    };

    static constexpr int maxBlockSize = RoadProcessor::blockRoom * preparedBlockSize;
    static constexpr int maxBlocks = 1 << 16;

    HostAudioThread (RoadProcessor& p, double seconds)
        : processor (p)
        , length ((int) (seconds * guardSampleRate))
        , input (tovi::test::whiteNoise (2, length, 11, 0.5f))
        , output (2, std::vector<float> ((size_t) length))
        , blocks ((size_t) maxBlocks)
        , thread ([this] { run(); })
    {
    }

    ~HostAudioThread() { stop(); }

    void stop()
    {
        playing = false;

        if (thread.joinable())
            thread.join();
    }

    /** The host stops calling; returns once no block is in flight. */
    void pause()
    {
        paused = true;
        const int request = ++pauseRequests;
        ASSERT_TRUE (
            tovi::test::pumpMessagesUntil ([&] { return acknowledgedPauses.load() >= request; }, waitMs));
    }

    void resume() { paused = false; }

    void setBlockSize (int samples) { blockSize = samples; }

    /** Runs the message loop until this many more samples have been played. */
    bool play (double seconds)
    {
        const auto target = played.load() + (juce::int64) (seconds * guardSampleRate);
        return tovi::test::pumpMessagesUntil ([&] { return played.load() >= target; }, waitMs);
    }

    /** Runs the message loop until this many more calls have come. */
    bool playCalls (int count)
    {
        const auto target = calls.load() + count;
        return tovi::test::pumpMessagesUntil ([&] { return calls.load() >= target; }, waitMs);
    }

    /** The largest difference between the last `count` samples kept and the direct convolution of
        the input with the impulse through the routes. */
    double errorAgainstDirect (const std::vector<ReferenceRoute>& routes, int count) const
    {
        const int end = std::min (length, (int) played.load());
        std::vector<int> positions;

        for (int n = std::max (0, end - count); n < end; ++n)
            positions.push_back (n);

        return tovi::test::measureAgainstDirect (output, input, impulseChannels(), routes, positions)
            .maxError;
    }

    /** Stopped first: blocks played while the prepared layout differed from the host's, and how
        many of them were not silent. */
    std::pair<int, int> countBlocksOfAnotherLayout() const
    {
        int differing = 0, loud = 0;

        for (int b = 0; b < std::min (numBlocks.load(), maxBlocks); ++b)
        {
            if (! blocks[(size_t) b].layoutDiffers)
                continue;

            ++differing;
            loud += blocks[(size_t) b].peak > 0.0f ? 1 : 0;
        }

        return {differing, loud};
    }

    bool hasPlayedPastTheEnd() const { return played.load() > length; }

    const RealtimeGuard& getGuard() const { return *guard; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, maxBlockSize);

        // Ends the arming before the buffer and the thread go: that is the host's business.
        const RealtimeGuard::ScopedPause disarmedAtTheEnd;
        guard = std::make_unique<RealtimeGuard>(); // arms this thread

        while (playing)
        {
            if (paused)
            {
                acknowledgedPauses = pauseRequests.load();
                rest (1.0);
                continue;
            }

            playBlock (buffer, blockSize.load());
        }
    }

    void playBlock (juce::AudioBuffer<float>& buffer, int n)
    {
        const auto start = (int) std::min ((juce::int64) length, played.load());
        const bool keep = start + n <= length;
        const int inputs = processor.getMainBusNumInputChannels();

        for (int c = 0; c < 2; ++c)
        {
            if (c < inputs && keep)
                juce::FloatVectorOperations::copy (buffer.getWritePointer (c),
                                                   input[(size_t) c].data() + start, n);
            else
                juce::FloatVectorOperations::clear (buffer.getWritePointer (c), n);
        }

        const bool differedBefore = processor.getLastMainInputChannelCount() != inputs;
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        processor.runBlock (view);
        const bool differsAfter = processor.getLastMainInputChannelCount() != inputs;

        if (keep)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::copy (output[(size_t) c].data() + start, view.getReadPointer (c),
                                                   n);

            const int b = numBlocks.load();

            if (b < maxBlocks)
            {
                blocks[(size_t) b] = {start, n, differedBefore && differsAfter, view.getMagnitude (0, n)};
                numBlocks = b + 1;
            }
        }

        played += std::max (n, 0);
        ++calls;
        rest (std::max (n, 1) * 1000.0 / guardSampleRate);
    }

    /** The host's wait between calls. */
    static void rest (double milliseconds)
    {
        const RealtimeGuard::ScopedPause hostSide;
        std::this_thread::sleep_for (std::chrono::microseconds ((juce::int64) (milliseconds * 1000.0)));
    }

    RoadProcessor& processor;
    const int length;
    const Channels input;
    Channels output;
    std::vector<Block> blocks;
    std::atomic<int> numBlocks{0};
    std::atomic<juce::int64> played{0}, calls{0};
    std::atomic<int> blockSize{preparedBlockSize};
    std::atomic<bool> playing{true}, paused{false};
    std::atomic<int> pauseRequests{0}, acknowledgedPauses{0};
    std::unique_ptr<RealtimeGuard> guard;
    std::thread thread;
};

/** A prepared stereo instance with the impulse loaded, and the host playing through it. */
struct Rig
{
    explicit Rig (double seconds)
    {
        const auto file = processor.userFile ("Hall.wav");
        EXPECT_TRUE (tovi::test::writeFloatWave (file, 2, impulseLength, guardSampleRate, impulseSample));
        processor.mainData.loadImpulseFiles ({file.getFullPathName()});
        EXPECT_TRUE (tovi::test::drainPendingMessages());
        processor.prepareLikeHost (guardSampleRate, preparedBlockSize);
        audio = std::make_unique<HostAudioThread> (processor, seconds);
    }

    bool setInputLayout (const AudioChannelSet& input)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (0) = input;
        return processor.setBusesLayout (layout);
    }

    /** An edit of the impulse that needs a new kernel. */
    void edit (double dampingLow) { processor.mainData.getParameters().setDouble ("DampingLow", dampingLow); }

    /** Whether the kernel of the latest parameters is current, with no cross-fade running and
        nothing waiting. */
    bool latestKernelIsAlone()
    {
        auto& exchange = processor.mainData.getTransitionProcessor();
        const auto hostLock = processor.lockAsTheHost();
        const auto* current = exchange.getCurrentKernel();

        return current != nullptr &&
               current->getSetUp().parameterChangeCount ==
                   processor.mainData.getParameters().changeCount.load() &&
               exchange.getTransitionCountdown() == 0 && exchange.getPendingKernel() == nullptr &&
               exchange.getNumIncomingKernels() == 0 && exchange.getNumStartupKernels() == 0;
    }

    template <typename Read>
    auto readAsTheHost (Read read)
    {
        const auto hostLock = processor.lockAsTheHost();
        return read();
    }

    RoadProcessor processor;
    std::unique_ptr<HostAudioThread> audio;
};

int countLines (RoadProcessor& processor, const juce::String& text)
{
    int count = 0;

    for (const auto& line : processor.getMessages().getLines())
        count += line == text ? 1 : 0;

    return count;
}

//==============================================================================
// The roads

void layoutChangeWithABuildInFlight (Rig& rig)
{
    auto& processor = rig.processor;
    auto& audio = *rig.audio;
    LatencyWitness latency;
    processor.addListener (&latency);
    juce::WaitableEvent gate;

    // The processor outlives this road, which a failed step ends early: it keeps neither the gate
    // nor the witness.
    const juce::ScopeGuard release{[&]
                                   {
                                       processor.mainData.buildGate = nullptr;
                                       gate.signal();
                                       processor.removeListener (&latency);
                                   }};

    ASSERT_TRUE (audio.play (0.2));
    processor.mainData.buildGate = &gate;
    const int buildsBefore = processor.mainData.builds;
    rig.edit (-3.0);
    ASSERT_TRUE (tovi::test::pumpMessagesUntil (
        [&] { return processor.mainData.builds > buildsBefore && processor.mainData.gatedWaits > 0; },
        waitMs))
        << "a build in flight";

    for (const auto& [layout, routes] : {std::pair (AudioChannelSet::mono(), monoRoutes),
                                         std::pair (AudioChannelSet::stereo(), stereoRoutes)})
    {
        SCOPED_TRACE (layout.getDescription());
        const int preparationsBefore = processor.preparations;

        audio.pause();
        ASSERT_TRUE (rig.setInputLayout (layout));
        audio.resume();

        ASSERT_TRUE (tovi::test::pumpMessagesUntil (
            [&] { return processor.preparations > preparationsBefore && processor.isPrepared(); }, waitMs));
        ASSERT_TRUE (audio.play (0.5));
        EXPECT_LT (audio.errorAgainstDirect (routes, 4800), 1.0e-4) << "the output after the preparation";
    }

    processor.mainData.buildGate = nullptr;
    gate.signal();
    audio.stop();
    processor.removeListener (&latency);

    const auto [differing, loud] = audio.countBlocksOfAnotherLayout();
    EXPECT_GT (differing, 0);
    EXPECT_EQ (loud, 0) << "silence until the message thread has prepared for the layout";
    EXPECT_EQ (countLines (processor, "The channel configuration has changed."), 2);

    const auto latencyThreads = latency.getThreads();
    EXPECT_EQ (latencyThreads.size(), 2u) << "32 samples for mono, then 0 again";

    for (auto thread : latencyThreads)
        EXPECT_EQ (thread, juce::MessageManager::getInstance()->getCurrentMessageThread());
}

void twoHundredEditsInOneSecond (Rig& rig)
{
    auto& processor = rig.processor;
    const int requestsBefore = processor.mainData.requests;

    for (int edit = 0; edit < 200; ++edit)
    {
        rig.edit (-1.0 - 0.01 * edit);
        tovi::test::pumpMessagesFor (5);
    }

    // The follow-up request of the first request period has fired, and the latest edit is heard.
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return rig.latestKernelIsAlone(); }, waitMs));
    EXPECT_GE (processor.mainData.requests - requestsBefore, 2);
    EXPECT_FALSE (rig.audio->hasPlayedPastTheEnd());
}

void aThousandFades (Rig& rig)
{
    auto& processor = rig.processor;
    processor.setSleepDuringFade ([] (int) {});

    for (int fade = 0; fade < 1000; ++fade)
    {
        if (fade % 2 == 0)
            processor.fadeOut (0.001f);
        else
            processor.fadeIn (0.001f);

        tovi::test::pumpMessagesFor (1);
    }

    ASSERT_TRUE (tovi::test::pumpMessagesUntil (
        [&]
        {
            return rig.readAsTheHost (
                [&]
                {
                    const auto ramp = processor.getOutputRamp();
                    return processor.getNumQueuedJobs() == 0 && ! processor.hasCurrentJob() &&
                           ramp.target == 1.0f && ramp.remaining == 0;
                });
        },
        waitMs));
}

void blocksFourTimesThePreparedSize (Rig& rig)
{
    auto& audio = *rig.audio;
    audio.setBlockSize (4 * preparedBlockSize);

    // A new kernel warms up and fades in on copies of these long blocks.
    rig.edit (-4.0);
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return rig.latestKernelIsAlone(); }, waitMs));
    ASSERT_TRUE (audio.play (0.3));
    EXPECT_LT (audio.errorAgainstDirect (stereoRoutes, 4800), 1.0e-4);
}

void deletionRingFull (Rig& rig)
{
    auto& exchange = rig.processor.mainData.getTransitionProcessor();
    auto& deletionQueue = exchange.getDeletionQueue();
    deletionQueue.stopThread (-1);

    for (auto filler = std::make_unique<VantLib::CKernel>(); deletionQueue.add (filler.get());
         filler = std::make_unique<VantLib::CKernel>())
        filler.release();

    // Each promotion retires the kernel two promotions back.
    for (int round = 0; round < 3; ++round)
    {
        rig.edit (-2.0 - round);
        ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return rig.latestKernelIsAlone(); }, waitMs));
    }

    EXPECT_GT (rig.readAsTheHost ([&] { return exchange.getNumHeldKernels(); }), 0);

    deletionQueue.startThread();
    EXPECT_TRUE (tovi::test::pumpMessagesUntil (
        [&] { return rig.readAsTheHost ([&] { return exchange.getNumHeldKernels(); }) == 0; }, waitMs));
}

void savingAndLoadingOnAHostThread (Rig& rig)
{
    auto& processor = rig.processor;
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};

    std::thread host (
        [&]
        {
            juce::MemoryBlock chunk;

            while (! stop)
            {
                processor.getStateInformation (chunk);
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                ++rounds;
            }
        });

    tovi::test::pumpMessagesUntil ([&] { return rounds >= 20; }, waitMs);
    stop = true;
    host.join();

    EXPECT_GE (rounds.load(), 20);
    EXPECT_EQ (processor.stateLoads.load(), rounds.load());

    ASSERT_TRUE (rig.audio->play (0.3));
    EXPECT_LT (rig.audio->errorAgainstDirect (stereoRoutes, 4800), 1.0e-4);
}

void layoutFlipsEveryBlock (Rig& rig)
{
    auto& audio = *rig.audio;

    for (int flip = 0; flip < 100; ++flip)
    {
        audio.pause();
        ASSERT_TRUE (
            rig.setInputLayout (flip % 2 == 0 ? AudioChannelSet::mono() : AudioChannelSet::stereo()));
        audio.resume();
        ASSERT_TRUE (audio.playCalls (1));
    }

    ASSERT_TRUE (tovi::test::pumpMessagesUntil (
        [&] { return rig.processor.isPrepared() && rig.processor.getLastMainInputChannelCount() == 2; },
        waitMs));
    ASSERT_TRUE (audio.play (0.3));
    audio.stop();

    EXPECT_LT (audio.errorAgainstDirect (stereoRoutes, 4800), 1.0e-4);
    EXPECT_EQ (audio.countBlocksOfAnotherLayout().second, 0);
}

void emptyAndHugeBlocks (Rig& rig)
{
    auto& audio = *rig.audio;
    audio.setBlockSize (0);
    ASSERT_TRUE (audio.playCalls (100));

    audio.setBlockSize (100 * preparedBlockSize);
    rig.edit (-5.0);
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return rig.latestKernelIsAlone(); }, waitMs));
    ASSERT_TRUE (audio.play (0.3));
    EXPECT_LT (audio.errorAgainstDirect (stereoRoutes, 4800), 1.0e-4);
}

void hostStopsMidFade (Rig& rig)
{
    auto& processor = rig.processor;
    auto& audio = *rig.audio;
    processor.setSleepDuringFade ([] (int) {});

    processor.fadeOut (0.5f);
    ASSERT_TRUE (tovi::test::pumpMessagesUntil (
        [&]
        {
            return rig.readAsTheHost (
                [&]
                {
                    const auto ramp = processor.getOutputRamp();
                    return ramp.target == 0.0f && ramp.remaining > 0;
                });
        },
        waitMs));

    // Mid-fade the host stops calling; the control thread runs the next fade.
    audio.pause();
    processor.fadeIn (0.5f);
    ASSERT_TRUE (tovi::test::pumpMessagesUntil (
        [&]
        {
            return rig.readAsTheHost (
                [&] { return processor.getNumQueuedJobs() == 0 && ! processor.hasCurrentJob(); });
        },
        waitMs));

    const auto reversed = rig.readAsTheHost ([&] { return processor.getOutputRamp(); });
    EXPECT_EQ (reversed.target, 1.0f);
    EXPECT_GT (reversed.start, 0.0f) << "from the level the fade-out had reached";
    EXPECT_LT (reversed.start, 1.0f);

    audio.resume();
    ASSERT_TRUE (audio.play (0.6));
    const auto ramp = rig.readAsTheHost ([&] { return processor.getOutputRamp(); });
    EXPECT_EQ (ramp.remaining, 0);
    EXPECT_EQ (ramp.start, 1.0f);
}

struct Road
{
    const char* name;
    double seconds; ///< of signal the host has to play
    void (*drive) (Rig&);
};

std::ostream& operator<< (std::ostream& stream, const Road& road)
{
    return stream << road.name;
}

const Road roads[] = {
    {"layoutStereoMonoStereoWithABuildInFlight", 30.0, layoutChangeWithABuildInFlight},
    {"twoHundredEditsInOneSecondWithTheFollowUpRequest", 30.0, twoHundredEditsInOneSecond},
    {"aThousandFadesStartedAndFinished", 30.0, aThousandFades},
    {"hostBlocksFourTimesThePreparedSize", 30.0, blocksFourTimesThePreparedSize},
    {"deletionRingFull", 30.0, deletionRingFull},
    {"hostThreadSavingAndLoadingTheStateInALoop", 30.0, savingAndLoadingOnAHostThread},
    {"hostChangingTheLayoutEveryBlock", 30.0, layoutFlipsEveryBlock},
    {"hostBlocksOfZeroAndOfAHundredTimesThePreparedSize", 30.0, emptyAndHugeBlocks},
    {"hostStoppingMidFade", 30.0, hostStopsMidFade},
};
} // namespace

class AudioThreadUnderGuard : public ::testing::TestWithParam<Road>
{
};

TEST_P (AudioThreadUnderGuard, neitherAllocatesNorLocksNorSleepsNorJoins)
{
    Rig rig (GetParam().seconds);
    GetParam().drive (rig);
    rig.audio->stop();

    EXPECT_TRUE (tovi::test::isRealtimeSafe (rig.audio->getGuard()));
    EXPECT_TRUE (rig.processor.getErrors().getLines().isEmpty())
        << rig.processor.getErrors().getLines().joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Roads, AudioThreadUnderGuard, ::testing::ValuesIn (roads),
                          [] (const auto& item) { return std::string (item.param.name); });
