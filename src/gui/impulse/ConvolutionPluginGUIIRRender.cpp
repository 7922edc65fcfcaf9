/*
 * Builds a kernel on a background thread and reduces its edited impulse to a thumbnail that views
 * can fetch. Change messages from the model collapse into one async update that wakes run(), which
 * sets up a candidate kernel, lets needsBuild() compare it with the last one, and hands it to
 * build() and from there to publish(). Of the two locks, lock covers the published values and the
 * requested resolution, and kernelLock the pointer to the current kernel. Neither is held while
 * the impulse is being built.
 */
#include "gui/impulse/ConvolutionPluginGUIIRRender.h"

#include <cmath>
#include <utility>

namespace VantLib
{

ConvolutionPluginGUIIRRender::ConvolutionPluginGUIIRRender (ConvolutionPluginV2_MainData& mainDataToUse)
    : juce::Thread ("ConvolutionPluginGUIIRRender")
    , mainData (mainDataToUse)
{
    mainData.getParameters().addChangeListener (this);
    mainData.getArrangement().addChangeListener (this);
    mainData.getThumbnailSettings().addChangeListener (this);
    startThread();
}

ConvolutionPluginGUIIRRender::~ConvolutionPluginGUIIRRender()
{
    // Order matters: with the listeners gone no change can queue an update, and with the pending
    // one cancelled handleAsyncUpdate() can't start the thread again.
    mainData.getParameters().removeChangeListener (this);
    mainData.getArrangement().removeChangeListener (this);
    mainData.getThumbnailSettings().removeChangeListener (this);
    cancelPendingUpdate();

    // juce::Thread::stopThread would cancel a build that outlasts its time-out, leaving the
    // model's locks held: the build is asked to stop instead, and its stop checks end it.
    signalThreadShouldExit();

    {
        const juce::ScopedLock sl (kernelLock);

        if (currentKernel != nullptr)
            currentKernel->signalThreadShouldExit();
    }

    // Ends the unlimited wait in run(), whose loop then sees the exit flag.
    notify();
    waitForThreadToExit (-1);
}

//==============================================================================
ConvolutionPluginGUIIRRender::Published ConvolutionPluginGUIIRRender::getPublished() const
{
    const juce::ScopedLock sl (lock);
    return {thumbnail, lengthSeconds, numChannels, numSamples, samplesPerPoint};
}

int ConvolutionPluginGUIIRRender::getNumChannels() const
{
    const juce::ScopedLock sl (lock);
    return numChannels;
}

double ConvolutionPluginGUIIRRender::getLengthSeconds() const
{
    const juce::ScopedLock sl (lock);
    return lengthSeconds;
}

void ConvolutionPluginGUIIRRender::requestSamplesPerPoint (int newSamplesPerPoint)
{
    const juce::ScopedLock sl (lock);

    if (newSamplesPerPoint == samplesPerPoint)
        return;

    samplesPerPoint = newSamplesPerPoint;
    notify();
}

//==============================================================================
void ConvolutionPluginGUIIRRender::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A burst of changes costs one wake-up.
    triggerAsyncUpdate();
}

void ConvolutionPluginGUIIRRender::handleAsyncUpdate()
{
    // A newly started run() begins with a pass, so it needs no notify().
    if (! isThreadRunning())
        startThread();
    else
        notify();
}

//==============================================================================
void ConvolutionPluginGUIIRRender::run()
{
    const auto& settings = mainData.getThumbnailSettings();
    int lastShownChannel = settings.getShowSingleChannel();

    while (! threadShouldExit())
    {
        // The candidate is set up only to be compared; if nothing differs it is never built.
        auto candidate = std::make_unique<CKernel>();
        candidate->setUp (mainData.makeKernelSetUp (true));

        if (needsBuild (*candidate, lastShownChannel))
        {
            // Read before the build, so a switch of channel during it differs from this value and
            // the next pass builds again.
            lastShownChannel = settings.getShowSingleChannel();
            build (std::move (candidate), lastShownChannel);
        }

        ++passes;
        // A notify() that came during the build stays pending, so this returns at once and the
        // change is not lost.
        wait (-1);
    }
}

