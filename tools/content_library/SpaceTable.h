#pragma once

#include <array>
#include <cstdint>

#include <juce_core/juce_core.h>

/** The spaces and devices of the content library: one row per impulse file.

    Rooms are shoeboxes: size (length x, width y, height z, in metres), the two sources and the
    two microphones (metres from the corner at the origin), and the average absorption of their
    surfaces per octave band. A stereo file has one source, in the middle of the two positions
    given. Outdoor spaces have a ground plane at z = 0 and trees around the origin. Devices are
    mechanical reverbs: their decay per octave band is set on the unit.
*/
namespace ContentLibrary
{

constexpr int numBands = 6;

/** Octave band centres of every per-band column, in Hz. */
constexpr std::array<double, numBands> bandCentres{125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0};

using Bands = std::array<double, numBands>;

/** Attenuation of sound energy in air at 20 degrees Celsius and 50 % relative humidity, per
    metre of travel (the m of Eyring's formula with air). */
constexpr Bands airAttenuation{0.000101, 0.000302, 0.000629, 0.00107, 0.00227, 0.00684};

constexpr double speedOfSound = 343.0;
constexpr double sampleRate = 48000.0;

enum class Format
{
    stereo,    ///< 2 channels: the centre source heard at the left and the right microphone
    trueStereo ///< 4 channels: LL, LR, RL, RR (source, then microphone)
};

struct Vec3
{
    double x, y, z;
};

struct Room
{
    const char* name;
    Format format;
    bool retro;
    Vec3 size;
    Vec3 sourceLeft, sourceRight, micLeft, micRight;
    Bands absorption;
};

struct Outdoor
{
    const char* name;
    Format format;
    Vec3 sourceLeft, sourceRight, micLeft, micRight;
    Bands groundAbsorption;
    int numTrees;
    double nearestTree, farthestTree; ///< distance of the trees from the origin, metres
    Bands tailDecay;                  ///< T60 of the faint diffuse tail, seconds
    double tailLevelDb;               ///< energy of that tail against the direct sound's
};

enum class DeviceKind
{
    plate,
    spring
};

struct Device
{
    const char* name;
    DeviceKind kind;
    Format format;
    bool retro;
    Bands decay;    ///< T60 as set on the unit, seconds
    Vec3 size;      ///< plate: width, height and thickness in metres; spring: unused
    double delayMs; ///< spring: round trip of the shortest spring at 1 kHz; plate: unused
};

// clang-format off
inline constexpr std::array<Room, 29> rooms{{
    {"American Hall", Format::trueStereo, false, {45.0, 28.0, 16.0}, {8.1, 11.0, 1.6}, {8.1, 17.0, 1.6}, {23.8, 12.5, 3.0}, {23.8, 15.5, 3.0}, {0.233, 0.249, 0.265, 0.271, 0.284, 0.283}},
    {"Car Park Retro", Format::trueStereo, true, {60.0, 40.0, 2.6}, {10.8, 17.0, 1.4}, {10.8, 23.0, 1.4}, {31.8, 18.5, 1.7}, {31.8, 21.5, 1.7}, {0.063, 0.063, 0.064, 0.065, 0.068, 0.063}},
    {"Church Cabinet", Format::trueStereo, false, {8.0, 5.0, 4.5}, {1.4, 1.8, 1.6}, {1.4, 3.2, 1.6}, {4.2, 2.0, 2.9}, {4.2, 3.0, 2.9}, {0.090, 0.093, 0.100, 0.104, 0.111, 0.110}},
    {"Church medium", Format::trueStereo, false, {26.0, 14.0, 12.0}, {4.7, 4.9, 1.6}, {4.7, 9.1, 1.6}, {13.8, 5.6, 3.0}, {13.8, 8.4, 3.0}, {0.116, 0.119, 0.127, 0.129, 0.132, 0.120}},
    {"Church", Format::stereo, false, {50.0, 24.0, 20.0}, {9.0, 12.0, 1.6}, {9.0, 12.0, 1.6}, {26.5, 10.5, 3.0}, {26.5, 13.5, 3.0}, {0.129, 0.131, 0.138, 0.138, 0.139, 0.105}},
    {"Church", Format::trueStereo, false, {50.0, 24.0, 20.0}, {9.0, 9.0, 1.6}, {9.0, 15.0, 1.6}, {26.5, 10.5, 3.0}, {26.5, 13.5, 3.0}, {0.129, 0.131, 0.138, 0.138, 0.139, 0.105}},
    {"Club small", Format::trueStereo, false, {12.0, 9.0, 3.5}, {2.2, 3.2, 1.6}, {2.2, 5.8, 1.6}, {6.4, 3.6, 2.3}, {6.4, 5.4, 2.3}, {0.168, 0.187, 0.211, 0.210, 0.216, 0.224}},
    {"Concert Hall Arena", Format::trueStereo, false, {60.0, 42.0, 20.0}, {10.8, 18.0, 1.6}, {10.8, 24.0, 1.6}, {31.8, 19.5, 3.0}, {31.8, 22.5, 3.0}, {0.238, 0.253, 0.268, 0.273, 0.281, 0.263}},
    {"Concert Hall Square", Format::trueStereo, false, {30.0, 30.0, 15.0}, {5.4, 12.0, 1.6}, {5.4, 18.0, 1.6}, {15.9, 13.5, 3.0}, {15.9, 16.5, 3.0}, {0.221, 0.237, 0.243, 0.249, 0.260, 0.248}},
    {"Concert Hall medium", Format::trueStereo, false, {36.0, 22.0, 13.0}, {6.5, 8.0, 1.6}, {6.5, 14.0, 1.6}, {19.1, 9.5, 3.0}, {19.1, 12.5, 3.0}, {0.209, 0.223, 0.229, 0.235, 0.247, 0.237}},
    {"Drum Retro", Format::trueStereo, true, {9.0, 7.0, 4.0}, {1.6, 2.5, 1.6}, {1.6, 4.5, 1.6}, {4.8, 2.8, 2.6}, {4.8, 4.2, 2.6}, {0.166, 0.172, 0.179, 0.178, 0.182, 0.177}},
    {"Hamburg Tunnel", Format::trueStereo, false, {420.0, 7.0, 5.0}, {200.0, 2.3, 1.6}, {200.0, 4.7, 1.6}, {216.0, 2.5, 2.0}, {216.0, 4.5, 2.0}, {0.060, 0.059, 0.060, 0.061, 0.061, 0.051}},
    {"Jazz Chamber", Format::trueStereo, false, {10.0, 7.0, 4.5}, {1.8, 2.5, 1.6}, {1.8, 4.5, 1.6}, {5.3, 2.8, 2.9}, {5.3, 4.2, 2.9}, {0.134, 0.145, 0.157, 0.155, 0.158, 0.160}},
    {"Jazz Studio large", Format::trueStereo, false, {16.0, 12.0, 6.0}, {2.9, 4.2, 1.6}, {2.9, 7.8, 1.6}, {8.5, 4.8, 3.0}, {8.5, 7.2, 3.0}, {0.177, 0.190, 0.206, 0.203, 0.207, 0.207}},
    {"Jazz Studio small", Format::trueStereo, false, {8.0, 6.0, 3.5}, {1.4, 2.1, 1.6}, {1.4, 3.9, 1.6}, {4.2, 2.4, 2.3}, {4.2, 3.6, 2.3}, {0.163, 0.182, 0.206, 0.205, 0.211, 0.209}},
    {"Limbo", Format::trueStereo, false, {20.0, 15.0, 8.0}, {3.6, 5.2, 1.6}, {3.6, 9.8, 1.6}, {10.6, 6.0, 3.0}, {10.6, 9.0, 3.0}, {0.128, 0.127, 0.130, 0.127, 0.125, 0.108}},
    {"Living Room", Format::trueStereo, false, {6.0, 4.5, 2.6}, {1.1, 1.6, 1.4}, {1.1, 2.9, 1.4}, {3.2, 1.8, 1.7}, {3.2, 2.7, 1.7}, {0.148, 0.172, 0.187, 0.186, 0.192, 0.192}},
    {"Minibus", Format::trueStereo, false, {4.0, 1.9, 1.8}, {0.7, 0.7, 1.0}, {0.7, 1.2, 1.0}, {2.1, 0.8, 1.2}, {2.1, 1.1, 1.2}, {0.182, 0.207, 0.240, 0.260, 0.270, 0.278}},
    {"Planetarium", Format::trueStereo, false, {22.0, 22.0, 12.0}, {4.0, 8.0, 1.6}, {4.0, 14.0, 1.6}, {11.7, 9.5, 3.0}, {11.7, 12.5, 3.0}, {0.122, 0.126, 0.128, 0.124, 0.123, 0.101}},
    {"Recording Booth", Format::trueStereo, false, {2.5, 2.0, 2.4}, {0.6, 0.7, 1.3}, {0.6, 1.3, 1.3}, {1.6, 0.8, 1.6}, {1.6, 1.2, 1.6}, {0.225, 0.269, 0.309, 0.334, 0.333, 0.342}},
    {"Recording Studio small", Format::trueStereo, false, {7.0, 7.0, 3.5}, {1.3, 2.5, 1.6}, {1.3, 4.5, 1.6}, {3.7, 2.8, 2.3}, {3.7, 4.2, 2.3}, {0.200, 0.238, 0.267, 0.266, 0.275, 0.277}},
    {"Recording Studio", Format::trueStereo, false, {14.0, 10.0, 5.0}, {2.5, 3.5, 1.6}, {2.5, 6.5, 1.6}, {7.4, 4.0, 3.0}, {7.4, 6.0, 3.0}, {0.188, 0.217, 0.235, 0.233, 0.239, 0.232}},
    {"Stairway", Format::trueStereo, false, {5.0, 4.0, 22.0}, {1.5, 1.2, 1.6}, {1.5, 2.8, 1.6}, {3.2, 1.4, 9.0}, {3.2, 2.6, 9.0}, {0.057, 0.057, 0.058, 0.057, 0.057, 0.049}},
    {"Strings Retro", Format::stereo, true, {32.0, 20.0, 14.0}, {5.8, 10.0, 1.6}, {5.8, 10.0, 1.6}, {17.0, 8.5, 3.0}, {17.0, 11.5, 3.0}, {0.180, 0.193, 0.198, 0.202, 0.211, 0.196}},
    {"Strings Retro", Format::trueStereo, true, {32.0, 20.0, 14.0}, {5.8, 7.0, 1.6}, {5.8, 13.0, 1.6}, {17.0, 8.5, 3.0}, {17.0, 11.5, 3.0}, {0.180, 0.193, 0.198, 0.202, 0.211, 0.196}},
    {"Swimming Pool", Format::trueStereo, false, {25.0, 15.0, 7.0}, {4.5, 5.2, 1.6}, {4.5, 9.8, 1.6}, {13.2, 6.0, 3.0}, {13.2, 9.0, 3.0}, {0.101, 0.095, 0.093, 0.094, 0.096, 0.085}},
    {"Theatre", Format::trueStereo, false, {28.0, 20.0, 12.0}, {5.0, 7.0, 1.6}, {5.0, 13.0, 1.6}, {14.8, 8.5, 3.0}, {14.8, 11.5, 3.0}, {0.246, 0.264, 0.283, 0.279, 0.282, 0.284}},
    {"Vocal bright 80s Retro", Format::trueStereo, true, {30.0, 20.0, 12.0}, {5.4, 7.0, 1.6}, {5.4, 13.0, 1.6}, {15.9, 8.5, 3.0}, {15.9, 11.5, 3.0}, {0.235, 0.222, 0.209, 0.205, 0.193, 0.158}},
    {"Vocal rich Retro", Format::trueStereo, true, {22.0, 15.0, 10.0}, {4.0, 5.2, 1.6}, {4.0, 9.8, 1.6}, {11.7, 6.0, 3.0}, {11.7, 9.0, 3.0}, {0.149, 0.159, 0.177, 0.182, 0.192, 0.181}}
}};

inline constexpr std::array<Outdoor, 2> outdoors{{
    {"Clearing", Format::trueStereo, {-1.5, 0.0, 1.6}, {1.5, 0.0, 1.6}, {-0.8, 8.0, 1.8}, {0.8, 8.0, 1.8},
     {0.11, 0.26, 0.60, 0.69, 0.92, 0.99}, 60, 16.0, 24.0, {0.9, 0.9, 0.8, 0.7, 0.6, 0.5}, -14.0},
    {"Forest", Format::trueStereo, {-1.5, 0.0, 1.6}, {1.5, 0.0, 1.6}, {-0.8, 8.0, 1.8}, {0.8, 8.0, 1.8},
     {0.20, 0.40, 0.60, 0.75, 0.85, 0.90}, 240, 2.5, 45.0, {1.2, 1.1, 1.0, 0.9, 0.8, 0.6}, -9.0},
}};

inline constexpr std::array<Device, 3> devices{{
    {"Spring Reverb Retro", DeviceKind::spring, Format::trueStereo, true, {2.0, 2.4, 2.7, 2.6, 2.2, 1.75},
     {0.0, 0.0, 0.0}, 38.0},
    {"Vocal Plate medium Retro", DeviceKind::plate, Format::trueStereo, true, {2.2, 2.6, 2.8, 2.7, 2.4, 1.9},
     {2.0, 1.0, 0.0005}, 0.0},
    {"Vocal Plate small Retro", DeviceKind::plate, Format::trueStereo, true, {1.3, 1.6, 1.7, 1.6, 1.4, 1.1},
     {1.4, 0.7, 0.0005}, 0.0},
}};
// clang-format on

/** The file a row is written to: its name, " true stereo" or " stereo", ".tovi3". */
inline juce::String getFileName (const char* name, Format format)
{
    return juce::String (name) + (format == Format::trueStereo ? " true stereo" : " stereo") + ".tovi3";
}

inline int getNumChannels (Format format)
{
    return format == Format::trueStereo ? 4 : 2;
}

} // namespace ContentLibrary
