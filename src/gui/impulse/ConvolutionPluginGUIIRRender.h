#pragma once

#include "gui/impulse/AudioThumbnailVant.h"
#include "kernel/ConvolutionPluginV2_MainData.h"

#include <atomic>
#include <memory>

namespace VantLib
{

/** The impulse as it will sound after every edit, for the editor's views: a thread of its own
    ("ConvolutionPluginGUIIRRender") builds a render-only kernel from the model whenever the
    impulse edits, the impulse files or the waveform settings change, reduces the edited impulse
    to a thumbnail and announces it through its change broadcaster.

    Views read the published results under getLock() (the thumbnail is shared and immutable, so
    they draw it outside the lock) and ask for a finer or coarser thumbnail with
    requestSamplesPerPoint. The build itself runs without that lock, so views never wait for it.
*/
class ConvolutionPluginGUIIRRender : public juce::Thread,
                                     public juce::ChangeBroadcaster,
                                     public juce::ChangeListener,
                                     public juce::AsyncUpdater
{
public:
    /** Starts the thread; the first build follows at once. */
    explicit ConvolutionPluginGUIIRRender (ConvolutionPluginV2_MainData& mainData);

    /** Asks the thread and a build in progress to stop, and waits until the thread has left;
        the build's own stop checks end it, so it is never cut off while it holds a lock. */
    ~ConvolutionPluginGUIIRRender() override;

    /** What the last build published. */
    struct Published
    {
        std::shared_ptr<const AudioThumbnailVant> thumbnail;
        double lengthSeconds = 0.0;
        int numChannels = 0;
        int numSamples = 0;
        int samplesPerPoint = maxSamplesPerPoint;
    };

    /** A copy of the published results, taken under the lock. */
    Published getPublished() const;

    int getNumChannels() const;
    double getLengthSeconds() const;

    /** Stores a new resolution request and wakes the thread when it differs from the current one. */
    void requestSamplesPerPoint (int samplesPerPoint);

    /** Guards the published results and the resolution request. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** The number of times the thread has decided whether to build (each wake-up counts once). */
    int getNumPasses() const noexcept { return passes.load(); }

    /** Adds the first h = N / 2 channels into the second half (modulation target 3) or the second
        half into the first (target 2), for a view of one channel: with those targets a display
        build returns each impulse channel in two parts. Other targets, views of all channels,
        fewer than two channels and cleared buffers are left alone; an odd last channel is never
        touched. */
    static void foldHalves (juce::AudioBuffer<float>& buffer, int modulationTarget, int shownChannel);

    /** The coarsest resolution: samples summarised by one (min, max) pair. */
    static constexpr int maxSamplesPerPoint = 256;

    void run() override;
    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    bool needsBuild (CKernel& candidate, int lastShownChannel) const;
    void build (std::unique_ptr<CKernel> kernel, int shownChannel);
    void publish (std::unique_ptr<juce::AudioBuffer<float>> impulse, double sampleRate);

    /** The kernel of the last build; swapped under kernelLock, so that the destructor can stop
        the build in progress. */
    std::unique_ptr<CKernel> currentKernel;
    juce::CriticalSection kernelLock;

    double lengthSeconds = 0.0;
    int numChannels = 0;
    int numSamples = 0;
    int samplesPerPoint = maxSamplesPerPoint;
    int builtSamplesPerPoint = -1;
    juce::CriticalSection lock;
    ConvolutionPluginV2_MainData& mainData;
    std::shared_ptr<const AudioThumbnailVant> thumbnail;
    std::atomic<int> passes{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionPluginGUIIRRender)
};

} // namespace VantLib
