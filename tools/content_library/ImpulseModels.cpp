/*
 * Turns the table rows for rooms, outdoor spaces and devices into multichannel impulse responses.
 * Rooms, outdoor spaces and plates are each described per channel as a ChannelPlan of discrete
 * arrivals and a decaying tail, which the caller's BandSynthesiser renders; springs hand it a
 * frequency response instead. Channel order comes from getChannelPaths, and random choices come
 * from seeds derived from the file name, so a row keeps its result until its name or values
 * change. The channels of one file share one length, because assemble joins them and sets the
 * common peak last.
 */
#include "content_library/ImpulseModels.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace ContentLibrary
{
namespace
{
constexpr double modelPi = 3.14159265358979323846;

/** How much longer than its longest T60 an impulse runs: it ends below -69 dB. */
constexpr double lengthPerDecay = 1.15;

/** Peak of the loudest channel of every file. */
constexpr float peakLevel = 0.5f;

/** Steel, for the plate's bending waves: speed of longitudinal waves in a plate, m/s. */
constexpr double plateLongitudinalSpeed = 5300.0;

/** Bandwidth of the retro units: an early digital reverb's converters. */
constexpr double retroLowCutHz = 60.0;
constexpr double retroHighCutHz = 9000.0;

// Renaming a file changes its noise, and for outdoor spaces also its trees. Channel -1 is taken by
// renderOutdoor for the tree positions, so those never share a seed string with a channel's noise.
std::uint64_t seedFor (const juce::String& fileName, int channel)
{
    // FNV-1a over the file name, then the channel: every file and channel its own noise.
    std::uint64_t hash = 14695981039346656037ull;

    for (auto c : fileName + ":" + juce::String (channel))
    {
        // A whole character goes in at each step, not a byte, and the multiplication wraps modulo
        // 2^64 by design of the hash.
        hash ^= (std::uint64_t) c;
        hash *= 1099511628211ull;
    }

    return hash;
}

int samplesFor (double seconds)
{
    return (int) std::ceil (seconds * sampleRate);
}

// The attenuation applies to energy, so amplitude takes half the exponent: 0.00684 per metre over
// 100 m leaves exp (-0.342), about 0.71.
SynthesisBands airGains (double metres)
{
    const auto air = getSynthesisAirAttenuation();
    SynthesisBands gains{};

    for (size_t b = 0; b < gains.size(); ++b)
        gains[b] = std::exp (-air[b] * metres / 2.0);

    return gains;
}

/** A point source heard at a distance: 1 / distance (1 at 1 m), less the air on the way. */
Arrival spherical (double metres)
{
    auto gains = airGains (metres);

    // The distance must be above zero, so a source and a microphone may not share a position.
    for (auto& g : gains)
        g /= metres;

    return {metres / speedOfSound, gains};
}

/** The centre frequency of a synthesis band. */
double getSynthesisBandCentre (int band)
{
    // Band 1 is the table's first band at 125 Hz; band 0 lies an octave below it, at 62.5 Hz.
    return 125.0 * std::pow (2.0, band - 1);
}

// Picks the first band whose upper edge lies above the frequency, so a frequency exactly on an
// edge belongs to the band above. Anything beyond the last edge falls into the last band, which
// keeps the result a valid index.
int getSynthesisBandOf (double frequency)
{
    for (int b = 0; b < numSynthesisBands; ++b)
        if (frequency < getSynthesisBandHigh (b))
            return b;

    return numSynthesisBands - 1;
}

double maxOf (const Bands& bands)
{
    return *std::max_element (bands.begin(), bands.end());
}

/** Scales every channel by one factor so that the loudest sample has peakLevel. */
juce::AudioBuffer<float> assemble (const std::vector<std::vector<float>>& channels)
{
    // The first channel sets the length for all of them, so no other channel may be shorter.
    const int length = channels.empty() ? 0 : (int) channels.front().size();
    juce::AudioBuffer<float> buffer ((int) channels.size(), length);
    float peak = 0.0f;

    for (const auto& channel : channels)
        for (auto x : channel)
            peak = std::max (peak, std::abs (x));

    // One factor for the whole file keeps the level differences between its channels. A peak of
    // 2.0 gives a gain of 0.25; silence keeps a gain of 1 instead of dividing by zero.
    const float gain = peak > 0.0f ? peakLevel / peak : 1.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, channels[(size_t) c][(size_t) i] * gain);

    return buffer;
}

// Mirrors a position in the two walls of one axis, |index| times in all. With size 10 and position
// 3, index 0 gives 3, index 1 gives 17 (mirrored at 10), index -1 gives -3 (mirrored at 0) and
// index 2 gives 23.
double imageCoordinate (int index, double position, double size)
{
    return index * size + (index % 2 == 0 ? position : size - position);
}
} // namespace

