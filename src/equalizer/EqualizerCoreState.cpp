/*
 * Writes the core's state to a ValueTree and restores it. Each band gets a numbered node with its
 * mid/side flags and a child for phaseMode and gainQLink; the settings' own tree and a node with
 * the three FIR values stand beside them. No other field of the band record is written here.
 * readState finds nodes by name, so their order does not matter, and it falls back to a default
 * for a missing band or FIR value.
 */
#include "equalizer/EqualizerCore.h"
#include "equalizer/EqualizerCoreEqSettings.h"
#include "equalizer/EqualizerCoreFilter.h"

namespace VantLib::Equalizer
{

namespace
{
const juce::Identifier stateType{"EqualizerCore"};
const juce::Identifier filterParameterType{"FilterParameter"};
const juce::Identifier phaseModeKey{"PhaseMode"};
const juce::Identifier gainQLinkKey{"GainQLink"};
const juce::Identifier firConfigurationType{"FIRConfiguration"};
const juce::Identifier orderKey{"Order"};
const juce::Identifier calcPrecisionKey{"CalcPrecision"};
const juce::Identifier windowTypeKey{"WindowType"};

constexpr int defaultPhaseMode = 0;
constexpr int defaultGainQLink = 1;

// Writing and reading both build the name here; a changed text would no longer find the bands of
// states already stored.
juce::String bandNodeName (int band)
{
    return "FilterBand_" + juce::String (band);
}

juce::Identifier msChannelKey (int pair)
{
    return "MsCh" + juce::String (pair);
}

// Applies when a stored band lacks the flag: the first pair is active and the others are not.
bool msChannelDefault (int pair)
{
    return pair == 0;
}
} // namespace

juce::ValueTree Core::writeState() const
{
    juce::ValueTree tree (stateType);

    for (int i = 0; i < numBands; ++i)
    {
        const auto& band = *bands[(size_t) i];
        juce::ValueTree node (bandNodeName (i));

        for (int pair = 0; pair < Filter::numMsPairs; ++pair)
            node.setProperty (msChannelKey (pair), band.isMsChannelActive (pair), nullptr);

        const auto record = band.getParameters();
        juce::ValueTree parameterNode (filterParameterType);
        parameterNode.setProperty (phaseModeKey, record.phaseMode, nullptr);
        parameterNode.setProperty (gainQLinkKey, record.gainQLink, nullptr);
        node.appendChild (parameterNode, nullptr);
        tree.appendChild (node, nullptr);
    }

    // A tree node can have only one parent, so a copy is attached and the live settings tree stays
    // where it is.
    tree.appendChild (settings->getStateCopy(), nullptr);

    juce::ValueTree fir (firConfigurationType);
    fir.setProperty (orderKey, firConfiguration.getOrder(), nullptr);
    fir.setProperty (calcPrecisionKey, firConfiguration.getCalcPrecision(), nullptr);
    fir.setProperty (windowTypeKey, firConfiguration.getWindowType(), nullptr);
    tree.appendChild (fir, nullptr);

    return tree;
}

void Core::readState (const juce::ValueTree& tree)
{
    for (int i = 0; i < numBands; ++i)
    {
        auto& band = *bands[(size_t) i];
        // A missing child comes back as an invalid tree, whose properties read as the defaults
        // passed in. A state with fewer bands than the core therefore sets these fields of the
        // remaining bands to their defaults.
        const auto node = tree.getChildWithName (bandNodeName (i));

        // Stored directly: a restored flag sends no change message of the band.
        for (int pair = 0; pair < Filter::numMsPairs; ++pair)
            band.msChannels[(size_t) pair].store (
                (bool) node.getProperty (msChannelKey (pair), msChannelDefault (pair)));

        const auto parameterNode = node.getChildWithName (filterParameterType);
        const int phaseMode = parameterNode.getProperty (phaseModeKey, defaultPhaseMode);
        const int gainQLink = parameterNode.getProperty (gainQLinkKey, defaultGainQLink);
        const auto record = band.getParameters();

        // Realised here rather than by "ThreadStarter": a band back from phase mode 1 sounds in
        // the next block, even when this thread ran the last one.
        if (record.gainQLink != gainQLink)
            band.restoreField (Filter::Field::gainQLink, gainQLink);

        if (record.phaseMode != phaseMode)
            band.restoreField (Filter::Field::phaseMode, phaseMode);
    }

    settings->replaceState (tree.getChildWithName (EqSettings::type), false);

    const auto fir = tree.getChildWithName (firConfigurationType);
    const int order = fir.getProperty (orderKey, FIRConfiguration::defaultOrder);
    const int calcPrecision = fir.getProperty (calcPrecisionKey, FIRConfiguration::defaultCalcPrecision);
    const int windowType = fir.getProperty (windowTypeKey, FIRConfiguration::defaultWindowType);
    // Order and precision are clamped because they are exponents of the kernel's sizes: a stored
    // order of 20 becomes 15, which is 32768 taps, and with precision 4 the FFT has 2^19 = 524288
    // points.
    firConfiguration.set (
        juce::jlimit (FIRConfiguration::minOrder, FIRConfiguration::maxOrder, order),
        juce::jlimit (FIRConfiguration::minCalcPrecision, FIRConfiguration::maxCalcPrecision, calcPrecision),
        windowType);

    bandListHasChanged();

    // Without a FIR processor or before the owner is prepared, the values just wait in
    // firConfiguration.
    if (firProcessor != nullptr && owner.isPrepared())
    {
        // Copied without a change message, since the kernel is installed directly below.
        firConfigurationInUse.copyFrom (firConfiguration, false);
        installLinearPhaseKernel();
    }
}

} // namespace VantLib::Equalizer
