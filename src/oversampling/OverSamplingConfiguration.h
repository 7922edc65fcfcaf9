#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace VantLib
{

/** How a processor oversamples: the algorithm, three filter switches fixed at construction, and
    the six oversampling values twice (the construction defaults and the current ones).

    Change messages go out asynchronously, and only while someone listens.
*/
class OverSamplingConfiguration : public juce::ChangeBroadcaster
{
public:
    /** Stored as a plain int: states may hold any value, and every unknown one works as
        GenerationV1. */
    enum Algorithm : int
    {
        GenerationV1 = 1,
        Juce = 2,
        GenerationV2FIR = 3
    };

    struct OversamplingSettings
    {
        int factor;              ///< raised rate / host rate
        int factorOffline;       ///< used while rendering offline; 0: factor applies
        double cutOffNyquist;    ///< low-pass cut-off as a fraction of the host Nyquist frequency
        int bandlimitFilterSize; ///< FIR taps per unit of factor
        bool useMinimumPhase;
        int minimumPhaseOrder; ///< order of the first generation's IIR low-pass
    };

    /** Starts with algorithm 0, then sets initialAlgorithm (which clamps the factors to what it
        supports) and writes the values into defaultValues. reservedValue is kept and not read. */
    OverSamplingConfiguration (int initialAlgorithm, bool filterUpsampled, bool filterDownsampled,
                               bool usePartitionedConvolution, int factor, double cutOffNyquist,
                               int bandlimitFilterSize, bool useMinimumPhase, int minimumPhaseOrder,
                               int reservedValue);

    /** Takes a new algorithm: learns its capabilities from a temporary manager, clamps the current
        factors to its largest one (for Juce, also down to a power of two) and sends a change
        message. The current value does nothing. */
    void setAlgorithm (int value);

    /** The seven keys "Algorithm", "OverSamplingFactor", "OverSamplingFactorOffline",
        "OverSamplingCutOffNyquist", "OverSamplingBandlimitFilterSize",
        "OverSamplingUseMinimumPhase" and "OverSamplingMinimumPhaseOrder", in that order. */
    void writeToTree (juce::ValueTree& tree) const;

    /** Reads the seven keys; a missing one takes its construction default. The algorithm goes
        through setAlgorithm, the six values are stored as read, unclamped, except that Juce's
        factors are fitted as setAlgorithm fits them. */
    void readFromTree (const juce::ValueTree& tree);

    /** factorOffline while rendering offline, unless it is 0; else factor. */
    int getEffectiveFactor (bool nonRealtime) const noexcept;

    /** What a preparation uses: the algorithm, and the values with the effective factor. */
    struct Preparation
    {
        int algorithm;
        OversamplingSettings settings;
    };

    /** The current algorithm and values when they are sound, else (for this preparation only;
        the stored values stay as read) the construction defaults. Not sound: an algorithm other
        than the three; for the two generations, a cut-off that is not finite or lies outside
        (0, 1] of the raised Nyquist frequency (0 < cutOffNyquist <= factor), or a filter size
        outside 0 to OversamplingManager's maxBandlimitFilterSize. A state can hold anything, and
        these values would make the filters non-finite or too large to build. */
    Preparation getPreparation (bool nonRealtime) const noexcept;

    const bool filterUpsampled;
    const bool filterDownsampled;
    const bool usePartitionedConvolution;
    const int defaultAlgorithm;
    int algorithm = 0;
    bool filterSettingsSupported = false;
    int maxFactorExponent = -1;
    const OversamplingSettings defaults;
    OversamplingSettings current;
    const int reservedValue;
    juce::ValueTree defaultValues{"defaultValues"};

private:
    /** JUCE's stages only double, up to its maximum: with algorithm Juce, the factors become the
        largest power of two within both, so that a manager's factor is JUCE's. */
    void fitFactorsToJuce() noexcept;

    JUCE_DECLARE_NON_COPYABLE (OverSamplingConfiguration)
};

} // namespace VantLib
