#pragma once

#include "core/DebugDeletionBroadcaster.h"
#include "exchange/BackgroundCreationQueue.h"
#include "exchange/TransitionKernelProcessor.h"
#include "framework/VantAudioProcessor.h"
#include "impulse/AudioFileArrangement.h"
#include "impulse_edits/ImpulseAnalysis.h"
#include "kernel/AudioFileArrangementCache.h"
#include "kernel/AudioThumbnailSettings.h"
#include "kernel/CKernel.h"
#include "kernel/ConvolutionParameters.h"
#include "kernel/IRFileBrowserSettings.h"
#include "kernel/ImpulseFileAttributes.h"
#include "kernel/ZoomSettings.h"
#include "modulation/Modulation.h"

#include <array>
#include <atomic>
#include <memory>

namespace VantLib
{

/** The convolution model of one plug-in instance, shared by the audio side and the editor.

    It owns the impulse-edit parameters and the view settings, the impulse in use (the
    arrangement, with a cache of the loaded impulse), the results that builds publish for the
    editor, and the kernel exchange: a stock of kernels constructed in advance and a transition
    processor that builds new kernels off the audio thread and cross-fades them in. Every change
    of the parameters or of the arrangement while the processor is prepared leads to a new
    kernel; changes within one second of processed audio fold into one follow-up kernel.

    Lock order: the model's lock (getArrangementLock), then the arrangement's item lock, then
    the locations' locks. Settings locks are never taken while the item lock is held.
*/
class ConvolutionPluginV2_MainData : public juce::ChangeListener,
                                     public TransitionKernelProcessorCallback<CKernel>,
                                     public DebugDeletionBroadcaster,
                                     public CKernelBuilder
{
public:
    using Parameters = ConvolutionParameters;
    using Modulation = VantLib::Modulation;
    using KernelProcessor = TransitionKernelProcessor<CKernel>;

    /** Told before every block that a kernel processes (audio thread): the processor sets the
        kernel's modulation from its host parameters and tempo. */
    class CKernelSyncCallback
    {
    public:
        virtual ~CKernelSyncCallback() = default;
        virtual void kernelSync (CKernel* kernel) = 0;
    };

    /** Parts of the build and of the loader that the product turns on after construction. */
    struct Switches
    {
        /** The build runs the auto-gain analysis and the early-reflection peak search. */
        std::atomic<bool> analyse{false};

        /** The build applies the early-reflection shaping, decay, damping, envelopes and tail limit. */
        std::atomic<bool> edit{false};

        /** A load that changed the routing to a standard layout reports the layout's name. */
        std::atomic<bool> layoutReport{false};

        /** The build splits the impulse for the modulation targets 2 and 3. */
        std::atomic<bool> split{false};
    };

    /** The callbacks are the file libraries in priority order (the processor's own first); they
        are not owned and must outlive this object. */
    ConvolutionPluginV2_MainData (VantAudioProcessor& owner,
                                  const juce::Array<FileAccessCallback*>& callbacks,
                                  CKernelSyncCallback* kernelSyncCallback);
    ~ConvolutionPluginV2_MainData() override;

    /** Ends the kernel exchange for good: changes ask for no more kernels, "ThreadStarter" stops
        and every build of this model, running or retired, has ended when it returns. Builds call
        the kernel hooks below and read the libraries, so whoever overrides a hook, or owns a
        library or anything else a build reads, calls this first thing in its destructor: a
        build running on into a later destructor would call into parts already gone. Only
        destruction may follow. */
    void stopKernelBuilds();

    //==============================================================================
    /** After the processor stored its rate, block size and channel counts: sizes the kernel
        exchange and makes a kernel built here, at once, the current one. */
    void prepareToPlay();

    /** Audio thread, callback lock held: the convolution of the block through the current kernel
        (cross-fading to a new one when one is ready). The output is overwritten. */
    void processBlock (AudioView output, const AudioView* input);

    //==============================================================================
    // Saving, restoring and loading the impulse.

    /** The "ConvolutionPluginMainData" tree: the arrangement and copies of the six settings. */
    juce::ValueTree writeState();

    /** Restores writeState's tree (may be invalid), finds moved files again, switches to the
        impulse made for the current input layout when adjustFormat is set, and, when the
        processor is prepared, makes a kernel for the restored state current at once. The saved
        counts are those stored with the state (-1 when unknown). The change messages it causes
        mark the active preset modified, but not as the user's change. */
    void readState (const juce::ValueTree& state, bool adjustFormat, int savedInputs, int savedOutputs,
                    int currentInputs, int currentOutputs);

    /** Switches from the impulse made for one layout to its sibling for another when the inputs
        at saving match the "from" layout and the current inputs the "to" layout. */
    bool adjustImpulseFormat (int savedInputs, int currentInputs, int fromCode, int toCode, bool report);

    /** Loads the sibling of the one impulse file in use that is made for layout toCode (named
        with "mono", "stereo" or "true stereo" instead of fromCode's word) and stores toCode's
        routing. Returns whether a different file was loaded. */
    bool switchToLayoutFile (int fromCode, int toCode, bool report);

    /** The words that name an impulse file made for a layout, the preferred first. */
    static juce::StringArray getLayoutFileWords (int code);

    /** Stores a layout's routing, unless keepFile is set and the impulse in use has a sibling
        made for that layout, which is loaded instead. */
    void setChannelLayout (int code, bool keepFile, bool report);

    /** The parts of the processor's reported state that setChannelLayout changes, the arrangement
        and the routing, for a product that keeps writeState's tree at the root of its state. */
    static VantAudioProcessor::StateParts getChannelLayoutStateParts();

    /** Loads the files the user chose and picks the routing and direct-impulse mode for them;
        a file that cannot be read leaves the arrangement as it was and reports the error. */
    void loadImpulseFiles (const juce::StringArray& files);

    /** Replaces the attributes by what the impulse file says about itself. */
    static void loadImpulseFileAttributes (const juce::String& path, Settings& attributes);

    /** What writeState saves, as its broadcasters: the arrangement and the six settings. */
    juce::Array<juce::ChangeBroadcaster*> getStateBroadcasters();

    /** Runs write holding the locks writeState takes when neither is held elsewhere now, and says
        whether it ran. */
    bool callWithStateLocksIfFree (const std::function<void()>& write);

    /** Replaces the settings by their tree inside a "ConvolutionPluginMainData" tree (emptied
        when it has none). */
    static void restoreSettingsFromState (Settings& settings, const juce::ValueTree& state);

    //==============================================================================
    // Kernel exchange.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** A new kernel set up for the present parameters, arrangement and processor format; never null. */
    CKernel* kernelNeeded() override;

    /** What a kernel for the present parameters, arrangement and processor format is set up
        with; the display's render-only kernels are set up with the same values. */
    CKernel::SetUp makeKernelSetUp (bool renderOnly);

    void syncKernel (CKernel* kernel) override;

    /** The kernel build (see KernelBuild). */
    void buildKernel (CKernel& kernel) override;

    //==============================================================================
    Parameters& getParameters() noexcept { return parameters; }
    ImpulseFileAttributes& getImpulseFileAttributes() noexcept { return impulseFileAttributes; }
    IRFileBrowserSettings& getBrowserSettings() noexcept { return browserSettings; }
    AudioThumbnailSettings& getThumbnailSettings() noexcept { return thumbnailSettings; }
    ZoomSettings& getImpulseZoom() noexcept { return impulseZoom; }
    ZoomSettings& getEarlyReflectionsZoom() noexcept { return earlyReflectionsZoom; }

    AudioFileArrangement& getArrangement() noexcept { return arrangement; }
    AudioFileArrangementCache& getImpulseCache() noexcept { return impulseCache; }
    ImpulseAnalysis& getAnalysis() noexcept { return analysis; }
    KernelProcessor& getTransitionProcessor() noexcept { return *transitionProcessor; }
    VantAudioProcessor& getProcessor() noexcept { return processor; }

    /** The model's lock: serialises builds (analysis and impulse load) and the loaders. */
    juce::CriticalSection& getArrangementLock() noexcept { return arrangementLock; }

    /** Why the last build failed; empty before any failure. */
    juce::String getLastError() const;
    void setLastError (const juce::String& text);

    /** Whether the current kernel was built successfully; read by the editor's timer. */
    bool isKernelValid() const noexcept { return kernelValid.load(); }

    /** Whether the last impulse load cut an item to the maximum impulse length. */
    bool wasImpulseTruncated() const noexcept { return impulseTruncated.load(); }
    void setImpulseTruncated (bool truncated) noexcept { impulseTruncated.store (truncated); }

    /** Longest impulse in seconds; longer items are cut. */
    static constexpr double maxImpulseLength = 60.0;

    Switches switches;
    /** Sent after an impulse file was written into the user impulse folder. */
    juce::ChangeBroadcaster impulseFileWritten;

    /** The processor's "Dry Gain", "Wet Gain" and "Pre-Delay" parameters, for the displays. */
    juce::AudioProcessorParameter* dryGainParameter = nullptr;
    juce::AudioProcessorParameter* wetGainParameter = nullptr;
    juce::AudioProcessorParameter* preDelayParameter = nullptr;

private:
    /** The settings saved with the state, in their order there. */
    std::array<Settings*, 6> getStateSettings();

    void installNewKernel();
    void restoreArrangement (const juce::ValueTree& arrangementTree);
    juce::String relocateMissingFiles();

    BackgroundCreationQueue<CKernel, juce::CriticalSection> creationQueue{10};

    Parameters parameters;
    ImpulseFileAttributes impulseFileAttributes;
    IRFileBrowserSettings browserSettings;
    AudioThumbnailSettings thumbnailSettings;
    ZoomSettings impulseZoom{"IRZoomSettings"};
    ZoomSettings earlyReflectionsZoom{"EarlyReflectionsZoomSettings"};

    VantAudioProcessor& processor;
    ImpulseAnalysis analysis;
    std::atomic<bool> impulseTruncated{false};

    juce::CriticalSection lastErrorLock;
    juce::String lastError;

    CKernelSyncCallback* const kernelSyncCallback;
    juce::CriticalSection arrangementLock;
    AudioFileArrangement arrangement;
    AudioFileArrangementCache impulseCache;
    const juce::Array<FileAccessCallback*> fileAccessCallbacks;
    std::atomic<bool> kernelValid{true};

    std::unique_ptr<KernelProcessor> transitionProcessor;

    /** State restores whose change messages may still be on their way to the message thread: a
        restore counts itself in before it changes anything and out by a message posted after
        its last change, so that every message it caused comes while it is counted. Those
        messages are the restore's, not the user's edits. Shared with the posted message, which
        may outlive the model. */
    std::shared_ptr<std::atomic<int>> restoresInFlight = std::make_shared<std::atomic<int>> (0);

    JUCE_DECLARE_NON_COPYABLE (ConvolutionPluginV2_MainData)
};

} // namespace VantLib
