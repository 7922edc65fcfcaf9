// A fresh instance that a VST 2 host resumes on a mono input and then, still fresh, on a stereo
// one plays as a fresh instance resumed on the stereo input: the routing it took for the mono
// input gives way, and the right side gets its reverb. So does a state saved while fresh on a
// mono input and loaded into an instance on a stereo one.

#include "tools/ToolsTestSupport.h"
#include "tools/Vst2TestHost.h"

#include "support/MessageLoop.h"
#include "support/SampleDifference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using tovi::test::Vst2TestHost;

namespace
{
constexpr double vst2RoutingRate = 48000.0;
constexpr int vst2RoutingBlockSize = 512;

/** The main buses a host offers before a resume: inputs, outputs. */
using Vst2Buses = std::pair<int, int>;

/** A different noise burst on each side, then a second of the reverb's tail. */
juce::AudioBuffer<float> vst2RoutingInput()
{
    juce::AudioBuffer<float> input (2, (int) vst2RoutingRate);
    input.clear();
    juce::Random random (31);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8 * vst2RoutingBlockSize; ++i)
            input.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    return input;
}

/** Opens a fresh instance and hands it to the call, on a thread of the host's own while this one
    delivers messages. */
void withVst2RoutingHost (const std::function<void (Vst2TestHost&)>& call)
{
    std::atomic<bool> done{false};

    std::thread hostThread (
        [&]
        {
            const juce::ScopeGuard finished{[&] { done = true; }};
            Vst2TestHost host (tovi::test::getVstPlugin(), vst2RoutingRate, vst2RoutingBlockSize);
            ASSERT_TRUE (host.isOpen());
            call (host);
            host.close();
        });

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return done.load(); }, 120000));
    hostThread.join();
}

/** Resumes the instance on each of the buses in turn, suspended between them. */
void resumeVst2On (Vst2TestHost& host, const std::vector<Vst2Buses>& resumes)
{
    for (const auto& [inputs, outputs] : resumes)
    {
        host.suspend();
        ASSERT_TRUE (host.setSpeakerArrangement (inputs, outputs)) << inputs << "x" << outputs;
        host.resume();
    }
}

/** The state of a fresh instance resumed on the buses. */
juce::MemoryBlock chunkAfterResumes (const std::vector<Vst2Buses>& resumes)
{
    juce::MemoryBlock chunk;
    withVst2RoutingHost (
        [&] (Vst2TestHost& host)
        {
            resumeVst2On (host, resumes);
            chunk = host.getChunk();
        });
    return chunk;
}

/** What a fresh instance resumed on the buses plays, with the chunk (if any) loaded before the
    resumes or after them. */
juce::AudioBuffer<float> renderAfterResumes (const std::vector<Vst2Buses>& resumes,
                                             const juce::MemoryBlock& chunk = {}, bool loadLast = false)
{
    juce::AudioBuffer<float> output;
    withVst2RoutingHost (
        [&] (Vst2TestHost& host)
        {
            if (! chunk.isEmpty() && ! loadLast)
                host.setChunk (chunk);

            resumeVst2On (host, resumes);

            if (! chunk.isEmpty() && loadLast)
                host.setChunk (chunk);

            output = host.process (vst2RoutingInput());
        });
    return output;
}

/** The largest difference of one side of the render from the same side of the dry input. */
float vst2WetOn (const juce::AudioBuffer<float>& render, int channel)
{
    return tovi::test::largestChannelDifference (render, vst2RoutingInput(), channel);
}
} // namespace

TEST (Vst2Routing, freshInstanceOrItsStateFromAMonoInputSoundsAsAFreshStereoInstanceOnAStereoInput)
{
    tovi::test::installLibraryForThisUser ({"Church true stereo.tovi3", "Church stereo.tovi3"});

    const auto reference = renderAfterResumes ({{2, 2}});
    ASSERT_EQ (reference.getNumChannels(), 2);
    ASSERT_GT (vst2WetOn (reference, 0), 0.01f);
    ASSERT_GT (vst2WetOn (reference, 1), 0.01f);

    struct Case
    {
        const char* name;
        std::vector<Vst2Buses> savedOn; // none: the instance's own state
        std::vector<Vst2Buses> resumes;
        bool loadLast;
    };

    const Case cases[] = {
        {"1x1, then 2x2", {}, {{1, 1}, {2, 2}}, false},
        {"1x2, then 2x2", {}, {{1, 2}, {2, 2}}, false},
        {"1x1, 1x2, then 2x2", {}, {{1, 1}, {1, 2}, {2, 2}}, false},
        {"a state saved fresh on 1x1, loaded, then 2x2", {{1, 1}}, {{2, 2}}, false},
        {"a state saved fresh on 1x2, loaded into an instance resumed on 2x2", {{1, 2}}, {{2, 2}}, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto chunk = c.savedOn.empty() ? juce::MemoryBlock() : chunkAfterResumes (c.savedOn);
        const auto render = renderAfterResumes (c.resumes, chunk, c.loadLast);
        EXPECT_EQ (tovi::test::largestSampleDifference (render, reference), 0.0f);
    }
}
