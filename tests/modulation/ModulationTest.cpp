/*
 * Checks the simpler modulation strategies, the factory that picks a strategy from a number, and
 * the level that glides between gains. The factory tests run the same limits twice, first on the
 * kind alone and then on the object created. The level tests call prepare, then setTarget, then
 * apply, and work out the expected gain of single samples from the glide's constant ratio.
 */
#include "modulation/AmplitudeModulation.h"
#include "modulation/ModulationFactory.h"
#include "modulation/ModulationLevel.h"
#include "modulation/ModulationOff.h"
#include "modulation/RandomModulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using VantLib::ModulationFactory;
using VantLib::ModulationLevel;

TEST (ModulationOff, passesABlockBitForBit)
{
    // 257 samples are fewer than the 512 prepared below and no multiple of a usual vector width,
    // so a leftover sample is covered too.
    juce::AudioBuffer<float> buffer (3, 257);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> value (-2.0f, 2.0f);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            buffer.setSample (c, s, value (random));

    // Values that arithmetic would change or reveal.
    buffer.setSample (0, 0, std::numeric_limits<float>::denorm_min());
    // Adding 0.0f would turn -0.0f into +0.0f, a change that only the bits reveal.
    buffer.setSample (1, 1, -0.0f);
    buffer.setSample (2, 2, std::numeric_limits<float>::quiet_NaN());

    juce::AudioBuffer<float> original (buffer);
    VantLib::ModulationOff off;
    off.prepare (512, 3, 100, 48000.0);
    off.reset();
    off.process (juce::dsp::AudioBlock<float> (buffer));

    // Compares bytes because == would call the two zeros equal and a NaN different from itself.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), sizeof (float) * 257),
                   0)
            << c;

    EXPECT_FALSE (off.needsCompensationDelay());
}

TEST (ModulationFactory, modulationEffectIsClampedToTheThreeKinds)
{
    // Values up to 1 give off and values from 3 give random, so -5 acts like 1 and 7 like 3.
    const std::pair<int, ModulationFactory::Kind> table[] = {
        {-5, ModulationFactory::Kind::off},   {0, ModulationFactory::Kind::off},
        {1, ModulationFactory::Kind::off},    {2, ModulationFactory::Kind::amplitude},
        {3, ModulationFactory::Kind::random}, {7, ModulationFactory::Kind::random},
    };

    for (const auto& [value, kind] : table)
        EXPECT_EQ (ModulationFactory::getKind (value), kind) << value;
}

TEST (ModulationFactory, offAndOutOfRangeLowValuesMakeTheStrategyThatDoesNothing)
{
    for (int value : {-1, 0, 1})
    {
        auto modulation = ModulationFactory::create (value);
        ASSERT_NE (modulation, nullptr);
        EXPECT_NE (dynamic_cast<VantLib::ModulationOff*> (modulation.get()), nullptr) << value;
        EXPECT_FALSE (modulation->needsCompensationDelay());
    }
}

TEST (ModulationFactory, twoMakesTheTremoloAndThreeOrAboveTheRandomModulation)
{
    auto amplitude = ModulationFactory::create (2);
    EXPECT_NE (dynamic_cast<VantLib::AmplitudeModulation*> (amplitude.get()), nullptr);
    EXPECT_FALSE (amplitude->needsCompensationDelay());

    for (int value : {3, 7})
    {
        auto random = ModulationFactory::create (value);
        EXPECT_NE (dynamic_cast<VantLib::RandomModulation*> (random.get()), nullptr) << value;
        EXPECT_TRUE (random->needsCompensationDelay()) << value;
    }
}

TEST (ModulationLevel, decibelsBecomeGainsAndMinus100IsSilence)
{
    // The gain is 10^(dB / 20): -20 dB gives 0.1 and 24 dB gives 10^1.2, about 15.85. At -99.9 dB
    // a gain of about 0.00001 is left, but from -100 dB down it is exactly 0.
    const std::pair<double, float> table[] = {
        {0.0, 1.0f},
        {-20.0, 0.1f},
        {24.0, (float) std::pow (10.0, 1.2)},
        {-99.9, (float) std::pow (10.0, -4.995)},
        {-100.0, 0.0f},
        {-1000.0, 0.0f},
    };

    for (const auto& [decibels, gain] : table)
        EXPECT_FLOAT_EQ (ModulationLevel::gainForDecibels (decibels), gain) << decibels;
}

TEST (ModulationLevel, changeGlidesWithAConstantRatioFromTheLevelReached)
{
    ModulationLevel level;
    level.prepare (1.0f, 1000.0);
    // A glide takes 0.1 s, so 0.1 x 1000 = 100 steps.
    ASSERT_EQ (level.getSteps(), 100);

    level.setTarget (0.1f);
    std::vector<float> samples (150, 1.0f);
    float* channel = samples.data();
    level.apply (juce::dsp::AudioBlock<float> (&channel, 1, 50));

    // A new target half-way: the second glide starts where the first one got to.
    const double reached = std::pow (0.1, 50.0 / 100.0);
    // Sample 49 is the 50th step of 100, so half of the glide's exponent is reached: 0.1^0.5,
    // about 0.316.
    EXPECT_NEAR (samples[49], reached, 1e-6);

    level.setTarget (1.0f);
    float* rest = samples.data() + 50;
    level.apply (juce::dsp::AudioBlock<float> (&rest, 1, 100));

    // The second glide again takes 100 steps, now from 0.316 to 1, so each sample grows by
    // 3.162^(1/100), about 1.0116.
    const double ratio = std::pow (1.0 / reached, 1.0 / 100.0);

    for (int k = 50; k < 149; ++k)
        EXPECT_NEAR (samples[(size_t) k + 1] / samples[(size_t) k], ratio, 1e-6) << k;

    // Sample 149 is the 100th of the second glide, the one that has to arrive at the target.
    EXPECT_NEAR (samples[149], 1.0, 1e-5);
}

TEST (ModulationLevel, withoutGlideStepsATargetTakesEffectAtOnce)
{
    ModulationLevel level;
    level.prepare (1.0f, 5.0); // floor (0.1 x 5) = 0 steps
    level.setTarget (0.5f);

    float sample = 2.0f;
    float* channel = &sample;
    level.apply (juce::dsp::AudioBlock<float> (&channel, 1, 1));
    // 2.0 x 0.5 is exact in binary, so the very first sample must already carry the full new gain.
    EXPECT_EQ (sample, 1.0f);
}
