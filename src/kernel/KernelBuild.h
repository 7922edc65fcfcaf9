#pragma once

#include "impulse/AudioSampleBufferVant.h"
#include "impulse_edits/AudioPeakFinder.h"
#include "impulse_edits/Envelope.h"
#include "impulse_edits/ImpulseDamping.h"
#include "kernel/ModulationSetUp.h"

#include <memory>

namespace VantLib
{

class CKernel;
class ConvolutionPluginV2_MainData;

/** One kernel build: turns the model's impulse arrangement and impulse-edit parameters into a
    ready convolution kernel (or, for a render-only kernel, into the edited impulse for display).

    run() is the pipeline; each step is a member function that works on the fields below. The
    steps of the impulse analysis and edits, and of the modulation set-up and split, live in
    their own source files. A failed check stores its fixed text as the model's last error and
    stops the build, leaving the kernel not valid. A build that is asked to stop (the kernel's
    threadShouldExit) returns between steps.
*/
class KernelBuild
{
public:
    /** The parameters, read once at the start of the build, in this order. */
    struct Snapshot
    {
        int direction = 1;
        double pitch = 0.0;
        double decayPerSecond = 0.0;
        bool dampingOldFormat = false;
        bool dampingOn = true;
        double dampingLow = 0.0, dampingMid = 0.0, dampingHigh = 0.0;
        double lowMidSplitHz = 200.0;
        double midHighSplitHz = 4000.0;
        double earlyReflectionsThreshold = 0.0;
        int directImpulseMode = 2;
        double peakDistanceMs = 2.0;
        double analysisWindowMs = 300.0;
        Envelope volume, lowPass, highPass, stereoWidth, pan, earlyReflectionsGain;
        bool autoGain = true;
        double beginPosition = 0.0;
        double endPosition = 1.0;
    };

    KernelBuild (CKernel& kernelToBuild, ConvolutionPluginV2_MainData& model);

    /** The whole build. */
    void run();

    //==============================================================================
    CKernel& kernel;
    ConvolutionPluginV2_MainData& mainData;

    Snapshot parameters;

    /** 2^(-pitch / 12): the impulse is loaded for the kernel rate times this. */
    double pitchRatio = 1.0;

    /** The early-reflection peaks of the last analysis, shared with the model; null without. */
    std::shared_ptr<AudioPeakFinder::MagnitudePeakArray> peaks;

    /** The loaded impulse, shared with the model's cache: never written. */
    std::shared_ptr<AudioSampleBufferVant> impulse;

    /** The build's own copy of the impulse, which the edits change. */
    std::unique_ptr<juce::AudioBuffer<float>> workingCopy;

    /** The inputs, impulse channels and outputs that the routing uses. */
    int numInputs = 0, numImpulseChannels = 0, numOutputs = 0;

    /** The damping of each band in dB per second of playing time. */
    ImpulseDamping::Amounts dampingPerSecond;

    /** What the modulation set-up hands to the split. */
    ModulationSetUp::CrossOver crossOver;

    //==============================================================================
    // Steps: impulse source and routing.

    /** The arrangement's impulse at the kernel rate times the pitch ratio, from the model's
        cache; sets impulse and the model's truncation flag. */
    bool loadImpulse();

    /** The stored routing without the entries the kernel's channels cannot serve, the counts it
        uses, and the working copy. */
    void resolveRouting();

    //==============================================================================
    // Steps: impulse analysis and edits.
    void analyseImpulse();
    void convertOldDampingFormat (double durationSeconds);
    void shapeEarlyReflections();
    void reverseImpulse();
    void applyDecay();
    void applyDamping();
    void applyEnvelopes();
    void limitTailPeak();
    void trimAndFade();

    //==============================================================================
    // Steps: modulation set-up and split.
    void setUpModulation();

    /** Returns false, with the model's last error set, when the routing cannot be doubled. */
    bool splitForModulation();

private:
    void readParameters();
    bool fail (const juce::String& errorText);
    bool shouldStop() const;
    bool checkCounts();
    void resizeToImpulseChannels();
    void editImpulse();
    void applyAutoGain();
    bool prepareConvolution();
    void sizeModulationBuffer();
};

} // namespace VantLib
