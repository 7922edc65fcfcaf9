// Costs of the filter designs on the audio thread: an idle eight-channel band pass of order 18
// (the equaliser's steady state), one glided sample of it (a design step plus eight channels), and
// glided samples of the costliest designs: the band stops of order 18, whose frequency glides, and
// designs whose family value glides, which design their prototype on every sample.

#include "dsp_filters/SmoothedDesignInstances.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
using BandPass = Dsp::Butterworth::Design::BandPass<50>;

constexpr int numChannels = 8;
constexpr int blockSize = 512;
constexpr int order = 18;

// The signal is written once, before the timed loop, and never refilled, so the loop's time holds
// none of the filling.
class Block
{
public:
    Block()
    {
        for (size_t c = 0; c < channels.size(); ++c)
        {
            channels[c].assign (blockSize, 0.0f);

            // Spreads values over -1.0 to 1.0, the same in every run. In channel 0, sample 0 gives
            // -1.0 and sample 1 gives 7919 % 2001 = 1916, so 0.916; channel 1 starts at -0.869.
            // The largest product, 511 * 7919, is about four million and fits an int.
            for (int i = 0; i < blockSize; ++i)
                channels[c][static_cast<size_t> (i)] =
                    static_cast<float> (((i * 7919 + static_cast<int> (c) * 131) % 2001) - 1000) * 0.001f;

            // Taken after assign, which may allocate; resizing a channel later would leave this
            // pointer dangling.
            pointers[c] = channels[c].data();
        }
    }

    float* const* get() noexcept { return pointers.data(); }

private:
    std::array<std::vector<float>, numChannels> channels;
    std::array<float*, numChannels> pointers{};
};

// Starts from the design's defaults and overwrites what the cases fix. Sample rate, order and
// frequency are indexed unchecked, so the design must have all three.
Dsp::Params bandPassSet (Dsp::Filter& filter, double centre)
{
    // Fills paramIndex, so it has to come before the lookups below. glidingSample and
    // prototypeDesignStep index it themselves, and do so only after calling this function.
    filter.findParamIndices();
    auto params = filter.getDefaultParams();
    params[filter.paramIndex[Dsp::idSampleRate]] = 48000.0;
    params[filter.paramIndex[Dsp::idOrder]] = order;
    params[filter.paramIndex[Dsp::idFrequency]] = centre;

    // A negative index marks a parameter the design lacks. The width follows the centre, 500 Hz at
    // 1000 and 2000 Hz at 4000, so a glide of the centre moves the width too.
    if (filter.paramIndex[Dsp::idBandwidthHz] >= 0)
        params[filter.paramIndex[Dsp::idBandwidthHz]] = centre * 0.5;

    return params;
}

