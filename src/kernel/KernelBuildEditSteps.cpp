/*
 * Runs the analysis and the edit steps of a kernel build. The analysis reads the arrangement in
 * the main data; the shaping steps hand workingCopy to helpers together with values from
 * parameters and the kernel's sample rate. The damping conversion fills dampingPerSecond, which
 * applyDamping reads, so it has to come first. Steps that can take long get a cancellation that
 * asks shouldStop.
 */
#include "kernel/KernelBuild.h"

#include "impulse_edits/EarlyReflectionShaping.h"
#include "impulse_edits/ImpulseEdits.h"
#include "impulse_edits/ImpulseEnvelopes.h"
#include "impulse_edits/SampleIndex.h"
#include "kernel/CKernel.h"
#include "kernel/ConvolutionPluginV2_MainData.h"

// The impulse analysis and edits of a kernel build.

namespace VantLib
{
namespace
{
using EnvelopeKind = ConvolutionParameters::EnvelopeKind;
} // namespace

void KernelBuild::analyseImpulse()
{
    const auto& settings = mainData.getParameters();

    ImpulseAnalysis::Settings analysisSettings;
    analysisSettings.autoGainMethod = settings.getInt ("AutoGainMethod", 3);
    analysisSettings.windowSizeMs = settings.getEarlyReflectionsAnalysisWindowSizeMs();
    analysisSettings.peakDistanceMs = settings.getEarlyReflectionsPeakDistanceMs();
    analysisSettings.relativeThresholdDb =
        settings.getDoubleProperty ("EarlyReflectionsRelativeThresholdDB", 36.0);

    // The cancellation captures this, so the build has to stay alive until the analysis returns.
    mainData.getAnalysis().analyse (mainData.getArrangement(), analysisSettings,
                                    ConvolutionPluginV2_MainData::maxImpulseLength,
                                    BuildCancellation ([this] { return shouldStop(); }));
}

void KernelBuild::convertOldDampingFormat (double durationSeconds)
{
    // Taken once, so that both conversions below start from the same three amounts.
    const ImpulseDamping::Amounts stored{parameters.dampingLow, parameters.dampingMid,
                                         parameters.dampingHigh};
    // Needed for either format: the flag tells the conversion how to read the amounts, and the
    // duration relates a change over the whole impulse to a change per second.
    dampingPerSecond =
        ImpulseDamping::toDecibelsPerSecond (stored, parameters.dampingOldFormat, durationSeconds);

    if (! parameters.dampingOldFormat)
        return;

    // Stored in the current format from now on, so that the editor and later builds read the
    // change over the whole impulse.
    const auto current = ImpulseDamping::toCurrentFormat (stored, durationSeconds);
    auto& settings = mainData.getParameters();
    // The flag and the three amounts belong together. With the flag left on, a later build would
    // convert amounts that are already converted.
    settings.setBoolProperty ("DampingOldFormat", false);
    settings.setDouble ("DampingLow", current.low);
    settings.setDouble ("DampingMid", current.mid);
    settings.setDouble ("DampingHigh", current.high);
}

void KernelBuild::shapeEarlyReflections()
{
    EarlyReflectionShaping::Settings settings;
    settings.threshold = parameters.earlyReflectionsThreshold;
    settings.directImpulseMode = parameters.directImpulseMode;
    settings.peakDistanceMs = parameters.peakDistanceMs;
    settings.analysisWindowSeconds = parameters.analysisWindowMs * 0.001;
    // The pitch ratio scales the rate, so a time covers that many more samples: at 48000 Hz and a
    // ratio of 2, one second counts as 96000 samples. limitTailPeak scales its window in the same
    // way.
    settings.sampleRate = kernel.getSetUp().sampleRate * pitchRatio;

    EarlyReflectionShaping::apply (
        peaks.get(), *workingCopy, settings, parameters.earlyReflectionsGain,
        mainData.getParameters().getDefaultEnvelope (EnvelopeKind::earlyReflectionsGain));
}

void KernelBuild::reverseImpulse()
{
    ImpulseEdits::reverse (*workingCopy);
}

void KernelBuild::applyDecay()
{
    ImpulseEdits::applyDecay (*workingCopy, parameters.decayPerSecond, kernel.getSetUp().sampleRate);
}

void KernelBuild::applyDamping()
{
    ImpulseDamping::apply (*workingCopy, dampingPerSecond, parameters.lowMidSplitHz,
                           parameters.midHighSplitHz, kernel.getSetUp().sampleRate,
                           BuildCancellation ([this] { return shouldStop(); }));
}

void KernelBuild::applyEnvelopes()
{
    const auto& defaults = mainData.getParameters();
    const double sampleRate = kernel.getSetUp().sampleRate;
    const int numChannels = workingCopy->getNumChannels();
    const BuildCancellation cancellation ([this] { return shouldStop(); });

    // Takes a factory rather than a finished operation, so a filter is only made when its envelope
    // is walked. The stop request is asked again before each envelope, which lets a cancelled
    // build skip the remaining ones.
    const auto applyIfChanged = [&] (const Envelope& envelope, EnvelopeKind kind, auto makeOperation)
    {
        if (! shouldStop() && ! envelope.equals (defaults.getDefaultEnvelope (kind)))
            ImpulseEnvelopes::walk (envelope, *workingCopy, makeOperation(), cancellation);
    };

    // Each envelope works on the result of the one before, so the order of these calls is part of
    // the sound.
    applyIfChanged (parameters.volume, EnvelopeKind::volume, [] { return ImpulseEnvelopes::makeVolume(); });
    applyIfChanged (parameters.lowPass, EnvelopeKind::lowPass,
                    [&] { return ImpulseEnvelopes::makeLowPass (sampleRate, numChannels); });
    applyIfChanged (parameters.highPass, EnvelopeKind::highPass,
                    [&] { return ImpulseEnvelopes::makeHighPass (sampleRate, numChannels); });
    applyIfChanged (parameters.stereoWidth, EnvelopeKind::stereoWidth,
                    [] { return ImpulseEnvelopes::makeStereoWidth(); });
    applyIfChanged (parameters.pan, EnvelopeKind::pan, [] { return ImpulseEnvelopes::makePan(); });
}

void KernelBuild::limitTailPeak()
{
    // The early reflections may be louder; a reversed impulse has them at its end.
    int tailStart = 0;

    // Below 2 the tail starts after the analysis window: 20 ms at 48000 Hz and a ratio of 1 give
    // sample 960. From 2 on the start stays 0 and the whole impulse counts as tail.
    if (parameters.direction < 2)
        tailStart =
            truncateToIndex (pitchRatio * parameters.analysisWindowMs * 0.001 * kernel.getSetUp().sampleRate,
                             0, workingCopy->getNumSamples());

    ImpulseEdits::limitTailPeak (*workingCopy, tailStart);
}

void KernelBuild::trimAndFade()
{
    ImpulseEdits::trimAndFade (*workingCopy, parameters.beginPosition, parameters.endPosition,
                               kernel.getSetUp().sampleRate);
}

} // namespace VantLib
