/*
 * Carries out a kernel build: it takes a snapshot of the parameters, loads the impulse, prunes the
 * routing to the kernel's channels, edits a private copy of the impulse and gives that copy to the
 * convolution engine. The steps pass their results on through the object's fields, so their order
 * in run() is binding; the working copy, for one, exists only from checkCounts until it is moved
 * into the display impulse or the engine. Failed checks record an error, while a requested stop
 * just returns. The kernel is marked valid as the last act of a successful build.
 */
#include "kernel/KernelBuild.h"

#include "convolution/RoutingMatrix.h"
#include "kernel/CKernel.h"
#include "kernel/ConvolutionPluginV2_MainData.h"

#include <cmath>

namespace VantLib
{
namespace
{
using EnvelopeKind = ConvolutionParameters::EnvelopeKind;

/** The largest value of a field over the routing, plus one; negative fields do not count. */
int countUsed (const ConvolutionRouting& routing, int ConvolutionRoute::*field)
{
    // Starting at 0 makes an empty routing, or one with only negative values, count as 0. Impulse
    // channels 0 and 3 give 4, so gaps count as used.
    int count = 0;

    for (const auto& route : routing)
        count = std::max (count, route.*field + 1);

    return count;
}
} // namespace

KernelBuild::KernelBuild (CKernel& kernelToBuild, ConvolutionPluginV2_MainData& model)
    : kernel (kernelToBuild)
    , mainData (model)
{
}

// Stop requests are checked between the costly steps, so an abandoned build ends early. Each early
// return comes before setValid, which leaves the kernel unmarked.
void KernelBuild::run()
{
    readParameters();

    const auto& setUp = kernel.getSetUp();

    // Written as negated ranges so that a NaN rate or pitch fails too.
    if (! (setUp.sampleRate >= 1.0) || ! (pitchRatio >= 0.1) || ! (pitchRatio <= 5.0))
    {
        fail ("convPluginData == nullptr || sampleRate < 1. || pitch < 0.1 || pitch > 5");
        return;
    }

    if (! loadImpulse() || shouldStop())
        return;

    resolveRouting();

    if (! checkCounts() || shouldStop())
        return;

    // The length in seconds at the kernel rate: 96000 samples at 48000 Hz give 2.0. It relies on
    // the working copy that checkCounts has just made.
    convertOldDampingFormat ((double) workingCopy->getNumSamples() / setUp.sampleRate);
    setUpModulation();
    resizeToImpulseChannels();

    if (mainData.switches.edit.load())
        editImpulse();

    if (shouldStop())
        return;

    // checkCounts has already refused an empty source, so this concerns a working copy left
    // without samples by the steps in between.
    if (workingCopy->getNumSamples() == 0)
    {
        fail ("No Impulse");
        return;
    }

    const int target = kernel.getModulationTarget();

    // Only the early and late targets need the impulse in two parts. The kernel is marked as split
    // only once the split has succeeded.
    if (mainData.switches.split.load() && (target == CKernel::earlyPart || target == CKernel::latePart))
    {
        if (! splitForModulation())
            return;

        kernel.setImpulseSplit (true);
    }

    // A display kernel ends here, so its impulse shows the edits but neither the begin and end
    // trim nor the auto gain.
    if (setUp.renderOnly)
    {
        kernel.setDisplayImpulse (std::move (workingCopy));
        kernel.setValid (true);
        return;
    }

    // Positions are fractions of the impulse; the defaults 0 and 1 keep all of it and skip this
    // step.
    if (parameters.beginPosition > 0.0 || parameters.endPosition < 1.0)
        trimAndFade();

    applyAutoGain();

    if (shouldStop() || ! prepareConvolution())
        return;

    sizeModulationBuffer();
    kernel.setValid (true);
}

//==============================================================================
void KernelBuild::readParameters()
{
    // Later steps use this snapshot, so a parameter moved during the build does not give one step
    // a different value from another.
    const auto& settings = mainData.getParameters();
    auto& p = parameters;

    p.direction = settings.getInt ("Direction", 1);
    // The limits keep the ratio computed below between 0.5 and 2. A NaN passes through jlimit
    // unchanged and is caught by the range check in run().
    p.pitch = juce::jlimit (-12.0, 12.0, settings.getDoubleProperty ("Pitch", 0.0));
    p.decayPerSecond = settings.getDoubleProperty ("DecayPerSecond", 0.0);
    p.dampingOldFormat = settings.getBoolProperty ("DampingOldFormat", false);
    p.dampingOn = settings.getBoolProperty ("DampingOn", true);
    p.dampingLow = settings.getDampingLow();
    p.dampingMid = settings.getDampingMid();
    p.dampingHigh = settings.getDampingHigh();
    // Stored as the natural logarithm of the frequency, so it is limited on that scale and then
    // converted to Hz: 30 to 800, with 200 as default. The upper split starts at 2000, so the two
    // cannot cross.
    p.lowMidSplitHz = std::exp (
        juce::jlimit (std::log (30.0), std::log (800.0),
                      settings.getDoubleProperty ("DampingLowMidSeparationFrequenzyLog", std::log (200.0))));
    p.midHighSplitHz = std::exp (juce::jlimit (
        std::log (2000.0), std::log (10000.0),
        settings.getDoubleProperty ("DampingMidHighSeparationFrequenzyLog", std::log (4000.0))));
    p.earlyReflectionsThreshold = settings.getDoubleProperty ("EarlyReflectionsThreshold", 0.0);
    p.directImpulseMode = settings.getInt ("DirectImpulseMode", 2);
    p.peakDistanceMs = settings.getEarlyReflectionsPeakDistanceMs();
    p.analysisWindowMs = settings.getEarlyReflectionsAnalysisWindowSizeMs();

    p.volume = Envelope (settings.getVolumeEnvelope());
    p.lowPass = Envelope (settings.getLowPassEnvelope());
    p.highPass = Envelope (settings.getHighPassEnvelope());
    p.stereoWidth = Envelope (settings.getStereoWidthEnvelope());
    p.pan = Envelope (settings.getPanEnvelope());
    p.earlyReflectionsGain = Envelope (settings.getEarlyReflectionsGainEnvelope());

    // An envelope without points stands for one that was not set, and is replaced by the default
    // curve.
    if (p.earlyReflectionsGain.getNumPoints() == 0)
        p.earlyReflectionsGain = settings.getDefaultEnvelope (EnvelopeKind::earlyReflectionsGain);

    p.autoGain = settings.getBoolProperty ("AutoGain", true);
    p.beginPosition = settings.getDoubleProperty ("BeginPosition", 0.0);
    p.endPosition = settings.getDoubleProperty ("EndPosition", 1.0);

    // Pitch 12 gives 0.5: a 48000 Hz kernel then loads the impulse at 24000 Hz, and playing those
    // half as many samples at 48000 Hz raises it by an octave. Pitch -12 gives 2.
    pitchRatio = std::pow (2.0, -p.pitch / 12.0);
}

// Returns false in every case, so that a step can record its error and leave in one statement.
bool KernelBuild::fail (const juce::String& errorText)
{
    mainData.setLastError (errorText);
    return false;
}

bool KernelBuild::shouldStop() const
{
    return kernel.threadShouldExit();
}

//==============================================================================
bool KernelBuild::loadImpulse()
{
    AudioFileArrangementCache::Result loaded;

    {
        // Analysis and load share one hold of the lock, so both see the same arrangement, and the
        // gain and peaks are fetched before another build can publish its own.
        const juce::ScopedLock sl (mainData.getArrangementLock());

        if (mainData.switches.analyse.load())
        {
            analyseImpulse();
            kernel.setAutoGainFactor (mainData.getAnalysis().getAutoGain());
            peaks = mainData.getAnalysis().getPeakList();
        }

        loaded = mainData.getImpulseCache().load (mainData.getArrangement(),
                                                  kernel.getSetUp().sampleRate * pitchRatio,
                                                  ConvolutionPluginV2_MainData::maxImpulseLength);
    }

    mainData.setImpulseTruncated (loaded.truncated);
    impulse = std::move (loaded.impulse);

    // Unreadable items play silent channels: the user must learn why.
    if (loaded.newErrors.isNotEmpty())
        mainData.getProcessor().addErrorMessage (loaded.newErrors);

    // A load cut short by a stop request also yields no impulse. It must not be recorded as an
    // error, so only the other case calls fail.
    if (impulse == nullptr)
        return shouldStop() ? false : fail ("!firBuffer");

    return true;
}

// Copies the stored routing into the kernel and removes the routes it cannot serve. With one
// kernel input, a route from input 1 goes and one from input 0 stays.
void KernelBuild::resolveRouting()
{
    auto& routing = kernel.getRouting();
    routing = mainData.getParameters().getRouting();

    const auto& setUp = kernel.getSetUp();
    const auto unserved = [&setUp] (const ConvolutionRoute& r)
    { return r.input >= setUp.numInputs || r.output >= setUp.numOutputs || r.impulseChannel > 9999; };

    routing.erase (std::remove_if (routing.begin(), routing.end(), unserved), routing.end());

    // Counted after the removal, so dropped routes do not enlarge the engine or the working copy.
    numInputs = countUsed (routing, &ConvolutionRoute::input);
    numImpulseChannels = countUsed (routing, &ConvolutionRoute::impulseChannel);
    numOutputs = countUsed (routing, &ConvolutionRoute::output);
}

bool KernelBuild::checkCounts()
{
    if (numImpulseChannels < 1)
        return fail ("numIRs <=0");

    if (impulse->samples.getNumSamples() < 1)
        return fail ("numSamples <=0");

    if (numOutputs < 1)
        return fail ("numChannels.numOutputs <=0");

    if (numInputs < 1)
        return fail ("numChannels.numInputs <=0");

    // A stored routing can name up to 10000 impulse channels; refuse what the engine would
    // refuse before the working copy is grown to that many.
    using Convolution = OptimizedConvolution<float>;
    const auto engineError = [this] (int status) { return fail ("Engine Error " + juce::String (status)); };

    // Uses the engine's own limit and status codes, so the user reads the same form of message as
    // when prepare refuses.
    if (numInputs > TOVICONVOLUTION4::maxChannels)
        return engineError (Convolution::statusTooManyInputs);

    if (numImpulseChannels > TOVICONVOLUTION4::maxChannels)
        return engineError (Convolution::statusTooManyImpulseChannels);

    if (numOutputs > TOVICONVOLUTION4::maxChannels)
        return engineError (Convolution::statusTooManyOutputs);

    // Made last, when all checks have passed. The edits need their own buffer because other builds
    // may be using the cached impulse.
    workingCopy = std::make_unique<juce::AudioBuffer<float>> (impulse->samples);
    return true;
}

void KernelBuild::resizeToImpulseChannels()
{
    // Channels the routing names but the impulse lacks stay silent; unnamed ones are dropped.
    workingCopy->setSize (numImpulseChannels, workingCopy->getNumSamples(), true, true);
}

// Works on the channels left by resizeToImpulseChannels. Reversal precedes the decay, so the decay
// runs along the impulse in its playing direction, and the tail limit comes last to act on the
// result of all the other edits.
void KernelBuild::editImpulse()
{
    shapeEarlyReflections();

    // Limited here, ahead of applyDecay, because readParameters takes the stored value as it is.
    parameters.decayPerSecond = juce::jlimit (-24.0, 24.0, parameters.decayPerSecond);
    mainData.getAnalysis().peakBroadcaster.sendChangeMessage();

    if (shouldStop())
        return;

    if (parameters.direction > 1)
        reverseImpulse();

    applyDecay();

    if (parameters.dampingOn)
        applyDamping();

    if (shouldStop())
        return;

    applyEnvelopes();
    limitTailPeak();
}

// Has to run before prepareConvolution, which gives the working copy away. A factor of exactly 1
// would change nothing and is skipped.
void KernelBuild::applyAutoGain()
{
    const float factor = kernel.getAutoGainFactor();

    if (parameters.autoGain && workingCopy->getNumChannels() > 0 && factor != 1.0f)
        workingCopy->applyGain (factor);
}

// Moves the working copy into the engine, so no later step may use it. The routing is copied
// instead, and the kernel keeps its own.
bool KernelBuild::prepareConvolution()
{
    auto& convolution = kernel.getConvolution();

    if (convolution.prepare (numInputs, numOutputs, std::move (workingCopy),
                             std::make_unique<ConvolutionRouting> (kernel.getRouting()), 0))
        return true;

    return fail ("Engine Error " + juce::String (convolution.getStatus()));
}

void KernelBuild::sizeModulationBuffer()
{
    // The modulated copy of the inputs and the outputs the host has no channel for live there
    // during processing, modulated or not: size it for all of them now, so that the audio thread
    // never has to.
    const auto& convolution = kernel.getConvolution();
    // The counts come from the prepared engine, so this has to follow prepareConvolution. Two
    // inputs and two outputs need four channels of the largest block size.
    kernel.getModulationBuffer().ensureSize (convolution.getNumInputs() + convolution.getNumOutputs(),
                                             kernel.getSetUp().maxBlockSize);
}

} // namespace VantLib