void idleBandPass (benchmark::State& state)
{
    auto filter = std::make_unique<Dsp::FilterDesign<BandPass, numChannels>>();
    filter->setParams (bandPassSet (*filter, 1000.0));
    Block block;

    for (auto _ : state)
    {
        filter->process (blockSize, numChannels, block.get());
        // Makes the compiler treat memory as read and written here, so it can't drop the filtered
        // samples as unused.
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel ("items: samples of 8 channels");
}

// Sets one target and no second one, so beside idleBandPass it shows what the smoothing class adds
// at rest.
void idleSmoothedBandPass (benchmark::State& state)
{
    auto filter = std::make_unique<Dsp::EqualizerSmoothedDesign<BandPass>> (1);
    filter->setParams (bandPassSet (*filter, 1000.0));
    Block block;

    for (auto _ : state)
    {
        filter->process (blockSize, numChannels, block.get());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel ("items: samples of 8 channels");
}

// A glide that never ends: every sample of every block is a glided one.
/** Runs a filter that glides throughout; an item is one glided sample. */
template <class Filter>
void processGlide (benchmark::State& state, Filter& filter)
{
    Block block;
    // Must not exceed blockSize, the length of Block's channels.
    const int glidedPerBlock = 64;

    for (auto _ : state)
    {
        filter.process (glidedPerBlock, numChannels, block.get());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * glidedPerBlock);
    state.SetLabel ("items: glided samples (design step + 8 channels)");
}

void glidingBandPassSample (benchmark::State& state)
{
    auto filter = std::make_unique<Dsp::EqualizerSmoothedDesign<BandPass>> (1);
    filter->setParams (bandPassSet (*filter, 1000.0));
    // Set between the two setParams calls, so that the second one starts the long glide. At 64
    // samples an iteration, 1 << 30 samples last 16,777,216 iterations.
    filter->setTransitionLength (1 << 30);
    filter->setParams (bandPassSet (*filter, 4000.0));
    processGlide (state, *filter);
}

// Times setParams alone, with no audio. The two sets differ by 1 Hz in centre and 0.5 Hz in width,
// so every call brings changed values, while the order stays at 18.
void bandPassDesignStep (benchmark::State& state)
{
    auto filter = std::make_unique<Dsp::FilterDesign<BandPass, 1>>();
    const auto low = bandPassSet (*filter, 1000.0);
    const auto high = bandPassSet (*filter, 1001.0);
    bool flip = false;

    for (auto _ : state)
    {
        filter->setParams ((flip = ! flip) ? high : low);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
}
// A glide that never ends, of the frequency alone (id -1) or of the frequency and one other value.
template <class Design>
void glidingSample (benchmark::State& state, int otherId, double from, double to)
{
    auto filter = std::make_unique<Dsp::EqualizerSmoothedDesign<Design>> (1);
    auto params = bandPassSet (*filter, 1000.0);

    if (otherId >= 0)
        params[filter->paramIndex[otherId]] = from;

    filter->setParams (params);
    filter->setTransitionLength (1 << 30);
    // Built from the defaults again, so the other value has to be written once more below, or it
    // would glide to its default.
    params = bandPassSet (*filter, 4000.0);

    if (otherId >= 0)
        params[filter->paramIndex[otherId]] = to;

    filter->setParams (params);
    processGlide (state, *filter);
}

// A design step whose prototype is designed anew: the order alternates.
template <class Design>
void prototypeDesignStep (benchmark::State& state)
{
    auto filter = std::make_unique<Dsp::FilterDesign<Design, 1>>();
    auto low = bandPassSet (*filter, 1000.0);
    auto high = low;
    // Only the order differs, 17 against 18. flip turns before it is read, so the first call gets
    // high.
    low[filter->paramIndex[Dsp::idOrder]] = order - 1;
    bool flip = false;

    for (auto _ : state)
    {
        filter->setParams ((flip = ! flip) ? high : low);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
}

using namespace Dsp;

void butterworthBandStopFrequencyGlide (benchmark::State& state)
{
    glidingSample<Butterworth::Design::BandStop<50>> (state, -1, 0.0, 0.0);
}

void besselBandStopFrequencyGlide (benchmark::State& state)
{
    glidingSample<Bessel::Design::BandStop<25>> (state, -1, 0.0, 0.0);
}

void legendreBandStopFrequencyGlide (benchmark::State& state)
{
    glidingSample<Legendre::Design::BandStop<25>> (state, -1, 0.0, 0.0);
}

void ellipticBandStopRippleGlide (benchmark::State& state)
{
    glidingSample<Elliptic::Design::BandStop<50>> (state, idRippleDb, 0.01, 1.0);
}

void chebyshevIBandShelfGainGlide (benchmark::State& state)
{
    glidingSample<ChebyshevI::Design::BandShelf<50>> (state, idGain, -6.0, 6.0);
}

void besselLowShelfGainGlide (benchmark::State& state)
{
    glidingSample<Bessel::Design::LowShelf<25>> (state, idGain, -6.0, 6.0);
}
} // namespace

BENCHMARK (idleBandPass);
BENCHMARK (idleSmoothedBandPass);
BENCHMARK (glidingBandPassSample);
BENCHMARK (bandPassDesignStep);

BENCHMARK (butterworthBandStopFrequencyGlide);
BENCHMARK (besselBandStopFrequencyGlide);
BENCHMARK (legendreBandStopFrequencyGlide);
BENCHMARK (ellipticBandStopRippleGlide);
BENCHMARK (chebyshevIBandShelfGainGlide);
BENCHMARK (besselLowShelfGainGlide);

// The same three band stops also run as glides above, so a design step can be set beside a glided
// sample.
BENCHMARK_TEMPLATE (prototypeDesignStep, Bessel::Design::BandStop<25>);
BENCHMARK_TEMPLATE (prototypeDesignStep, Legendre::Design::BandStop<25>);
BENCHMARK_TEMPLATE (prototypeDesignStep, Elliptic::Design::BandStop<50>);

BENCHMARK_MAIN();
