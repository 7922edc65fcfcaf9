#pragma once

#include "dsp_filters/Filter.h"
#include "equalizer/EqualizerCore.h"
#include "exchange/TransitionKernelProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace VantLib::Equalizer
{

/** One band of the equaliser: its live record, the designs that realise it and the kernel
    processor that exchanges its IIR kernels.

    Setters take the band lock, write the live record and update the band: nothing, a glide of
    the running kernel, or a new kernel that warms up and cross-fades in. Off the message thread
    and the core's own threads (on the audio thread, or another real-time thread of the host) a
    setter never waits: when the lock is busy the value waits for the next block, the newest
    value winning; a glide starts at once, while new designs and their kernel are made by the
    core's thread "ThreadStarter", which the setter only wakes. The audio thread reads the record
    through a lock-free snapshot. The band's kernel processor never starts a thread of its own.
*/
class Core::Filter : public juce::ChangeBroadcaster
{
public:
    /** One band's settings, copied by value and compared field by field: doubles compare
        numerically, so a field holding NaN never compares equal. */
    struct FilterParameter
    {
        FilterParameter() = default;
        FilterParameter (const FilterParameter&) = default;
        FilterParameter& operator= (const FilterParameter&) = default;
        virtual ~FilterParameter() = default;

        bool operator== (const FilterParameter& other) const noexcept;
        bool operator!= (const FilterParameter& other) const noexcept { return ! operator== (other); }

        /** Every field to the value a band reset gives it; the two sample rates stay. */
        void resetToBandDefaults();

        int type = 0;
        bool bypass = false;
        double gain = 0.0;      // dB
        double frequency = 0.0; // Hz
        double q = 0.0;
        double bandwidth = 0.0; // octaves
        double slope = 0.0;
        int order = 0;
        double rippleDb = 0.0;
        double stopBandDb = 0.0;
        double transitionWidth = 0.0;
        bool clampToRanges = true;
        double sampleRate = 128000.0;       // the host rate
        double designSampleRate = 128000.0; // the rate the band's designs run at
        int phaseMode = 0;                  // 0 minimum-phase IIR, 1 linear-phase FIR
        int gainQLink = 1;                  // the editor's gain-Q link; no audio path reads it
    };

    template <class Design, int Channels, class StateType>
    class FilterDesignUsingObjectPool;

    template <class Design, int Channels, class StateType>
    class SmoothedFilterDesignUsingObjectPool;

    /** Hands a band's settings to a design as its next parameter set; only the values the design
        has are written. NaN falls back to the field's band default (so does an infinity when the
        band does not clamp); values are clamped into the design's ranges when the band asks for
        it; the frequency stays within 5 Hz and 0.48 of the host rate, both band edges at or above
        5 Hz, the order within the design's range and at most 18. A one-channel design is
        re-designed at once, a gliding one glides over 40 ms of the design rate. Allocates
        nothing, takes no lock and never throws. */
    static void applyParameters (Dsp::Filter& design, const FilterParameter& parameters) noexcept;

    /** The order applyParameters writes into a design that has one: at most 18 and within the
        design's range. */
    static int getOrderToApply (const Dsp::Filter& design, int order) noexcept;

    class IIRKernel;
    class ParameterSnapshot;
    using KernelProcessor = TransitionKernelProcessor<IIRKernel>;

    explicit Filter (Core& owner);
    ~Filter() override;

    //==============================================================================
    // Setters: any thread.
    void setType (int type);
    void setBypass (bool shouldBeBypassed);
    void setGain (double decibels);
    void setFrequency (double hertz);
    void setQ (double q);
    void setBandwidth (double octaves);
    void setSlope (double slope);
    void setOrder (int order);
    void setRippleDb (double decibels);
    void setStopBandDb (double decibels);
    void setTransitionWidth (double width);
    void setClampToRanges (bool shouldClamp);
    void setPhaseMode (int phaseMode);
    void setGainQLink (int link);

    /** 0 all channels, 1 mid, 2 side, 3 + k the single channel k; other values act as 0. */
    void setMsMode (int mode) noexcept { msMode.store (mode); }
    int getMsMode() const noexcept { return msMode.load(); }

    /** The mid/side flag of the channel pair 0 to 7 (channels 2 pair and 2 pair + 1); a change
        sends a change message. Other pairs are ignored and read false. */
    void setMsChannelActive (int pair, bool shouldBeActive);
    bool isMsChannelActive (int pair) const noexcept;

    /** Puts the band back to its defaults (type 0: off); the sample rates stay. On the audio
        thread it never waits: with the band lock busy the reset waits for the next block, and
        setters called after it still win. */
    void resetToDefaults();

    /** A copy of the live record (takes the band lock). */
    FilterParameter getParameters() const;

    /** The record as the setters have left it, values still waiting for the next block included.
        Off the message thread and the core's own threads it takes no lock that could wait;
        there the band lock. */
    FilterParameter readParametersAsSet() const noexcept;

    /** The design of the band's type carrying the applied values, or null while the band is
        off. Only under the band lock. */
    const Dsp::Filter* getDisplayDesign() const noexcept { return displayDesign.get(); }

    /** A design of the band's type kept while the band is bypassed too (null for type 0): what
        the editor reads the band's parameter descriptors from. Only under the band lock. */
    const Dsp::Filter* getTypeDesign() const noexcept { return typeDesign.get(); }

    /** Whether the band's last block produced a non-finite sum and was undone. */
    bool isOutputInvalid() const noexcept { return outputInvalid.load(); }

    const juce::CriticalSection& getLock() const noexcept { return bandLock; }
    KernelProcessor& getKernelProcessor() noexcept { return kernelProcessor; }

    /** Realises a changed live record: nothing, a glide or a new kernel. Band lock held. Off the
        message thread and the core's own threads, a change that needs new designs is left to
        "ThreadStarter". */
    void update();

    /** Whether a change made on a real-time thread still waits for "ThreadStarter" to realise it. */
    bool isUpdateDeferred() const noexcept { return updatesAsked.load() != updatesDone.load(); }

private:
    friend class Core;
    friend class Core::BandWorker;

    /** The fields a setter writes; the audio thread keeps a busy setter's value by field. */
    enum class Field
    {
        type,
        bypass,
        gain,
        frequency,
        q,
        bandwidth,
        slope,
        order,
        rippleDb,
        stopBandDb,
        transitionWidth,
        clampToRanges,
        phaseMode,
        gainQLink,
        numFields
    };

    static constexpr int numFields = static_cast<int> (Field::numFields);
    static constexpr int numMsPairs = Core::numMsPairs;

    void setField (Field field, double value);
    void writeField (Field field, double value);

    /** A state load: writes the field and realises it under the band lock before returning, so
        the next block plays it. It waits for the lock and never defers, on whatever thread the
        host loads the state. */
    void restoreField (Field field, double value);
    static void storeField (FilterParameter& record, Field field, double value) noexcept;
    void applyPendingValues();

    bool isActive() const noexcept;
    bool isRebuildDue() const noexcept;
    void realise();
    void refreshTypeDesign();
    void applyDefaults();
    void deferUpdate() noexcept;
    void askForDeferredWork() noexcept;
    void runDeferredWork();

    void rebuild (bool active);
    void glide();
    void releaseDisplayDesign();
    void handOver (IIRKernel* kernel);
    void retire (IIRKernel* kernel);
    void moveParkedKernelIn();
    bool kernelQueueHasRoom() const noexcept;

    /** Tells the change listeners, from the audio thread through the core's timer. */
    void notifyChange();

    // Audio thread.
    bool hasKernelWork() const noexcept;
    bool isIdle() const noexcept;
    void process (AudioView block, int numChannels, AudioView input) noexcept;
    void restoreUnfilteredChannels (AudioView block, int numChannels, AudioView input) const noexcept;

    /** The glide generation the audio thread reads: a kernel behind it glides to the live record. */
    std::uint32_t getGlideGeneration() const noexcept
    {
        return glideGeneration.load (std::memory_order_acquire);
    }
    bool readLiveParameters (FilterParameter& copy) const noexcept;

    Core& core;
    FilterParameter parameters;
    std::atomic<int> msMode{0};
    juce::CriticalSection bandLock;
    FilterParameter appliedParameters;
    std::unique_ptr<Dsp::Filter> displayDesign, typeDesign;
    int typeDesignType = -1; // the type typeDesign was made for; -1 before the first
    KernelProcessor kernelProcessor;
    std::atomic<bool> outputInvalid{false};
    std::array<std::atomic<bool>, numMsPairs> msChannels{};

    std::unique_ptr<ParameterSnapshot> snapshot;
    std::atomic<std::uint32_t> glideGeneration{0};
    std::atomic<bool> hasDisplayDesign{false};
    std::atomic<int> audioPhaseMode{0};
    std::atomic<IIRKernel*> parkedKernel{nullptr};
    std::atomic<std::uint32_t> updatesAsked{0}, updatesDone{0};
    std::atomic<bool> deferredWorkRequested{false};
    std::atomic<bool> changeMessagePending{false};

    // Values a setter on a real-time thread could not write yet (several such threads may set).
    std::array<std::atomic<double>, numFields> pendingValues{};
    std::atomic<std::uint32_t> pendingFields{0};
    std::atomic<bool> pendingReset{false};

    JUCE_DECLARE_NON_COPYABLE (Filter)
};

} // namespace VantLib::Equalizer