bool ConvolutionPluginGUIIRRender::needsBuild (CKernel& candidate, int lastShownChannel) const
{
    if (currentKernel == nullptr || ! currentKernel->isEquivalentTo (&candidate))
        return true;

    // A build before the host gave a rate failed; the rate alone changes nothing else it counts.
    if (currentKernel->getSetUp().sampleRate != candidate.getSetUp().sampleRate)
        return true;

    {
        const juce::ScopedLock sl (lock);

        if (builtSamplesPerPoint != samplesPerPoint)
            return true;
    }

    // The fold depends on the channel shown, not only the kernel.
    return mainData.getThumbnailSettings().getShowSingleChannel() != lastShownChannel;
}

void ConvolutionPluginGUIIRRender::build (std::unique_ptr<CKernel> kernel, int shownChannel)
{
    {
        const juce::ScopedLock sl (lock);
        // Records the request this build serves: a later one makes the two values differ, and
        // needsBuild() then asks for another build.
        builtSamplesPerPoint = samplesPerPoint;
    }

    std::unique_ptr<CKernel> previous;

    {
        const juce::ScopedLock sl (kernelLock);
        previous = std::exchange (currentKernel, std::move (kernel));

        // The destructor may have looked for a kernel to stop before this one arrived.
        if (threadShouldExit())
            currentKernel->signalThreadShouldExit();
    }

    // Freed outside kernelLock, so the destructor is not held up there, and before the new build
    // starts.
    previous.reset();

    const double sampleRate = currentKernel->getSetUp().sampleRate;
    currentKernel->startThreadInit (0, 0);

    if (threadShouldExit())
        return;

    auto impulse = currentKernel->takeDisplayImpulse();

    if (impulse != nullptr)
        foldHalves (*impulse, getModulationTarget (mainData.getParameters()), shownChannel);

    publish (std::move (impulse), sampleRate);
}

void ConvolutionPluginGUIIRRender::publish (std::unique_ptr<juce::AudioBuffer<float>> impulse,
                                            double sampleRate)
{
    // No impulse, a failed build or a rate that gives no finite length: the views clear.
    const bool empty = impulse == nullptr || impulse->getNumSamples() < 1 || ! std::isfinite (sampleRate) ||
                       sampleRate <= 0.0;

    std::shared_ptr<const AudioThumbnailVant> newThumbnail;

    // Made before the lock is taken, so views can go on reading the old results meanwhile. Only
    // this thread writes builtSamplesPerPoint, so reading it here needs no lock.
    if (! empty)
        newThumbnail = std::make_shared<const AudioThumbnailVant> (*impulse, builtSamplesPerPoint);

    // The values change under one lock, so getPublished() can't pair a new thumbnail with an old
    // length; 96000 samples at 48000 Hz give 2.0 seconds. The change message is only queued, so no
    // listener runs inside the lock.
    const juce::ScopedLock sl (lock);
    thumbnail = std::move (newThumbnail);
    numChannels = empty ? 0 : impulse->getNumChannels();
    numSamples = empty ? 0 : impulse->getNumSamples();
    lengthSeconds = empty ? 0.0 : numSamples / sampleRate;
    sendChangeMessage();
}

//==============================================================================
void ConvolutionPluginGUIIRRender::foldHalves (juce::AudioBuffer<float>& buffer, int modulationTarget,
                                               int shownChannel)
{
    // With 5 channels half is 2: the late target adds 0 into 2 and 1 into 3, the early target adds
    // 2 into 0 and 3 into 1, and channel 4 stays as it is.
    const int half = buffer.getNumChannels() / 2;

    if (shownChannel == -1 || half < 1 || buffer.hasBeenCleared())
        return;

    const int numSamples = buffer.getNumSamples();

    for (int j = 0; j < half; ++j)
    {
        if (modulationTarget == CKernel::latePart)
            buffer.addFrom (half + j, 0, buffer, j, 0, numSamples);
        else if (modulationTarget == CKernel::earlyPart)
            buffer.addFrom (j, 0, buffer, half + j, 0, numSamples);
    }
}

} // namespace VantLib
