#pragma once

#include "convolution/OptimizedConvolution.h"
#include "core/AudioBufferBackup.h"
#include "exchange/TransitionKernelProcessor.h"
#include "kernel/CKernelBuilder.h"
#include "modulation/Modulation.h"
#include "modulation/ModulationLevel.h"

#include <atomic>
#include <memory>

namespace VantLib
{

class AmplitudeModulation;
class RandomModulation;

/** One ready-to-run convolution reverb for one set of impulse-edit parameters and one impulse
    arrangement: a partitioned convolution with its routing, and the modulation stage that can
    move the early part (target 2), the late part (target 3) or the whole reverb (target 4),
    inserted before or after the convolution.

    The creator sets it up (setUp), the build (threadInit, through the builder) fills it on the
    kernel's thread, and the kernel exchange runs it on the audio thread once the build has ended.
    A kernel the display makes is render-only: built, never processed.
*/
class CKernel : public TransitionKernelProcessor<CKernel>::KernelWithThreadInit
{
public:
    /** What the creator fixes before the build. */
    struct SetUp
    {
        CKernelBuilder* mainData = nullptr;
        double sampleRate = 0.0;
        int numInputs = 0;
        int numOutputs = 0;
        bool renderOnly = false;
        juce::int64 arrangementFingerprint = 0;
        int parameterChangeCount = 0;
        int maxBlockSize = 0;
    };

    enum ModulationTarget
    {
        noModulation = 1,
        earlyPart = 2,
        latePart = 3,
        wholeReverb = 4
    };

    CKernel();
    ~CKernel() override;

    //==============================================================================
    /** Audio thread: the convolution of the block, with the modulation where it is inserted,
        in pieces of at most the maximum block size. Silence when the kernel is not valid or the
        view cannot be served. */
    void processBlock (AudioView out, const AudioView* in) override;

    /** Resets the modulation; the convolution keeps its history. */
    void reset() override;

    /** Equal parameter change counts and arrangement fingerprints. */
    bool isEquivalentTo (CKernel* other) override;

    bool isEmpty() override { return false; }

    /** The build: the builder's buildKernel. Never throws; a failed build leaves the kernel not valid. */
    void threadInit() override;

    //==============================================================================
    void setUp (const SetUp& values) noexcept { setUpValues = values; }
    const SetUp& getSetUp() const noexcept { return setUpValues; }
    CKernelBuilder* getMainData() const noexcept { return setUpValues.mainData; }

    //==============================================================================
    // Filled by the build.
    OptimizedConvolution<float>& getConvolution() noexcept { return convolution; }
    ConvolutionRouting& getRouting() noexcept { return routing; }
    AudioBufferBackup<float>& getModulationBuffer() noexcept { return modulationBuffer; }

    /** The strategy, owned; the typed views let the processor reach the amplitude and random
        kinds' settings (null for the other kinds). */
    void setModulation (std::unique_ptr<Modulation> newModulation, AmplitudeModulation* amplitudeView,
                        RandomModulation* randomView) noexcept;
    Modulation* getModulation() const noexcept { return modulation.get(); }
    AmplitudeModulation* getAmplitudeModulation() const noexcept { return amplitudeModulation; }
    RandomModulation* getRandomModulation() const noexcept { return randomModulation; }

    /** 1 none, 2 early part, 3 late part, 4 whole reverb. */
    void setModulationTarget (int target) noexcept { modulationTarget = target; }
    int getModulationTarget() const noexcept { return modulationTarget; }

    /** Whether the modulation works on the input (before the convolution) or on its output. */
    void setModulationInsertedBefore (bool before) noexcept { modulationInsertedBefore = before; }
    bool isModulationInsertedBefore() const noexcept { return modulationInsertedBefore; }

    /** Set by the build when it split the impulse into an early and a late half (targets 2 and
        3 need it: the convolution's second half of inputs or outputs carries the late part). */
    void setImpulseSplit (bool split) noexcept { impulseSplit = split; }
    bool isImpulseSplit() const noexcept { return impulseSplit; }

    void setValid (bool isNowValid) noexcept { valid.store (isNowValid); }
    bool isValid() const noexcept { return valid.load(); }

    void setAutoGainFactor (float factor) noexcept { autoGainFactor.store (factor); }
    float getAutoGainFactor() const noexcept { return autoGainFactor.load(); }

    /** The edited impulse of a render-only build; the display takes it over. */
    void setDisplayImpulse (std::unique_ptr<juce::AudioBuffer<float>> impulse) noexcept
    {
        displayImpulse = std::move (impulse);
    }
    std::unique_ptr<juce::AudioBuffer<float>> takeDisplayImpulse() noexcept
    {
        return std::move (displayImpulse);
    }

    //==============================================================================
    /** Audio thread, before each block (the processor's kernel sync): the modulation level for
        the host's "MODGAIN" in dB. The first call sets it at once; later changes glide. */
    void syncModulationLevel (double gainDecibels, double processorSampleRate) noexcept;
    bool isModulationLevelPrepared() const noexcept { return modulationLevelPrepared; }
    ModulationLevel& getModulationLevel() noexcept { return modulationLevel; }

private:
    /** Most channels a convolution call is given (inputs or outputs, the split's doubling included). */
    static constexpr int maxListChannels = 256;

    using ChannelList = std::array<float*, maxListChannels>;

    void buildFailed() noexcept override { valid.store (false); }

    void processPiece (AudioView out, const AudioView* in);
    int getEffectiveTarget() const noexcept;
    void processModulatedBefore (AudioView out, const AudioView& in, int target);
    void processModulatedAfter (AudioView out, const AudioView& in, int target);

    /** The first count entries: the view's channels, then (where the view has fewer) spare
        channels of the modulation buffer from channel firstSpare on. */
    void fillOutputList (ChannelList& list, AudioView out, int count, int firstSpare, int numSamples);

    AmplitudeModulation* amplitudeModulation = nullptr;
    RandomModulation* randomModulation = nullptr;
    bool modulationLevelPrepared = false;
    ModulationLevel modulationLevel;
    bool modulationNeedsReset = true;
    std::unique_ptr<Modulation> modulation;
    std::unique_ptr<juce::AudioBuffer<float>> displayImpulse;
    AudioBufferBackup<float> modulationBuffer;
    OptimizedConvolution<float> convolution;
    ConvolutionRouting routing;
    SetUp setUpValues;
    std::atomic<float> autoGainFactor{1.0f};
    std::atomic<bool> valid{false};
    int modulationTarget = noModulation;
    bool modulationInsertedBefore = false;
    bool impulseSplit = false;
};

} // namespace VantLib