//==============================================================================
double distance (Vec3 a, Vec3 b)
{
    return std::sqrt ((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Stereo ignores sourceRight, so its rows must already hold the centre position in sourceLeft.
// renderSpring relies on this order without calling the function: it takes channels 1 and 2 of
// four as the cross channels.
std::vector<ChannelPath> getChannelPaths (Format format, Vec3 sourceLeft, Vec3 sourceRight, Vec3 micLeft,
                                          Vec3 micRight)
{
    if (format == Format::stereo)
        return {{sourceLeft, micLeft}, {sourceLeft, micRight}};

    return {{sourceLeft, micLeft}, {sourceLeft, micRight}, {sourceRight, micLeft}, {sourceRight, micRight}};
}

// A volume of 70.2 cubic metres gives 8.4 ms; 20160 would give 142 ms and is held at 100 ms.
double getMixingTime (double volume)
{
    return std::clamp (std::sqrt (volume) * 0.001, 0.005, 0.1);
}

// For 2.5 x 2.0 x 2.4 m the volume is 12 and the surface 31.6; an absorption of 0.225 then gives
// about 0.24 s. renderRoom repeats the formula on the wider synthesis bands and takes only the
// file length from here, so a change to one belongs in both.
Bands getEyringDecay (const Room& room)
{
    const auto [x, y, z] = room.size;
    const double volume = x * y * z;
    const double surface = 2.0 * (x * y + x * z + y * z);
    Bands decay{};

    for (size_t b = 0; b < decay.size(); ++b)
        decay[b] = 24.0 * std::log (10.0) / speedOfSound * volume /
                   (-surface * std::log (1.0 - room.absorption[b]) + 4.0 * airAttenuation[b] * volume);

    return decay;
}

//==============================================================================
juce::AudioBuffer<float> renderRoom (const Room& room, BandSynthesiser& synthesiser)
{
    const auto size = room.size;
    const double volume = size.x * size.y * size.z;
    const double surface = 2.0 * (size.x * size.y + size.x * size.z + size.y * size.z);
    const auto absorption = extendBands (room.absorption);
    const auto air = getSynthesisAirAttenuation();
    const double mixingTime = getMixingTime (volume);
    const auto fileName = getFileName (room.name, room.format);

    ChannelPlan common;
    common.texture = room.retro ? Texture::grainy : Texture::smooth;
    common.lowCutHz = room.retro ? retroLowCutHz : 0.0;
    common.highCutHz = room.retro ? retroHighCutHz : 0.0;
    // The tail rises over the same span after the direct sound in which image sources are
    // collected below, so one takes over from the other.
    common.tailRiseSeconds = mixingTime;

    for (size_t b = 0; b < numSynthesisBands; ++b)
    {
        common.tailDecay[b] = 24.0 * std::log (10.0) / speedOfSound * volume /
                              (-surface * std::log (1.0 - absorption[b]) + 4.0 * air[b] * volume);
        // Absorption must lie strictly between 0 and 1: 1 divides by zero here, and 0 makes the
        // tail's energy infinite. With a surface of 31.6 and an absorption of 0.225 the room
        // constant is 9.17 and the tail energy 5.48.
        const double roomConstant = surface * absorption[b] / (1.0 - absorption[b]);
        common.tailEnergy[b] = 16.0 * modelPi / roomConstant;
    }

    const auto paths =
        getChannelPaths (room.format, room.sourceLeft, room.sourceRight, room.micLeft, room.micRight);
    double latestDirect = 0.0;

    for (const auto& path : paths)
        latestDirect = std::max (latestDirect, distance (path.source, path.microphone) / speedOfSound);

    // Counted from the latest direct sound, so that the farthest channel also has its full decay
    // and all channels get the length assemble expects.
    common.numSamples = samplesFor (latestDirect + lengthPerDecay * maxOf (getEyringDecay (room)) + 0.05);
    std::vector<std::vector<float>> channels;

    for (int c = 0; c < (int) paths.size(); ++c)
    {
        const auto [source, microphone] = paths[(size_t) c];
        auto plan = common;
        const auto direct = spherical (distance (source, microphone));
        plan.arrivals.push_back (direct);
        plan.tailStart.fill (direct.seconds);
        plan.seed = seedFor (fileName, c);

        // Image sources of the shoebox until the field is diffuse.
        const double reach = speedOfSound * (direct.seconds + mixingTime);
        // An image with index i is at least (|i| - 1) * size away from a microphone inside the
        // room, so this range misses none. A reach of 5 m in a 2 m width gives 4, and already
        // index 4 is at least 6 m away.
        const int nx = (int) std::ceil (reach / size.x) + 1;
        const int ny = (int) std::ceil (reach / size.y) + 1;
        const int nz = (int) std::ceil (reach / size.z) + 1;

        for (int i = -nx; i <= nx; ++i)
            for (int j = -ny; j <= ny; ++j)
                for (int k = -nz; k <= nz; ++k)
                {
                    // Index 0 on every axis is the source itself, which is in the plan as the
                    // direct sound.
                    if (i == 0 && j == 0 && k == 0)
                        continue;

                    const Vec3 image{imageCoordinate (i, source.x, size.x),
                                     imageCoordinate (j, source.y, size.y),
                                     imageCoordinate (k, source.z, size.z)};
                    const double metres = distance (image, microphone);

                    // The loops cover a box; this keeps only the sphere of images heard within the
                    // mixing time.
                    if (metres > reach)
                        continue;

                    auto arrival = spherical (metres);
                    const int bounces = std::abs (i) + std::abs (j) + std::abs (k);

                    // Each bounce keeps 1 - absorption of the energy, hence its square root in
                    // amplitude: at 0.19 one bounce leaves 0.9 and two leave 0.81.
                    for (size_t b = 0; b < numSynthesisBands; ++b)
                        arrival.gains[b] *= std::pow (1.0 - absorption[b], bounces / 2.0);

                    plan.arrivals.push_back (arrival);
                }

        channels.push_back (synthesiser.render (plan));
    }

    return assemble (channels);
}

//==============================================================================
juce::AudioBuffer<float> renderOutdoor (const Outdoor& space, BandSynthesiser& synthesiser)
{
    const auto fileName = getFileName (space.name, space.format);
    const auto ground = extendBands (space.groundAbsorption);

    // Trees scatter more the shorter the wave is against their trunks.
    const SynthesisBands scattering{0.03, 0.03, 0.05, 0.07, 0.1, 0.12, 0.12, 0.12, 0.12};

    // Drawn once before the channel loop, so all channels hear the same trees. Each tree takes two
    // draws, radius then angle; another draw in between would move the trees.
    std::mt19937_64 random (seedFor (fileName, -1));
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::vector<Vec3> trees;

    for (int t = 0; t < space.numTrees; ++t)
    {
        // Evenly over the ring's area.
        const double r2 = unit (random);
        // Interpolating the squared radius keeps the density even. Between 16 and 24 m a draw of
        // 0.5 gives sqrt (416), about 20.4 m, a little outside the middle.
        const double radius =
            std::sqrt (space.nearestTree * space.nearestTree + r2 * (space.farthestTree * space.farthestTree -
                                                                     space.nearestTree * space.nearestTree));
        const double angle = 2.0 * modelPi * unit (random);
        trees.push_back ({radius * std::cos (angle), radius * std::sin (angle), 1.5});
    }

    const auto paths =
        getChannelPaths (space.format, space.sourceLeft, space.sourceRight, space.micLeft, space.micRight);
    double latestDirect = 0.0;

    for (const auto& path : paths)
        latestDirect = std::max (latestDirect, distance (path.source, path.microphone) / speedOfSound);

    // The way to the farthest tree and back, with 10 m to spare each way for sources and
    // microphones away from the origin. For 24 m that is 0.20 s, so with a T60 of 0.9 s the tail
    // decides the length.
    const double longestEcho = 2.0 * (space.farthestTree + 10.0) / speedOfSound;
    const int numSamples =
        samplesFor (std::max (latestDirect + lengthPerDecay * maxOf (space.tailDecay), longestEcho) + 0.05);
    std::vector<std::vector<float>> channels;

    for (int c = 0; c < (int) paths.size(); ++c)
    {
        const auto [source, microphone] = paths[(size_t) c];
        ChannelPlan plan;
        plan.numSamples = numSamples;
        plan.seed = seedFor (fileName, c);

        const auto direct = spherical (distance (source, microphone));
        plan.arrivals.push_back (direct);

        // Mirroring the source in the ground plane at z = 0 gives the reflected path its length.
        auto groundReflection = spherical (distance ({source.x, source.y, -source.z}, microphone));

        for (size_t b = 0; b < numSynthesisBands; ++b)
            groundReflection.gains[b] *= std::sqrt (1.0 - ground[b]);

        plan.arrivals.push_back (groundReflection);

        for (const auto& tree : trees)
        {
            const double in = distance (source, tree), out = distance (tree, microphone);

            // A tree right at a source or microphone would be heard as part of it.
            if (in < 1.5 || out < 1.5)
                continue;

            auto echo = spherical (in + out);

            // The wave spreads once on its way to the tree and again from there, so the factor
            // replaces the 1 / (in + out) of spherical with 1 / (in * out). For 10 m and 20 m that
            // is 1 / 200 instead of 1 / 30, before scattering.
            for (size_t b = 0; b < numSynthesisBands; ++b)
                echo.gains[b] *= scattering[b] * (in + out) / (in * out);

            plan.arrivals.push_back (echo);
        }

        plan.tailDecay = extendBands (space.tailDecay);
        const double directEnergy = 1.0 / std::pow (direct.seconds * speedOfSound, 2.0);
        // The level is a ratio of energies, hence the division by 10: -14 dB is 0.040 of the
        // direct sound's energy, which is taken here without air loss.
        plan.tailEnergy.fill (std::pow (10.0, space.tailLevelDb / 10.0) * directEnergy);
        plan.tailStart.fill (direct.seconds);
        plan.tailRiseSeconds = 0.03;

        channels.push_back (synthesiser.render (plan));
    }

    return assemble (channels);
}

//==============================================================================
namespace
{
juce::AudioBuffer<float> renderPlate (const Device& device, BandSynthesiser& synthesiser)
{
    const auto fileName = getFileName (device.name, device.format);
    const double width = device.size.x, height = device.size.y;
    const double radiusOfGyration = device.size.z / std::sqrt (12.0);

    // Drivers on the left of the plate, pickups on the right.
    const Vec3 driverLeft{0.3 * width, 0.38 * height, 0.0}, driverRight{0.3 * width, 0.62 * height, 0.0};
    const Vec3 pickupLeft{0.72 * width, 0.3 * height, 0.0}, pickupRight{0.72 * width, 0.7 * height, 0.0};
    const auto paths = getChannelPaths (device.format, driverLeft, driverRight, pickupLeft, pickupRight);

    ChannelPlan common;
    common.numSamples = samplesFor (lengthPerDecay * maxOf (device.decay) + 0.1);
    common.tailDecay = extendBands (device.decay);
    // A plate has no discrete arrivals, so only the balance between bands counts; assemble sets
    // the final level.
    common.tailEnergy.fill (1.0);
    common.tailRiseSeconds = 0.004;
    common.texture = device.retro ? Texture::grainy : Texture::smooth;
    common.lowCutHz = device.retro ? retroLowCutHz : 0.0;
    common.highCutHz = device.retro ? retroHighCutHz : 0.0;

    std::vector<std::vector<float>> channels;

    for (int c = 0; c < (int) paths.size(); ++c)
    {
        auto plan = common;
        // LL and RR have equal travel, as do LR and RL, so only the seed tells the channels of
        // such a pair apart.
        plan.seed = seedFor (fileName, c);
        const double metres = distance (paths[(size_t) c].source, paths[(size_t) c].microphone);

        for (int b = 0; b < numSynthesisBands; ++b)
        {
            // Group velocity of bending waves: twice their phase velocity sqrt (omega kappa cL).
            const double omega = 2.0 * modelPi * getSynthesisBandCentre (b);
            // On the 2 x 1 m plate, 0.5 mm thick, the 0.84 m from left driver to left pickup take
            // about 24 ms at 62.5 Hz (35 m/s) but 3 ms at 4 kHz (277 m/s).
            const double groupVelocity = 2.0 * std::sqrt (omega * radiusOfGyration * plateLongitudinalSpeed);
            plan.tailStart[(size_t) b] = metres / groupVelocity;
        }

        channels.push_back (synthesiser.render (plan));
    }

    return assemble (channels);
}

juce::AudioBuffer<float> renderSpring (const Device& device, BandSynthesiser& synthesiser)
{
    const auto fileName = getFileName (device.name, device.format);
    const auto decay = extendBands (device.decay);
    const int numSamples = samplesFor (lengthPerDecay * maxOf (device.decay) + 0.1);
    // The feedback loop rings on without end, and whatever outlasts the transform wraps round to
    // its start. At twice the file's length the decay is near -138 dB, so the wrapped part stays
    // far below the impulse.
    const int fftSize = RealFft::sizeFor (2 * numSamples);

    // Each channel its own spring; the cross channels (LR, RL) are coupled more weakly.
    const std::array<double, 4> lengths{1.0, 1.13, 1.07, 1.21};
    const int numChannels = getNumChannels (device.format);
    std::vector<std::vector<float>> channels;

    for (int c = 0; c < numChannels; ++c)
    {
        std::mt19937_64 random (seedFor (fileName, c));
        // Varies the length by at most 1 % either way; nothing else in a spring is random.
        const double jitter = 1.0 + 0.02 * (std::uniform_real_distribution<double> (0.0, 1.0) (random) - 0.5);
        const double roundTrip = device.delayMs * 0.001 * lengths[(size_t) c] * jitter;
        // In a stereo file channel 1 is the right microphone of the only source, so it keeps full
        // coupling.
        const bool cross = numChannels == 4 && (c == 1 || c == 2);
        const double coupling = cross ? 0.5 : 1.0;

        // Low frequencies travel the spring more slowly, so every echo is a falling chirp: the
        // round trip takes roundTrip * (0.6 + 0.8 / (1 + sqrt (f / 1 kHz))), and the phase is its
        // integral over frequency.
        const auto response = [=] (double f) -> std::complex<double>
        {
            if (f <= 0.0)
                return {};

            const double u = std::sqrt (f / 1000.0);
            // The factor is exactly 1 at 1 kHz, where delayMs is specified. A trip of 38 ms takes
            // 43 ms at 250 Hz and 33 ms at 4 kHz.
            const double groupDelay = roundTrip * (0.6 + 0.8 / (1.0 + u));
            const double cycles = roundTrip * (0.6 * f + 1600.0 * (u - std::log1p (u)));
            // Loses 60 dB, a factor of 10^-3 in amplitude, per T60: 38 ms against 2.6 s gives
            // 0.904. Delay and decay must be positive to keep this below 1, or the division by 1 -
            // loop can blow up.
            const double loopGain =
                std::pow (10.0, -3.0 * groupDelay / decay[(size_t) getSynthesisBandOf (f)]);
            const double highPass = std::pow (f / 90.0, 2.0) / std::sqrt (1.0 + std::pow (f / 90.0, 4.0));
            const double lowPass = 1.0 / std::sqrt (1.0 + std::pow (f / 6000.0, 4.0));
            const auto halfWay = std::polar (1.0, -modelPi * cycles);
            const auto loop = std::polar (loopGain, -2.0 * modelPi * cycles);

            // Expanded as a series, the echoes come after 0.5, 1.5, 2.5 round trips, each weaker
            // than the last by loopGain: at 1 kHz and 38 ms that is 19, 57 and 95 ms.
            return coupling * highPass * lowPass * halfWay / (1.0 - loop);
        };

        channels.push_back (synthesiser.renderResponse (numSamples, fftSize, response,
                                                        device.retro ? retroLowCutHz : 0.0,
                                                        device.retro ? retroHighCutHz : 0.0));
    }

    return assemble (channels);
}
} // namespace

juce::AudioBuffer<float> renderDevice (const Device& device, BandSynthesiser& synthesiser)
{
    return device.kind == DeviceKind::plate ? renderPlate (device, synthesiser)
                                            : renderSpring (device, synthesiser);
}

} // namespace ContentLibrary
