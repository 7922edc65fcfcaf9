/*
 * Connects the processor, the editable settings and the exchange that swaps convolution kernels.
 * Preparing sets the exchange's timing and installs a first kernel; after that, a change message
 * from the arrangement or the parameters requests another one. Each kernel comes from a stock made
 * in advance, receives a snapshot of the current format and settings, and later calls back into
 * this model to be built. Audio blocks pass through the exchange, which picks the kernel.
 */
#include "kernel/ConvolutionPluginV2_MainData.h"

#include "kernel/KernelBuild.h"

namespace VantLib
{

ConvolutionPluginV2_MainData::ConvolutionPluginV2_MainData (VantAudioProcessor& owner,
                                                            const juce::Array<FileAccessCallback*>& callbacks,
                                                            CKernelSyncCallback* syncCallback)
    : processor (owner)
    , kernelSyncCallback (syncCallback)
    , arrangement (callbacks)
    , impulseCache (callbacks)
    , fileAccessCallbacks (callbacks)
{
    // Constructing a kernel constructs its thread object: keep some in stock from the start.
    creationQueue.startThread();

    transitionProcessor = std::make_unique<KernelProcessor> (processor.getCallbackLock(), 3, this);
    transitionProcessor->flushIncomingKernels();
    transitionProcessor->startThread();

    // Registered only after the exchange exists, because the change callback uses it without a
    // null check.
    arrangement.addChangeListener (this);
    parameters.addChangeListener (this);

    thumbnailSettings.setLogResolution (120.0f);
    thumbnailSettings.setShowSingleChannel (0);
    thumbnailSettings.setLogarithmic (true);
}

ConvolutionPluginV2_MainData::~ConvolutionPluginV2_MainData()
{
    stopKernelBuilds();
}

void ConvolutionPluginV2_MainData::stopKernelBuilds()
{
    // The listeners go first, since a change arriving after the reset would reach a null exchange.
    // A second call, such as the destructor's after an owner has already stopped the builds, finds
    // nothing left to do.
    arrangement.removeChangeListener (this);
    parameters.removeChangeListener (this);

    // Stops "ThreadStarter" and waits for every build that reports to it.
    transitionProcessor.reset();
}

//==============================================================================
void ConvolutionPluginV2_MainData::prepareToPlay()
{
    const int numInputs = processor.getTotalNumInputChannels();
    const int numOutputs = processor.getTotalNumOutputChannels();
    const int blockSize = processor.getBlockSize();
    const double sampleRate = processor.getSampleRate();

    // The exchange takes the callback lock only to swap the larger scratch copy in.
    transitionProcessor->prepareBackupBuffer (std::max (numInputs, numOutputs), blockSize);
    // These lengths are in samples. At 48000 Hz the transition is 48000 (one second), the pre-roll
    // 12000 and the start delay 960000 (20 seconds). The lower limit of 1 keeps the transition
    // from having zero length when the rate is 0.
    transitionProcessor->setTransitionLength (std::max (1, (int) sampleRate));
    transitionProcessor->setPreRollLength ((int) (sampleRate * 0.25));
    transitionProcessor->setStartDelay ((int) (sampleRate * 20.0));

    installNewKernel();
}

void ConvolutionPluginV2_MainData::installNewKernel()
{
    if (transitionProcessor->getCallback() == nullptr)
        return;

    // The order counts: the kernel has its setup and owner before its build is started, and is
    // handed over for installation last.
    auto* kernel = kernelNeeded();
    kernel->setOwner (transitionProcessor.get());
    kernel->startThreadInit (0, 0);
    transitionProcessor->installKernel (kernel);
}

void ConvolutionPluginV2_MainData::processBlock (AudioView output, const AudioView* input)
{
    transitionProcessor->setNonRealtime (processor.isNonRealtime());
    transitionProcessor->processBlock (output, input);

    // The state is copied into an atomic so that the editor can read it without touching a kernel.
    // With no current kernel the flag keeps its last value.
    if (const auto* current = transitionProcessor->getCurrentKernel())
        kernelValid.store (current->isValid());
}

//==============================================================================
void ConvolutionPluginV2_MainData::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Comes before the source check, so a message from any broadcaster marks the preset. The
    // argument is true only when no state restore is being counted, which separates user edits
    // from restored values.
    processor.markActivePresetModified (restoresInFlight->load() == 0);

    if (source != &arrangement && source != &parameters)
        return;

    // A change before preparation needs no kernel of its own, because prepareToPlay builds one
    // from the settings as they are then.
    if (! processor.isPrepared() || transitionProcessor->getCallback() == nullptr)
        return;

    // The first change of a quiet period builds at once; later ones are picked up by the
    // follow-up kernel that the audio thread asks for when the period ends.
    if (transitionProcessor->armFollowUpRequest())
        transitionProcessor->addKernel (kernelNeeded());
}

CKernel* ConvolutionPluginV2_MainData::kernelNeeded()
{
    // An empty stock yields null, and the kernel is then constructed here, at the cost of doing
    // that work on the calling thread.
    auto* kernel = creationQueue.take();

    if (kernel == nullptr)
        kernel = new CKernel();

    // Set up on leaving the stock, not on entering it, because the format and settings may have
    // changed in between.
    kernel->setUp (makeKernelSetUp (false));
    return kernel;
}

CKernel::SetUp ConvolutionPluginV2_MainData::makeKernelSetUp (bool renderOnly)
{
    CKernel::SetUp setUp;
    setUp.mainData = this;
    setUp.sampleRate = processor.getSampleRate();
    setUp.numInputs = processor.getTotalNumInputChannels();
    setUp.numOutputs = processor.getTotalNumOutputChannels();
    setUp.renderOnly = renderOnly;
    // The fingerprint and the change count hold the values at this moment; later edits do not
    // alter the ones in this setup.
    setUp.arrangementFingerprint = arrangement.getHashCode();
    setUp.parameterChangeCount = parameters.changeCount.load();
    setUp.maxBlockSize = processor.getBlockSize();
    return setUp;
}

void ConvolutionPluginV2_MainData::syncKernel (CKernel* kernel)
{
    if (kernelSyncCallback != nullptr)
        kernelSyncCallback->kernelSync (kernel);
}

void ConvolutionPluginV2_MainData::buildKernel (CKernel& kernel)
{
    // The build object lives for this one run, so nothing it holds itself carries over to the next
    // build.
    KernelBuild (kernel, *this).run();
}

//==============================================================================
juce::String ConvolutionPluginV2_MainData::getLastError() const
{
    // The lock covers the copy for the caller, as a build on another thread may replace the text
    // meanwhile.
    const juce::ScopedLock sl (lastErrorLock);
    return lastError;
}

void ConvolutionPluginV2_MainData::setLastError (const juce::String& text)
{
    const juce::ScopedLock sl (lastErrorLock);
    lastError = text;
}

} // namespace VantLib
