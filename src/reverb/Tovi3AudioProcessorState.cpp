// The reverb's part of the state chunk.

#include "reverb/Tovi3AudioProcessor.h"

#include "reverb/PanelLayout.h"

namespace
{
// saveState and loadState share these names, so renaming one would leave that part of existing
// states unread.
const juce::Identifier apiLevelKey{"Tovi3StateAPILevel"};
const juce::Identifier savedInputsKey{"Tovi3TotalNumInChannelsWhenSaved"};
const juce::Identifier savedOutputsKey{"Tovi3TotalNumOutChannelsWhenSaved"};
const juce::Identifier mainDataType{"ConvolutionPluginMainData"};
const juce::Identifier equalizerType{"EqualizerCore"};
const juce::Identifier analyzerType{"SpectrumAnalyzerConfiguration"};
constexpr int apiLevel = 2;
} // namespace

// Adds three properties and four child trees. loadState looks the children up by type, so their
// order here does not matter to it.
void Tovi3AudioProcessor::saveState (juce::ValueTree& data)
{
    data.setProperty (apiLevelKey, apiLevel, nullptr);
    data.setProperty (savedInputsKey, getMainBusInputChannelsToSave(), nullptr);
    data.setProperty (savedOutputsKey, getMainBusOutputChannelsToSave(), nullptr);

    data.appendChild (state.getStateCopy(), nullptr);
    data.appendChild (mainData->writeState(), nullptr);
    data.appendChild (equalizer->writeState(), nullptr);
    data.appendChild (analyzerConfiguration->getStateCopy(), nullptr);
}

// Edits the given tree in place. The child trees below are handles to the same shared data, so
// removing something from them changes root too. A missing child gives an invalid tree, on which
// these removals do nothing.
void Tovi3AudioProcessor::removeUnreportedState (juce::ValueTree& root)
{
    // The buses are the host's choice.
    root.removeProperty (savedInputsKey, nullptr);
    root.removeProperty (savedOutputsKey, nullptr);

    auto independent = root.getChildWithName ("VantAudioProcessorData")
                           .getChildWithName ("PermanentData")
                           .getChildWithName (PresetIndepenent::type);

    for (const auto& key : createDefaultPanelLayout())
        independent.removeProperty (key, nullptr);

    using BrowserSettings = VantLib::IRFileBrowserSettings;
    auto browser = root.getChildWithName (mainDataType).getChildWithName (BrowserSettings::type);
    browser.removeChild (browser.getChildWithName (BrowserSettings::opennessStateKey), nullptr);

    auto analyzer = root.getChildWithName (analyzerType);
    analyzerConfiguration->writeChosenRange (analyzer);
}

bool Tovi3AudioProcessor::callWithStateLocksIfFree (const std::function<void()>& write)
{
    return mainData->callWithStateLocksIfFree (write);
}

// The order matters: the main data must be read before the routing is noted and the damping is
// checked, as both look at the values just loaded.
void Tovi3AudioProcessor::loadState (const juce::ValueTree& data, bool isPresetLoad)
{
    // Only a chunk of this product's form replaces the impulse: anything else that happens to
    // parse as a tree keeps what is loaded.
    if (! data.hasType ("Data"))
        return;

    // For these three, -1 stands for a property that the chunk does not hold.
    const int savedInputs = data.getProperty (savedInputsKey, -1);
    const int savedOutputs = data.getProperty (savedOutputsKey, -1);
    const int level = data.getProperty (apiLevelKey, -1);

    state.replaceState (data.getChildWithName (State::type));

    // Only a preset load may adapt the format; a host's state passes false whatever the setting
    // says.
    const bool adjustFormat =
        isPresetLoad && presetIndependentState.getBoolProperty ("AdjustImpulseFormatAutomatically", true);
    mainData->readState (data.getChildWithName (mainDataType), adjustFormat, savedInputs, savedOutputs,
                         getChannelCountOfBus (true, 0), getChannelCountOfBus (false, 0));
    noteRoutingOfLoadedState (isPresetLoad);
    equalizer->readState (data.getChildWithName (equalizerType));

    // A chunk without analyser settings gives the defaults; either way the load ends with the
    // processor's own display choices.
    analyzerConfiguration->restoreState (data.getChildWithName (analyzerType), false);
    resetAnalyzerConfiguration();

    // States before level 2 stored damping in the old form.
    auto& parameters = mainData->getParameters();

    // A level 1 state with damping on and any of the three values non-zero is marked. Level 2, a
    // missing level (-1) or three zeros leave the property untouched.
    if (level != -1 && level <= 1 && parameters.getBoolProperty ("DampingOn", true) &&
        (parameters.getDampingHigh() != 0.0 || parameters.getDampingMid() != 0.0 ||
         parameters.getDampingLow() != 0.0))
        parameters.setBoolProperty ("DampingOldFormat", true);

    // The messages come last, so a listener that reacts to them finds the load complete.
    if (isPresetLoad)
        stateLoadBroadcaster.sendChangeMessage();

    sendChangeMessage();
}
