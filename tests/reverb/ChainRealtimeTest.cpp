#include "reverb/ChainTestSupport.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using tovi::test::AllocationCounter;
using tovi::test::IdentityReverb;
using tovi::test::ReverbUnderTest;
using tovi::test::setPlain;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int preparedSize = 64;

bool isFinite (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

/** A kernel with the modulation of the given kind on the whole reverb. */
IdentityReverb::SetUp withModulation (int effect)
{
    return [=] (ReverbUnderTest& p)
    {
        auto& parameters = p.getMainData().getParameters();
        parameters.setIntProperty ("ModulationEffect", effect);
        parameters.setIntProperty ("ModulationTarget", 4);
    };
}

/** Every parameter the chain and the kernel sync read, and the equaliser's band gains and
    frequencies: the reverb's own block and the drop-in blocks. */
juce::Array<juce::AudioProcessorParameter*> chainParameters (ReverbUnderTest& processor)
{
    juce::Array<juce::AudioProcessorParameter*> list;
    const auto& all = processor.getParameters();

    for (const auto range :
         {juce::Range<int> (0, 10), {140, 149}, {150, 161}, {170, 178}, {180, 186}, {190, 191}})
        for (int i = range.getStart(); i < range.getEnd(); ++i)
            if (! all[i]->getName (100).startsWith ("Reserved") && all[i]->getName (100) != "Dynamics Bypass")
                list.add (all[i]);

    for (int band = 0; band < 5; ++band)
        for (const int field : {1, 3})
            list.add (all[10 + 16 * band + field]);

    return list;
}
} // namespace

TEST (ReverbRealtime, tenThousandFullyAutomatedBlocksOfAnySizeMakeNoHeapCall)
{
    for (const int effect : {2, 3})
    {
        SCOPED_TRACE (effect == 2 ? "tremolo" : "random modulation");
        IdentityReverb reverb (sampleRate, preparedSize,
                               [&] (ReverbUnderTest& p)
                               {
                                   withModulation (effect) (p);
                                   setPlain (p, "DYNBYPASS", 0.0f);
                                   setPlain (p, "AMSYNCTOBEAT", 1.0f);
                               });

        const auto parameters = chainParameters (*reverb);
        const auto input = tovi::test::makeBurst (2, 8 * 4 * preparedSize, 8 * 4 * preparedSize, 31);
        juce::AudioBuffer<float> block (2, 4 * preparedSize);
        std::mt19937 random (5);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::uniform_int_distribution<int> sizes (1, 4 * preparedSize);

        const auto runBlock = [&] (int index)
        {
            const int n = sizes (random);

            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, input, c, (index % 8) * 4 * preparedSize, n);

            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, 0, n);
            reverb->runBlock (view);
            return isFinite (block, n);
        };

        for (int i = 0; i < 16; ++i)
            runBlock (i);

        AllocationCounter counter;
        bool finite = true;

        for (int i = 0; i < 10000; ++i)
        {
            {
                const AllocationCounter::ScopedPause hostSide;

                for (auto* p : parameters)
                    p->setValueNotifyingHost (unit (random));

                // Glides need the pre-delay and the switches to stand still now and then.
                setPlain (*reverb, "PREDELAY", (float) ((i / 700) % 3) * 20.0f);
                setPlain (*reverb, "DRYONOFF", 0.0f);
                setPlain (*reverb, "WETONOFF", 0.0f);
                setPlain (*reverb, "EQBYPASS", (i / 500) % 2 == 0 ? 0.0f : 1.0f);
            }

            finite = runBlock (i) && finite;
        }

        EXPECT_EQ (counter.getAllocations(), 0);
        EXPECT_EQ (counter.getDeallocations(), 0);
        EXPECT_TRUE (finite);
    }
}

