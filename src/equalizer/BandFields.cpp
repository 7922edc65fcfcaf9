/*
 * Supplies the names and reset values of a band's fields and the names of its channel modes. The
 * functions keep no state, and a number outside the known range gives a fallback instead of an
 * error: an empty name, no value or "unknown".
 */
#include "equalizer/BandFields.h"

#include <cmath>

namespace VantLib::Equalizer
{

namespace
{
// Indexed by BandField, so an entry moved or dropped here would give later fields the wrong names.
constexpr const char* fieldNames[numBandFields] = {
    "Filter Type",  "Frequency",        "Q", "Gain", "Bandwidth", "-",        "Slope", "Order", "Ripple dB",
    "Stop-band dB", "Transition Width", "-", "-",    "-",         "M/S Mode", "Bypass"};

// The geometric middle of the band frequency range, computed the way the host control maps it.
double middleBandFrequency()
{
    // The mean of the two logarithms leads to the square root of 10 * 48000, about 693 Hz.
    const double lowest = std::log (lowestBandFrequency);
    return std::exp ((std::log (highestBandFrequency) - lowest) * 0.5 + lowest);
}

constexpr int firstChannelMode = 3;
constexpr int numSingleChannels = 8;
} // namespace

juce::String getBandFieldName (int field)
{
    if (field < 0 || field >= numBandFields)
        return {};

    return fieldNames[field];
}

std::optional<double> getBandFieldResetValue (int field)
{
    switch (field)
    {
        case filterTypeField:
            return 0.0;
        case frequencyField:
            return middleBandFrequency();
        case qField:
            // Keeps the rounding of single precision: about 0.699999988, not the double 0.7.
            return static_cast<double> (0.7f);
        case gainField:
            return 0.0;
        case bandwidthField:
            return static_cast<double> (1.3f);
        case slopeField:
            return 1.0;
        case orderField:
            return 1.0;
        // The minima of the ranges, not the descriptors' defaults.
        case rippleDbField:
            return 0.001;
        case stopBandDbField:
            return 3.0;
        case transitionWidthField:
            return -16.0;
        case msModeField:
            return 0.0;
        case bypassField:
            return 0.0;
        default:
            return std::nullopt;
    }
}

juce::String getChannelModeName (int channelMode)
{
    switch (channelMode)
    {
        case 0:
            return "All";
        case 1:
            return "Mid";
        case 2:
            return "Side";
        case firstChannelMode:
            return "Left";
        case firstChannelMode + 1:
            return "Right";
        default:
            break;
    }

    // Reached by modes 5 to 10, which count their channels from 1: mode 5 gives 5 - 3 + 1,
    // "Channel 3", and mode 10 gives "Channel 8".
    if (channelMode > firstChannelMode + 1 && channelMode < firstChannelMode + numSingleChannels)
        return "Channel " + juce::String (channelMode - firstChannelMode + 1);

    return "unknown";
}

} // namespace VantLib::Equalizer
