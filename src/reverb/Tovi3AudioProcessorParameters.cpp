// The host parameter set, declared once in a fixed order: hosts automate by index and states
// store by identifier, so neither may ever move.

#include "reverb/Tovi3AudioProcessor.h"

namespace
{
using VantLib::AudioParameterBoolWithChangeBroadcoaster;
using VantLib::AudioParameterChoiceWithChangeBroadcoaster;
using VantLib::AudioParameterFloatWithChangeBroadcoaster;
using VantLib::AudioProcessorParameterDB;

// Both ends apply to the dry and the wet gain alike. The default of 0 dB becomes a factor of
// 10^(0/20) = 1, which applyLevelStage skips once the glide has settled.
constexpr double lowestGainDecibels = -120.0;
constexpr double highestGainDecibels = 24.0;

/** Hands the parameter to the processor's list, which owns it from then on. */
template <typename Parameter>
Parameter* addTo (juce::AudioProcessor& processor, std::unique_ptr<Parameter> parameter)
{
    // The plain pointer is taken before release() empties the unique_ptr. It owns nothing and
    // stays valid only as long as the processor keeps the parameter.
    auto* added = parameter.get();
    processor.addParameter (parameter.release());
    return added;
}

std::unique_ptr<AudioProcessorParameterDB> makeGain (const juce::String& nameAndId)
{
    return std::make_unique<AudioProcessorParameterDB> (nameAndId, lowestGainDecibels, highestGainDecibels,
                                                        0.0);
}

std::unique_ptr<AudioParameterFloatWithChangeBroadcoaster>
makeFloat (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
           float defaultValue, const juce::String& label)
{
    return std::make_unique<AudioParameterFloatWithChangeBroadcoaster> (
        juce::ParameterID (id, 1), name, std::move (range), defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label));
}

std::unique_ptr<AudioParameterBoolWithChangeBroadcoaster>
makeBool (const juce::String& id, const juce::String& name, bool defaultValue)
{
    return std::make_unique<AudioParameterBoolWithChangeBroadcoaster> (juce::ParameterID (id, 1), name,
                                                                       defaultValue);
}

std::unique_ptr<AudioParameterChoiceWithChangeBroadcoaster>
makeChoice (const juce::String& id, const juce::String& name, const juce::StringArray& choices)
{
    // The default is index 0, so the first entry of a list is also what a new instance starts
    // with.
    return std::make_unique<AudioParameterChoiceWithChangeBroadcoaster> (juce::ParameterID (id, 1), name,
                                                                         choices, 0);
}
} // namespace

// Fills the list from index 0 upwards and keeps a plain pointer to the parameters the audio code
// reads directly. Each startParameterBlock call pads up to a fixed index, so a block can gain
// parameters inside its span without moving the blocks after it.
void Tovi3AudioProcessor::declareParameters()
{
    startParameterBlock (0);
    dryGain = addTo (*this, makeGain ("Dry Gain"));
    wetGain = addTo (*this, makeGain ("Wet Gain"));
    // The skew of 0.25 gives short delays most of the travel: the middle position yields 0.5^4 *
    // 2000 = 125 ms.
    preDelay = addTo (*this, makeFloat ("PREDELAY", "Pre-Delay", {0.0f, 2000.0f, 0.1f, 0.25f}, 0.0f, "ms"));
    // updateGlideTargets maps this to value / 200 - 0.5: 100 gives 0 and leaves the input alone, 0
    // gives -0.5 and folds both channels to their mean, 200 gives +0.5 and widens.
    stereoInputWidth = addTo (*this, makeFloat ("STEROIN", "Stereo-In", {0.0f, 200.0f, 1.0f}, 100.0f, "%"));
    dryOff = addTo (*this, makeBool ("DRYONOFF", "Dry Off", false));
    wetOff = addTo (*this, makeBool ("WETONOFF", "Wet Off", false));
    // The six parameters above hold indices 0 to 5. Filling 6 to 8 puts the equaliser bypass at 9,
    // the last index before the equaliser's block.
    addReservedParameters (9);
    equalizerBypass = addTo (*this, makeBool ("EQBYPASS", "Equalizer Bypass", false));

    // The equaliser's 8 bands of 16 parameters, with the default layout of 5 bands as their
    // defaults; their ids are their indices.
    startParameterBlock (10);
    // Takes the current list size, 10, so it must be built after the padding. Its 128 parameters
    // end at index 137, and the next block call fills 138 and 139.
    equalizer = std::make_unique<VantLib::Equalizer::Core> (equalizerOwner, 8, getParameters().size(),
                                                            analyzerConfiguration.get(), false);
    equalizer->resetToDefaultBands (true, 5);
    equalizer->createParameters (false, "eq");

    startParameterBlock (140);
    tremoloDropIn.init (*this);

    startParameterBlock (150);
    randomModulationDropIn.init (*this);

    startParameterBlock (170);
    dynamicsBypass = addTo (*this, makeBool ("DYNBYPASS", "Dynamics Bypass", true));
    // The order is part of the contract with processDynamics, which compares the index with
    // compressorMode (0) and gateMode (1) and lets the other entries pass the signal through.
    dynamicsMode = addTo (
        *this, makeChoice ("DYNMODE", "Mode", {"Comp", "Gate", "Reservered3", "Reservered4", "Reservered5"}));
    dynamicsSidechain = addTo (*this, makeChoice ("DYNSIDECHAIN", "Sidechain", {"Dry", "Wet"}));
    compressorDropIn.init (*this);

    startParameterBlock (180);
    gateDropIn.init (*this);

    startParameterBlock (190);
    modulationGain = addTo (*this, makeFloat ("MODGAIN", "Gain", {-24.0f, 24.0f, 0.1f}, 0.0f, "dB"));

    jassert (getParameters().size() == numParameters);
}

// Raises the list to exactly startIndex entries, so that the next parameter added gets that index.
// The assertions check this in debug builds only.
void Tovi3AudioProcessor::startParameterBlock (int startIndex)
{
    // A block that outgrew its span would move every later parameter.
    jassert (getParameters().size() <= startIndex);
    addReservedParameters (startIndex);
    jassert (getParameters().size() == startIndex);
}

// The target index is exclusive and the numbering starts at one: index 6 becomes "RESERVED7".
// Nothing is added when the list is already that long.
void Tovi3AudioProcessor::addReservedParameters (int targetIndex)
{
    for (int index = getParameters().size(); index < targetIndex; ++index)
    {
        const juce::String number (index + 1);
        addTo (*this, makeFloat ("RESERVED" + number, "Reserved " + number, {0.0f, 1.0f, 0.01f}, 0.0f, {}));
    }
}
