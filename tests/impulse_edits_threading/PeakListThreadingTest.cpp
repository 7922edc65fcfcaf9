/*
 * Runs a reader of the peak list against a thread that rewrites its gains and now and then
 * replaces the list. The main thread analyses a written wave file, then alternates two envelopes
 * through `EarlyReflectionShaping::apply`, while the view thread keeps fetching the list and
 * reading each gain. Only two gain values are legal, so any other value counts as an error.
 */
#include "impulse_edits/EarlyReflectionShaping.h"
#include "impulse_edits/ImpulseAnalysis.h"

#include "impulse_edits/ImpulseTestBuffers.h"
#include "support/FolderCallback.h"
#include "support/TemporaryHome.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using VantLib::EarlyReflectionShaping;
using VantLib::ImpulseAnalysis;

TEST (PeakListThreading, theViewReadsGainsWhileBuildsWriteThemAndTheAnalysisReplacesTheList)
{
    const auto folder = tovi::test::makeTemporaryFolder ("peaks");
    const auto file = folder.getChildFile ("room.wav");
    // Each channel has a spike at sample 100 and every 300 samples after it. Their heights fall as
    // 1, 1/2, 1/3 in the first channel and start at 1/2 in the second.
    ASSERT_TRUE (tovi::test::writeFloatWave (
        file, 2, 4410, 44100.0,
        [] (int c, int i) { return i % 300 == 100 ? 1.0f / (float) (1 + i / 300 + c) : 0.0f; }));

    tovi::test::FolderCallback library (folder.getFullPathName(), "UserImpulses");
    VantLib::AudioFileArrangement arrangement{{&library}};
    juce::String error;
    ASSERT_TRUE (arrangement.setFiles ({file.getFullPathName()}, true, &error)) << error;

    ImpulseAnalysis analysis;
    ImpulseAnalysis::Settings settings;
    settings.autoGainMethod = 2;
    ASSERT_TRUE (analysis.analyse (arrangement, settings, 60.0, {}));
    // Without peaks the view would never count a read, and the wait near the end would not finish.
    ASSERT_FALSE (analysis.getPeakList()->at (0).empty());

    const auto defaultEnvelope = tovi::test::lineEnvelope (0.5, 0.5);
    const auto lowEnvelope = tovi::test::lineEnvelope (0.0, 0.0);
    const float lowGain = EarlyReflectionShaping::getEnvelopeGain (0.0);

    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, strangeGains{0};

    // The early-reflection view: a shared reference under the list's lock, then the gains.
    std::thread view (
        [&]
        {
            while (! done.load())
            {
                // Holding the shared pointer keeps this list alive through the loops, even if a
                // new analysis replaces it meanwhile.
                const auto peaks = analysis.getPeakList();

                for (const auto& list : *peaks)
                {
                    for (const auto& peak : list)
                    {
                        const float gain = peak.getGain();

                        if (gain != 1.0f && gain != lowGain)
                            ++strangeGains;

                        ++reads;
                    }
                }
            }
        });

    EarlyReflectionShaping::Settings shaping;
    shaping.sampleRate = 44100.0;
    juce::AudioBuffer<float> impulse (2, 4410);

    for (int round = 0; round < 400; ++round)
    {
        // Now and then a new relative threshold: a new list replaces the one the view may hold.
        if (round % 40 == 0)
        {
            // The integer division raises the threshold by 1 dB each time, from 20 to 29 over the
            // 400 rounds.
            settings.relativeThresholdDb = 20.0 + round / 40;
            analysis.analyse (arrangement, settings, 60.0, {});
        }

        impulse.clear();
        // The temporary shared pointer lives until the call is over, so the raw pointer stays
        // valid for that long.
        EarlyReflectionShaping::apply (analysis.getPeakList().get(), impulse, shaping,
                                       round % 2 == 0 ? lowEnvelope : defaultEnvelope, defaultEnvelope);
    }

    // Let the view read at least once after the last change.
    const int readsBefore = reads.load();

    while (reads.load() == readsBefore)
        std::this_thread::yield();

    // The flag has to be set before joining, or the view would loop for ever. The join in turn
    // must come before the locals it refers to go away.
    done = true;
    view.join();

    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (strangeGains.load(), 0);
}
