#pragma once

#include "analyzer/AudioLevelAnalyzer.h"
#include "analyzer/SpectrumAnalyzerConfiguration.h"
#include "analyzer/SpectrumAnalyzerThread.h"
#include "core/AudioBufferBackup.h"
#include "core/PluginState.h"
#include "core/PresetIndepenentState.h"
#include "equalizer/EqualizerCore.h"
#include "framework/SharedPluginProperties.h"
#include "framework/VantAudioProcessor.h"
#include "impulse/ContentLibraryCallback.h"
#include "kernel/ConvolutionPluginV2_MainData.h"
#include "parameters/AudioProcessorParameterDB.h"
#include "parameters/CompressorPluginDropIn.h"
#include "parameters/GateBasicPluginDropIn.h"
#include "parameters/RandomModulationPluginDropIn.h"
#include "parameters/TremoloPluginDropIn.h"
#include "platform/FolderLocations.h"
#include "reverb/CompressorDsp.h"
#include "reverb/GateBasicDsp.h"
#include "reverb/PreDelayLine.h"
#include "reverb/ReverbGlides.h"
#include "reverb/Tovi3EqualizerOwner.h"
#include "shared/NestedTimerAutoStop.h"
#include "skins/SkinColourReference.h"
#include "skins/SkinStoreInternal.h"

#include <atomic>
#include <memory>

