#pragma once

#include "content_library/RealFft.h"
#include "content_library/SpaceTable.h"

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ContentLibrary
{

/** The bands an impulse is built in: the octave below 125 Hz (and everything under it), the six
    octaves of the table, the 8 kHz octave and everything above 11.3 kHz. The tail of each band
    is an exact range of FFT bins of stationary noise, shaped afterwards by the band's envelope,
    so that it decays exactly as planned for the band. */
constexpr int numSynthesisBands = 9;
using SynthesisBands = std::array<double, numSynthesisBands>;

/** Edges of synthesis band b in Hz (the octave edges fc / sqrt 2 and fc * sqrt 2). */
double getSynthesisBandLow (int band);
double getSynthesisBandHigh (int band);

/** A table column for the synthesis bands: the lowest band repeats 125 Hz, the top two 4 kHz. */
SynthesisBands extendBands (const Bands& bands);

/** Air attenuation per metre for the synthesis bands, the table's extended to 8 and 16 kHz. */
SynthesisBands getSynthesisAirAttenuation();

/** One arrival (the direct sound or a reflection): its time and its gain at every band centre;
    between the centres the gain changes smoothly. */
struct Arrival
{
    double seconds;
    SynthesisBands gains;
};

/** What the diffuse tail is made of: dense Gaussian noise, or sparse pulses of random sign
    (velvet noise), which sounds grainier. */
enum class Texture
{
    smooth,
    grainy
};

/** Everything one channel of an impulse is built from. */
struct ChannelPlan
{
    int numSamples = 0;
    std::vector<Arrival> arrivals;

    /** The diffuse tail per band: its T60, its energy against that of a unit impulse in the same
        band, and where it starts; it rises linearly over tailRiseSeconds, then decays. */
    SynthesisBands tailDecay{};
    SynthesisBands tailEnergy{};
    SynthesisBands tailStart{};
    double tailRiseSeconds = 0.01;

    Texture texture = Texture::smooth;
    std::uint64_t seed = 0;

    /** Above 0: the impulse is band-limited to this range (smooth half-octave slopes). */
    double lowCutHz = 0.0, highCutHz = 0.0;
};

/** Builds impulse channels: the bands' tails, then the arrivals, each a short filter with the
    arrival's gain per band. The same plan always gives the same samples. */
class BandSynthesiser
{
public:
    std::vector<float> render (const ChannelPlan& plan);

    /** An impulse given by its frequency response (a device with feedback), sampled at the bins
        of an FFT of fftSize points and band-limited like a plan; the first numSamples samples. */
    std::vector<float> renderResponse (int numSamples, int fftSize,
                                       const std::function<std::complex<double> (double frequency)>& response,
                                       double lowCutHz, double highCutHz);

private:
    RealFft& getFft (int size);
    static void applyBandLimit (std::complex<float>* bins, int numBins, int fftSize, double lowCutHz,
                                double highCutHz);

    std::map<int, std::unique_ptr<RealFft>> ffts;
};

} // namespace ContentLibrary
