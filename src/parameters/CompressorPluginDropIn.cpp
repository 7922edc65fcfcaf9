#include "parameters/CompressorPluginDropIn.h"

#include "parameters/LogarithmicRange.h"

namespace VantLib
{
namespace
{
/** "1:" and the ratio with two decimals, whatever length the caller allows. */
juce::String ratioToText (float ratio, int)
{
    return "1:" + juce::String (ratio, 2);
}

/** The number after the last ":" ("1:4" and "4" both give 4). */
float textToRatio (const juce::String& text)
{
    return text.fromLastOccurrenceOf (":", false, false).getFloatValue();
}
} // namespace

void CompressorPluginDropIn::createParameters()
{
    threshold =
        addFloat ("DYN_THRESHOLD", "Threshold", linear (-72.0f, 12.0f, 0.1f), -20.0f, labelled ("dB"));
    ratio = addFloat ("DYN_RATIO", "Ratio", LogarithmicRange::createRange (1.0f, 20.0f), 2.0f,
                      juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction (ratioToText)
                          .withValueFromStringFunction (textToRatio));
    attackTime = addTime ("ATTACK_TIME", "Attack", 0.01f, 150.0f, 5.0f);
    releaseTime = addTime ("RELEASE_TIME", "Release", 10.0f, 2500.0f, 200.0f);
    rmsWindow = addTime ("RMS_WINDOW", "RMS Window", 0.01f, 50.0f, 1.0f);
}

} // namespace VantLib
