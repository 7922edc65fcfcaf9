/*
 * Pairs a printable label with a factory for each broadcasting parameter class, so a test can loop
 * over the table and treat the results alike through juce::AudioProcessorParameter. A second
 * helper gets from that common base to the juce::ChangeBroadcaster side of the same object. No
 * parameter is shared: each call of a factory makes a fresh one, which the caller owns.
 */
#pragma once

// One parameter of every broadcasting class, for tests that hold for all of them.

#include "parameters/AudioParameterBoolWithChangeBroadcoaster.h"
#include "parameters/AudioParameterChoiceWithChangeBroadcoaster.h"
#include "parameters/AudioParameterFloatWithChangeBroadcoaster.h"
#include "parameters/AudioParameterIntWithChangeBroadcoaster.h"
#include "parameters/AudioProcessorParameterDB.h"
#include "parameters/LogarithmicRange.h"

#include <functional>
#include <memory>
#include <vector>

namespace tovi::test
{

struct ParameterOfClass
{
    const char* className;
    std::function<std::unique_ptr<juce::AudioProcessorParameter>()> create;
};

inline std::vector<ParameterOfClass> makeParameterOfEveryClass()
{
    using namespace VantLib;

    return {
        {"float",
         []
         {
             return std::make_unique<AudioParameterFloatWithChangeBroadcoaster> (
                 juce::ParameterID ("F", 1), "Float", juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f),
                 50.0f);
         }},
        {"logarithmic float",
         []
         {
             // Same class as the plain float entry, but with a range from another factory, so
             // tests that loop over the table also cover a range not built from a fixed step.
             return std::make_unique<AudioParameterFloatWithChangeBroadcoaster> (
                 juce::ParameterID ("L", 1), "Log", LogarithmicRange::createRange (0.01f, 150.0f), 5.0f);
         }},
        {"bool",
         []
         {
             return std::make_unique<AudioParameterBoolWithChangeBroadcoaster> (juce::ParameterID ("B", 1),
                                                                                "Bool", true);
         }},
        {"int",
         []
         {
             return std::make_unique<AudioParameterIntWithChangeBroadcoaster> (juce::ParameterID ("I", 1),
                                                                               "Int", 1, 8, 3);
         }},
        {"choice",
         []
         {
             return std::make_unique<AudioParameterChoiceWithChangeBroadcoaster> (
                 juce::ParameterID ("C", 1), "Choice", juce::StringArray{"a", "b", "c", "d", "e"}, 2);
         }},
        {"decibel", [] { return std::make_unique<AudioProcessorParameterDB> ("D", -120.0, 24.0, 0.0); }},
    };
}

// The two JUCE bases are unrelated, so this casts across the object at run time. For a parameter
// that is no broadcaster the reference cast throws std::bad_cast; there is no null result to
// check.
inline juce::ChangeBroadcaster& broadcasterOf (juce::AudioProcessorParameter& parameter)
{
    return dynamic_cast<juce::ChangeBroadcaster&> (parameter);
}

} // namespace tovi::test