//==============================================================================
namespace
{
/** A host's play head with a tempo of its own choosing, or none. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedPlayHead (std::optional<double> bpmToGive)
        : bpm (bpmToGive)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;

        if (bpm.has_value())
            info.setBpm (*bpm);

        info.setPpqPosition (2.5);
        info.setIsPlaying (true);
        return info;
    }

private:
    std::optional<double> bpm;
};
} // namespace

TEST (ReverbRealtime, badInputAndOddHostsGiveFiniteOutputWithoutHeapCalls)
{
    struct Case
    {
        const char* what;
        std::function<void (ReverbUnderTest&)> beforeCounting;
        std::function<float (int)> input;
        std::vector<int> blockSizes;
    };

    FixedPlayHead tempoZero (0.0), noTempo (std::nullopt);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto noise = [] (int i)
    { return 0.3f * std::sin (0.37f * (float) i) * std::sin (0.011f * (float) i); };

    const Case cases[] = {
        {"NaN input", {}, [&] (int i) { return i % 7 == 0 ? nan : noise (i); }, {preparedSize}},
        {"infinite input",
         {},
         [&] (int i) { return i % 5 == 0 ? (i % 2 == 0 ? inf : -inf) : noise (i); },
         {preparedSize}},
        {"denormal input",
         {},
         [] (int) { return std::numeric_limits<float>::denorm_min() * 7.0f; },
         {preparedSize}},
        {"tempo 0", [&] (ReverbUnderTest& p) { p.setPlayHead (&tempoZero); }, noise, {preparedSize}},
        {"no tempo", [&] (ReverbUnderTest& p) { p.setPlayHead (&noTempo); }, noise, {preparedSize}},
        {"zero-length blocks", {}, noise, {0, preparedSize, 0, 0, 3}},
        {"blocks forty times the prepared size", {}, noise, {40 * preparedSize, 1, 17 * preparedSize + 5}},
        {"another rate",
         [] (ReverbUnderTest& p) { p.prepareLikeHost (96000.0, preparedSize); },
         noise,
         {preparedSize}},
        {"a lower rate",
         [] (ReverbUnderTest& p) { p.prepareLikeHost (22050.0, preparedSize); },
         noise,
         {preparedSize}},
        {"a reset", [] (ReverbUnderTest& p) { p.reset(); }, noise, {preparedSize}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        IdentityReverb reverb (sampleRate, preparedSize,
                               [] (ReverbUnderTest& p)
                               {
                                   withModulation (2) (p);
                                   setPlain (p, "AMSYNCTOBEAT", 1.0f);
                                   setPlain (p, "DYNBYPASS", 0.0f);
                                   setPlain (p, "PREDELAY", 5.0f);
                               });

        if (c.beforeCounting)
            c.beforeCounting (*reverb);

        const auto warmUp = tovi::test::makeSignal (2, 4 * preparedSize, noise);
        reverb->render (warmUp, {preparedSize});

        auto output = tovi::test::makeSignal (2, 200 * preparedSize, c.input);
        AllocationCounter counter;

        for (int start = 0, k = 0; start < output.getNumSamples(); ++k)
        {
            const int n =
                juce::jmin (c.blockSizes[(size_t) k % c.blockSizes.size()], output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
            reverb->runBlock (block);
            start += n;
        }

        EXPECT_EQ (counter.getAllocations(), 0);
        EXPECT_TRUE (isFinite (output, output.getNumSamples()));

        reverb->setPlayHead (nullptr);
    }
}

TEST (ReverbRealtime, resetBeforeAnyPreparationLeavesAProcessorThatPlaysNormally)
{
    tovi::test::Installation installation;
    installation.installLibrary();
    ReverbUnderTest processor (installation.folders);

    processor.reset();
    processor.prepareLikeHost (sampleRate, preparedSize);

    const auto output = processor.render (tovi::test::makeBurst (2, 4096, 1024, 4), {preparedSize});
    EXPECT_TRUE (isFinite (output, 4096));
    EXPECT_GT (output.getMagnitude (1024, 3072), 0.0f);
}