/** The reverb's audio processor: one per plug-in instance, created by the plug-in wrapper.

    The constructor builds the instance in a fixed order: the framework base, the settings
    groups, the shared properties, the content library the installer recorded, the preset
    folder, the factory skins with the user's stored appearance, the user's impulse folder, the
    spectrum analyser's settings and thread, the host parameters, the convolution model with the
    default impulse, the stored panel layout and finally the A/B and default state snapshots.
    Members go in reverse order of their construction, so a step that throws leaves nothing
    behind. The destructor stops the notice timer and stores the appearance before anything goes.

    The processor is also the user's impulse library (the folder stored under
    "ImpulseLibraryPath"); the content library is the second library of the convolution model.
*/
class Tovi3AudioProcessor : public VantLib::VantAudioProcessor,
                            public juce::ChangeBroadcaster,
                            public VantLib::ConvolutionPluginV2_MainData::CKernelSyncCallback,
                            private juce::Timer
{
public:
    /** The preset-dependent settings, saved in every state chunk. */
    class State : public VantLib::PluginState
    {
    public:
        State()
            : PluginState (type)
        {
        }

        static inline const juce::Identifier type{"Tovi3"};
    };

    /** Settings that presets leave alone, with the editor's default size. */
    class PresetIndepenent : public VantLib::PresetIndepenentState
    {
    public:
        PresetIndepenent()
            : PresetIndepenentState (type, 1020, 768)
        {
        }

        static inline const juce::Identifier type{"PresetIndependentState"};
    };

    /** The plug-in's properties file "Tovi3.settings", one object per process shared by all
        instances (the first creates it, the last writes and deletes it). */
    class MyProperties : public VantLib::PluginProperties
    {
    public:
        MyProperties();

        /** The folder stored under "ImpulseLibraryPath"; empty when the stored text is no
            absolute path. */
        juce::File getImpulseLibraryPath() const;
        void setImpulseLibraryPath (const juce::File& folder);
    };

    /** The installed content library; its folder is the one the processor found when it was
        built. */
    class Tovi3ContentLibraryCallback : public VantLib::ContentLibraryCallback
    {
    public:
        using ContentLibraryCallback::ContentLibraryCallback;
    };

    /** Finds its folders where the running user's are. */
    Tovi3AudioProcessor();

    /** Finds the installer's settings, the older settings file and the default impulse folder
        through the given folder table. */
    explicit Tovi3AudioProcessor (const VantLib::Platform::FolderLocations& folders);

    ~Tovi3AudioProcessor() override;

    //==============================================================================
    // juce::AudioProcessor
    const juce::String getName() const override { return "Tovi3"; }

    /** 0 (unknown) for VST 2 hosts. A VST3 host reads 0 as "no tail" and may stop calling at
        silent input, cutting the reverb off: there the impulse length plus two seconds. */
    double getTailLengthSeconds() const override;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    //==============================================================================
    // Hooks of the processor base
    juce::String getAcknowledgementsText() override;
    SkinStoreInfo getSkinStoreInfo() override;
    void saveState (juce::ValueTree& data) override;
    void loadState (const juce::ValueTree& data, bool isPresetLoad) override;

    /** The editor's panel layout and the impulse browser's remembered tree, the editor's own; and
        the analyser's range as the user chose it, not as the plug-in moved it. */
    void removeUnreportedState (juce::ValueTree& root) override;
    bool callWithStateLocksIfFree (const std::function<void()>& write) override;

    /** The 55 factory presets compiled into the plug-in, in their order. */
    juce::Array<FactoryPreset> getFactoryPresetNames() override;

    /** While "KeepDryWetSettings" is on (the default), preset and default-state loads keep the
        dry and wet levels and their switches. */
    bool shouldRestoreParameter (juce::AudioProcessorParameter* parameter, bool isPresetLoad) override;
    int getMaxNumInputChannels() override { return 2; }
    int getMaxNumOutputChannels() override { return 2; }
    bool limitsInputToStereo() override { return true; }
    bool duplicatesInputToExtraOutputs() override { return true; }
    bool acceptsAnyLayoutWithinLimits() override { return false; }
    bool splitsBlockAtMidiEvents() override { return false; }
    VantLib::PluginProperties* getPluginProperties() override;
    VantLib::PluginState* getPluginState() override { return &state; }
    VantLib::PresetIndepenentState* getPresetIndependentState() override { return &presetIndependentState; }
    void processSubBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void prepareEngine (int blockSize, double sampleRate) override;
    void releaseEngine() override {}
    void resetEngine() override;

    /** While fresh on a stereo input with the routing the instance took for a mono one, as a
        state saved on a mono track and loaded into a prepared instance may leave it. */
    bool needsReprepare() override;
    int getNumProcessingChannels() override;
    juce::Identifier getProductNamePrefix() override;
    juce::String getVersionString() override { return "1.1.038"; }
    juce::String getAdditionalAboutText() override { return {}; }

    //==============================================================================
    /** Audio thread, before a kernel processes a block: the host tempo and position and the
        modulation parameters go to its tremolo, its random modulation and its output level. */
    void kernelSync (VantLib::CKernel* kernel) override;

    /** Once, ten seconds after construction: when the engine reports a problem and no editor is
        open, a small window asks the user to open the editor. */
    void timerCallback() override;

    //==============================================================================
    // The user's impulse library
    juce::String getBaseDirectoryPath() override;
    juce::String getLibraryId() override;

    /** The folder stored under "ImpulseLibraryPath"; empty when none (or no absolute path) is
        stored. */
    virtual juce::File getUserImpulsesDirectory();
    virtual const juce::Identifier& getUserImpulsesDirectoryKey();

    //==============================================================================
    /** The preset files' extension: the product name without blanks, then "Preset". */
    static juce::String getPresetFormatName();

    /** "Library.Tovi3" inside the installed content library; empty when none was found. */
    const juce::String& getContentLibraryFolder() const noexcept { return contentLibraryFolder; }

    VantLib::ConvolutionPluginV2_MainData& getMainData() noexcept { return *mainData; }

    /** The equaliser of the wet signal, whose 128 band parameters sit at 10 to 137. */
    VantLib::Equalizer::Core& getEqualizer() noexcept { return *equalizer; }
    MyProperties& getProperties() const noexcept { return properties.get(); }

    /** The chain's parts: the dynamics for the editor's meters, the glides and the pre-delay for
        a look at their lengths. */
    /** The effect units' parameter blocks and the parameters the editor's modulation and dynamics
        panels show beside them. */
    VantLib::TremoloPluginDropIn& getTremoloDropIn() noexcept { return tremoloDropIn; }
    VantLib::RandomModulationPluginDropIn& getRandomModulationDropIn() noexcept
    {
        return randomModulationDropIn;
    }
    VantLib::CompressorPluginDropIn& getCompressorDropIn() noexcept { return compressorDropIn; }
    VantLib::GateBasicPluginDropIn& getGateDropIn() noexcept { return gateDropIn; }
    VantLib::AudioParameterFloatWithChangeBroadcoaster& getModulationGainParameter() noexcept
    {
        return *modulationGain;
    }
    VantLib::AudioParameterBoolWithChangeBroadcoaster& getDynamicsBypassParameter() noexcept
    {
        return *dynamicsBypass;
    }
    VantLib::AudioParameterChoiceWithChangeBroadcoaster& getDynamicsModeParameter() noexcept
    {
        return *dynamicsMode;
    }
    VantLib::AudioParameterChoiceWithChangeBroadcoaster& getDynamicsSidechainParameter() noexcept
    {
        return *dynamicsSidechain;
    }

    const VantLib::CompressorDsp& getCompressor() const noexcept { return compressor; }
    const VantLib::GateBasicDsp& getGate() const noexcept { return gate; }
    const VantLib::MultiplicativeGlide& getDryGlide() const noexcept { return dryGlide; }
    const VantLib::MultiplicativeGlide& getWetGlide() const noexcept { return wetGlide; }
    const VantLib::LinearGlide& getWidthGlide() const noexcept { return widthGlide; }
    const PreDelayLine& getPreDelayLine() const noexcept { return preDelayLine; }

    /** The spectrum analyser's settings, saved with the state, and its thread "Spectrometer",
        which the editor starts and which the chain feeds while an editor is open. */
    VantLib::SpectrumAnalyzerConfiguration& getAnalyzerConfiguration() noexcept
    {
        return *analyzerConfiguration;
    }
    VantLib::SpectrumAnalyzerThread& getAnalyzerThread() noexcept { return *analyzerThread; }

    /** The levels of the dry signal (after its level) and of the wet signal (after the
        equaliser), measured while an editor is open. */
    const VantLib::AudioLevelAnalyzer& getDryLevelAnalyzer() const noexcept { return dryLevelAnalyzer; }
    const VantLib::AudioLevelAnalyzer& getWetLevelAnalyzer() const noexcept { return wetLevelAnalyzer; }

    /** The analyser kind of the equaliser's menu: true for the FFT analyser, false for the
        band-pass filter bank. */
    void setAnalyzerMode (bool fftAnalyzer);

    /** What every load leaves the analyser with: the maximum of the channels, no peak list, a
        translucent display and the skin's spectrum colour for the first channel. */
    void resetAnalyzerConfiguration();

    /** Told after a preset or the default state was loaded. */
    juce::ChangeBroadcaster& getStateLoadBroadcaster() noexcept { return stateLoadBroadcaster; }

    /** Host parameters sit in blocks at fixed indices, since hosts automate by index;
        placeholders fill each block up to the start of the next. */
    static constexpr int numParameters = 191;

protected:
    /** Appends placeholders ("RESERVED" and the index + 1) until the next parameter added gets
        the target index; a target already reached adds nothing. */
    void addReservedParameters (int targetIndex);

private:
    //==============================================================================
    void declareParameters();

    /** Pads to the block's start index, which must not have been passed. */
    void startParameterBlock (int startIndex);

    void findContentLibrary();
    void scanPresets();
    void setUpSkins();
    void createAnalyzer();
    void settleUserImpulseFolder();
    void createConvolutionModel();
    void loadDefaultImpulse();
    void mergeStoredPanelLayout();

    void followMonoInputOfFreshInstance();
    void followStereoInputOfFreshInstance();
    void takeRoutingOfFreshInstance (int layoutCode);
    void noteFollowedRouting();
    bool isFollowedRoutingInPlace();
    bool hasMonoRoutingOnStereoInput();
    void noteRoutingOfLoadedState (bool isPresetLoad);
    void processPiece (VantLib::AudioView host);
    void noteImpulseLength();

    /** Retargets the level, pre-delay and width glides from the parameters. */
    void updateGlideTargets();
    void resetDynamicsWhenSwitched();
    void applyStereoWidth (VantLib::AudioView input) noexcept;
    void processDynamics (VantLib::AudioView wet, VantLib::AudioView dry) noexcept;
    void feedAnalyzerAndMeters (VantLib::AudioView wet, VantLib::AudioView dry) noexcept;
    static void applyLevelStage (VantLib::MultiplicativeGlide& glide, VantLib::AudioView block) noexcept;

    //==============================================================================
    const VantLib::Platform::FolderLocations folders;

    // Owned by the parameter list.
    VantLib::AudioProcessorParameterDB* dryGain = nullptr;
    VantLib::AudioProcessorParameterDB* wetGain = nullptr;
    VantLib::AudioParameterFloatWithChangeBroadcoaster* modulationGain = nullptr;
    VantLib::AudioParameterFloatWithChangeBroadcoaster* preDelay = nullptr;
    VantLib::AudioParameterFloatWithChangeBroadcoaster* stereoInputWidth = nullptr;
    VantLib::AudioParameterBoolWithChangeBroadcoaster* equalizerBypass = nullptr;
    VantLib::AudioParameterBoolWithChangeBroadcoaster* dryOff = nullptr;
    VantLib::AudioParameterBoolWithChangeBroadcoaster* wetOff = nullptr;
    VantLib::AudioParameterBoolWithChangeBroadcoaster* dynamicsBypass = nullptr;
    VantLib::AudioParameterChoiceWithChangeBroadcoaster* dynamicsMode = nullptr;
    VantLib::AudioParameterChoiceWithChangeBroadcoaster* dynamicsSidechain = nullptr;

    std::unique_ptr<Tovi3ContentLibraryCallback> contentLibraryCallback;
    State state;
    PresetIndepenent presetIndependentState;
    juce::String contentLibraryFolder;
    VantLib::SharedPluginProperties<MyProperties> properties;
    std::unique_ptr<VantLib::ConvolutionPluginV2_MainData> mainData;
    VantLib::TremoloPluginDropIn tremoloDropIn{"AM", {}};
    VantLib::RandomModulationPluginDropIn randomModulationDropIn{"RM", {}};
    VantLib::CompressorPluginDropIn compressorDropIn{"CO", {}};
    VantLib::GateBasicPluginDropIn gateDropIn{"GA", {}};
    juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> skinStore;
    VantLib::SkinColourReference spectrumColour{"Spectrum_Display_Spectrum"};
    juce::ChangeBroadcaster stateLoadBroadcaster;

    // The meters and the analyser read what the chain gives them while an editor is open.
    VantLib::AudioLevelAnalyzer dryLevelAnalyzer, wetLevelAnalyzer;
    std::unique_ptr<VantLib::SpectrumAnalyzerConfiguration> analyzerConfiguration;
    std::unique_ptr<VantLib::SpectrumAnalyzerThread> analyzerThread;

    // Goes before the scratch buffers (the audio road's) and after everything it was built from,
    // the analyser's settings included, which it shows.
    Tovi3EqualizerOwner equalizerOwner{*this};
    std::unique_ptr<VantLib::Equalizer::Core> equalizer;
    bool eqWasActive = true;

    /** Scratch of the block: the input the convolution reads and the wet signal it writes. Sized
        by prepareEngine; host blocks longer than pieceSize run in pieces. */
    VantLib::AudioBufferBackup<float> inputBuffer, wetBuffer;
    int pieceSize = 0;

    // The chain's state from block to block (audio thread, or a preparation).
    VantLib::MultiplicativeGlide dryGlide, wetGlide;
    VantLib::LinearGlide widthGlide;
    PreDelayLine preDelayLine;
    VantLib::CompressorDsp compressor;
    VantLib::GateBasicDsp gate;
    bool dynamicsWasActive = true;
    int lastDynamicsMode = -1;

    /** Stores the default state on the message thread for a preparation that ran elsewhere. */
    VantLib::NestedTimerAutoStop defaultStateStore;

    /** The routing a fresh instance has on a stereo input, as its default impulse chose it. */
    int freshStereoLayout = 0;

    /** The routing the instance took by itself for a mono input, its layout and impulse, while it
        is the one in use (layout 0: none). Written and read under the preparation lock. */
    int followedLayout = 0;
    juce::int64 followedImpulse = 0;

    /** The current kernel's impulse length in seconds, for the tail; the audio thread updates it
        when a new kernel takes over. */
    std::atomic<double> impulseSeconds{0.0};
    const void* lastKernel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tovi3AudioProcessor)
};
