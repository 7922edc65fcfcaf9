/*
 * Builds a linear-phase FIR on a background thread and runs blocks through it. threadInit
 * multiplies the bands' magnitudes into a spectrum, transforms it to an impulse, windows that and
 * loads it into a convolution. Storing the convolution in fir is the last step; until then
 * processBlock leaves the audio unchanged and reset does nothing.
 */
#include "equalizer/FIRKernel.h"

#include "dsp_filters/Filter.h"
#include "equalizer/FilterTypes.h"
#include "windows/AnalysisWindows.h"

#include <algorithm>
#include <cmath>

namespace VantLib::Equalizer
{

namespace
{
/** The partitioned convolution from this many taps on. */
constexpr int partitionedFromTaps = 256;
} // namespace

FIRKernel::~FIRKernel()
{
    // The build reads the configuration and band members, so it has to end before they are
    // destroyed.
    stopBuild();
}

void FIRKernel::threadInit()
{
    // The precision refines the frequency grid without adding taps: order 6 with precision 2 gives
    // 64 taps from a 256-point FFT with numBins = 128.
    const int order = configuration.getOrder();
    const int fftOrder = order + configuration.getCalcPrecision();
    const int fftSize = 1 << fftOrder;
    const int numTaps = 1 << order;
    const int numBins = fftSize / 2;

    // Bins 0 to numBins as (real, imaginary) pairs, flat to begin with.
    auto spectrum = std::make_unique<juce::AudioBuffer<float>> (1, 2 * fftSize);
    // Also zeroes the imaginary parts, which stay 0: a purely real spectrum is what makes the
    // impulse symmetric.
    spectrum->clear();
    auto* bins = spectrum->getWritePointer (0);

    for (int k = 0; k <= numBins; ++k)
        bins[2 * k] = 1.0f;

    for (int j = 0; j <= lastBandIndex && ! threadShouldExit(); ++j)
    {
        // A copy, so that the doubled design rate does not alter the stored parameters that
        // isEquivalentTo compares.
        auto band = bandParameters[(size_t) j];
        band.designSampleRate = 2.0 * band.sampleRate;

        if (band.type == noFilterType || band.bypass || band.phaseMode != 1)
            continue;

        Dsp::Filter* made = nullptr;
        Core::createFilterDesigns (band.type, &made, nullptr);
        const std::unique_ptr<Dsp::Filter> design (made);

        // A type without a design leaves the spectrum as it is.
        if (design == nullptr)
            continue;

        Core::Filter::applyParameters (*design, band);

        // At twice the rate, 0.25 is the equaliser's Nyquist frequency.
        for (int k = 0; k <= numBins; ++k)
        {
            // The last bin gives 0.25 of the doubled rate: at 48 kHz that is 0.25 * 96000 = 24000
            // Hz. Only the magnitude is multiplied in, so the design's phase is dropped.
            const auto response = design->response ((double) k / numBins * 0.25);
            bins[2 * k] *= std::hypot ((float) response.real(), (float) response.imag());
        }
    }

    juce::dsp::FFT fft (fftOrder);
    fft.performRealOnlyInverseTransform (bins);

    // The zero-phase impulse, symmetric about sample 0, moved to centre at tap numTaps / 2.
    auto taps = std::make_unique<juce::AudioBuffer<float>> (juce::jmax (1, numChannels), numTaps);
    const int shift = (numTaps / 2) % fftSize;

    // The impulse wraps around the FFT buffer. With 64 taps and 64 points, tap 0 reads sample 32,
    // tap 31 sample 63 and tap 32 sample 0; fftSize is added because % keeps the sign of a
    // negative number.
    for (int i = 0; i < numTaps; ++i)
        taps->setSample (0, i, bins[((i - shift) % fftSize + fftSize) % fftSize]);

    {
        // Refers to channel 0 of the taps without copying, so the window works in place; the loop
        // below then copies the windowed taps to the other channels.
        juce::AudioBuffer<float> first (taps->getArrayOfWritePointers(), 1, numTaps);
        windowForCode (configuration.getWindowType()).applyTo (first);
    }

    for (int c = 1; c < taps->getNumChannels(); ++c)
        taps->copyFrom (c, 0, *taps, 0, 0, numTaps);

    std::unique_ptr<Convolution<float>> convolution;
    Convolution<float>::create (convolution, numTaps < partitionedFromTaps
                                                 ? Convolution<float>::timeDomainType
                                                 : Convolution<float>::partitionedType);
    // Read before the call below, which moves taps away.
    const int channels = taps->getNumChannels();
    convolution->prepare (channels, channels, std::move (taps), nullptr, 0);
    fir = std::move (convolution);
}

void FIRKernel::processBlock (AudioView out, const AudioView*)
{
    if (fir == nullptr)
        return;

    constexpr int maxChannels = 16;
    std::array<float*, maxChannels> channels{};
    // Bounded by the pointer array, the block and the channels the convolution was prepared for;
    // further channels of the block are left as they are.
    const int count = std::min ({maxChannels, (int) out.getNumChannels(), juce::jmax (1, numChannels)});

    for (int c = 0; c < count; ++c)
        channels[(size_t) c] = out.getChannelPointer ((size_t) c);

    fir->process ((int) out.getNumSamples(), channels.data(), count);
}

void FIRKernel::reset()
{
    if (fir != nullptr)
        fir->reset();
}

bool FIRKernel::isEquivalentTo (FIRKernel* other)
{
    if (other == nullptr || oversamplingFactor != other->oversamplingFactor ||
        ! configuration.hasSameValues (other->configuration) || numChannels != other->numChannels ||
        lastBandIndex != other->lastBandIndex)
        return false;

    // Entries after lastBandIndex take no part in the build, so differences there do not count.
    for (int j = 0; j <= lastBandIndex; ++j)
        if (bandParameters[(size_t) j] != other->bandParameters[(size_t) j])
            return false;

    return true;
}

} // namespace VantLib::Equalizer
