/*
 * Holds the oversampling choices, moves them to and from a ValueTree, and hands out a checked set
 * for preparation. Choosing an algorithm queries a temporary manager for its limits, which then
 * bound the current factors. Loading sets the algorithm first and the values after it, largely as
 * read, so implausible values are caught only when getPreparation is called. The construction
 * defaults stay unchanged throughout, both for missing keys and as the fallback.
 */
#include "oversampling/OverSamplingConfiguration.h"

#include "oversampling/OversamplingManager.h"

#include <cmath>

namespace VantLib
{
namespace
{
// These names are the storage format: a tree written under another name would read back as the
// construction defaults.
const juce::Identifier algorithmKey ("Algorithm");
const juce::Identifier factorKey ("OverSamplingFactor");
const juce::Identifier factorOfflineKey ("OverSamplingFactorOffline");
const juce::Identifier cutOffKey ("OverSamplingCutOffNyquist");
const juce::Identifier filterSizeKey ("OverSamplingBandlimitFilterSize");
const juce::Identifier minimumPhaseKey ("OverSamplingUseMinimumPhase");
const juce::Identifier minimumPhaseOrderKey ("OverSamplingMinimumPhaseOrder");

/** The largest power of two up to factor; factors below 1 (offline 0: the real-time factor
    applies) stay as they are. */
int toPowerOfTwo (int factor) noexcept
{
    // The highest set bit is the exponent: 6 has bit 2 set, giving 4, while 8 stays 8.
    return factor < 1 ? factor : 1 << juce::findHighestSetBit ((juce::uint32) factor);
}
} // namespace

OverSamplingConfiguration::OverSamplingConfiguration (int initialAlgorithm, bool filterUpsampledToUse,
                                                      bool filterDownsampledToUse,
                                                      bool usePartitionedConvolutionToUse, int factor,
                                                      double cutOffNyquist, int bandlimitFilterSize,
                                                      bool useMinimumPhase, int minimumPhaseOrder,
                                                      int reservedValueToKeep)
    : filterUpsampled (filterUpsampledToUse)
    , filterDownsampled (filterDownsampledToUse)
    , usePartitionedConvolution (usePartitionedConvolutionToUse)
    , defaultAlgorithm (initialAlgorithm)
    , defaults{factor, 0, cutOffNyquist, bandlimitFilterSize, useMinimumPhase, minimumPhaseOrder}
    , current (defaults)
    , reservedValue (reservedValueToKeep)
{
    setAlgorithm (initialAlgorithm);
    // Written after setAlgorithm, so this tree holds the clamped factors, whereas the defaults
    // member keeps those passed in.
    writeToTree (defaultValues);
}

void OverSamplingConfiguration::setAlgorithm (int value)
{
    if (value == algorithm)
        return;

    // Stored before the probe is built, because create receives this object and should find the
    // new algorithm in it.
    algorithm = value;

    {
        std::unique_ptr<OversamplingManager<float>> probe;
        OversamplingManager<float>::create (probe, *this);
        maxFactorExponent = probe->getMaxFactorExponent();
        filterSettingsSupported = probe->supportsFilterSettings();
    }

    // An exponent of 3 allows factors up to 8, so 16 becomes 8. The clamp overwrites the value:
    // going back to an algorithm with a higher limit does not bring 16 back.
    const int maxFactor = 1 << maxFactorExponent;
    current.factor = juce::jmin (current.factor, maxFactor);
    current.factorOffline = juce::jmin (current.factorOffline, maxFactor);
    fitFactorsToJuce();

    sendChangeMessage();
}

void OverSamplingConfiguration::writeToTree (juce::ValueTree& tree) const
{
    tree.setProperty (algorithmKey, algorithm, nullptr);
    tree.setProperty (factorKey, current.factor, nullptr);
    tree.setProperty (factorOfflineKey, current.factorOffline, nullptr);
    tree.setProperty (cutOffKey, current.cutOffNyquist, nullptr);
    tree.setProperty (filterSizeKey, current.bandlimitFilterSize, nullptr);
    tree.setProperty (minimumPhaseKey, current.useMinimumPhase, nullptr);
    tree.setProperty (minimumPhaseOrderKey, current.minimumPhaseOrder, nullptr);
}

void OverSamplingConfiguration::readFromTree (const juce::ValueTree& tree)
{
    // This has to come first: it clamps the factors still held from before, and it updates the
    // exponent that fitFactorsToJuce uses on the factors read below.
    setAlgorithm (tree.getProperty (algorithmKey, defaultAlgorithm));

    current.factor = tree.getProperty (factorKey, defaults.factor);
    current.factorOffline = tree.getProperty (factorOfflineKey, defaults.factorOffline);
    current.cutOffNyquist = tree.getProperty (cutOffKey, defaults.cutOffNyquist);
    current.bandlimitFilterSize = tree.getProperty (filterSizeKey, defaults.bandlimitFilterSize);
    current.useMinimumPhase = tree.getProperty (minimumPhaseKey, defaults.useMinimumPhase);
    current.minimumPhaseOrder = tree.getProperty (minimumPhaseOrderKey, defaults.minimumPhaseOrder);
    fitFactorsToJuce();

    // Sent even if setAlgorithm has already sent one; pending asynchronous messages merge into a
    // single callback.
    sendChangeMessage();
}

void OverSamplingConfiguration::fitFactorsToJuce() noexcept
{
    if (algorithm != Juce)
        return;

    // The limit is itself a power of two, so rounding down after the clamp stays within it: with a
    // limit of 8, 6 becomes 4 and 20 becomes 8. An offline factor of 0 passes through and keeps
    // its meaning.
    const int maxFactor = 1 << maxFactorExponent;
    current.factor = toPowerOfTwo (juce::jmin (current.factor, maxFactor));
    current.factorOffline = toPowerOfTwo (juce::jmin (current.factorOffline, maxFactor));
}

int OverSamplingConfiguration::getEffectiveFactor (bool nonRealtime) const noexcept
{
    return nonRealtime && current.factorOffline != 0 ? current.factorOffline : current.factor;
}

OverSamplingConfiguration::Preparation
OverSamplingConfiguration::getPreparation (bool nonRealtime) const noexcept
{
    const auto isKnown = [] (int value)
    { return value == GenerationV1 || value == Juce || value == GenerationV2FIR; };

    const int factor = getEffectiveFactor (nonRealtime);
    // Serves only as the upper bound for the cut-off: factor 4 accepts up to 4.0, while a factor
    // outside the supported range accepts up to 1.0. The factor returned below is not altered by
    // it.
    const int raising = factor >= 1 && factor <= OversamplingManager<float>::maxFactor ? factor : 1;
    const double cutOff = current.cutOffNyquist;
    const int filterSize = current.bandlimitFilterSize;

    // JUCE's stages read neither the cut-off nor the filter size.
    const bool filtersSound =
        algorithm == Juce ||
        (std::isfinite (cutOff) && cutOff > 0.0 && cutOff <= raising && filterSize >= 0 &&
         filterSize <= OversamplingManager<float>::maxBandlimitFilterSize);
    const bool sound = isKnown (algorithm) && filtersSound;

    if (sound)
        return {algorithm,
                {factor, current.factorOffline, cutOff, filterSize, current.useMinimumPhase,
                 current.minimumPhaseOrder}};

    // One unsound value replaces the whole set, so stored and default values are never mixed. The
    // default offline factor is 0, so offline rendering takes the default factor too.
    return {isKnown (defaultAlgorithm) ? defaultAlgorithm : GenerationV1, defaults};
}

} // namespace VantLib
