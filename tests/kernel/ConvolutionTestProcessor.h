#pragma once

// A product with a convolution model, wired as the reverb processor wires it, for tests of the
// model. Its libraries are two folders: the user's impulse folder and a content library.

#include "kernel/ConvolutionPluginV2_MainData.h"
#include "support/FolderCallback.h"
#include "support/TemporaryHome.h"
#include "support/TestProcessor.h"

#include <atomic>

namespace tovi::test
{

/** Counts the kernels asked for, the builds it runs and those still running. Every kernel of the
    audio path comes from a request and is built once at most, so its builds never outnumber
    requests; the display's render-only builds count as builds only. While a gate
    is set, builds on the kernels' own threads and render-only builds (the display's, on its
    thread) wait for it to open (or for their kernel to be stopped), so that a test can keep a
    build in flight. */
class CountingMainData : public VantLib::ConvolutionPluginV2_MainData
{
public:
    using VantLib::ConvolutionPluginV2_MainData::ConvolutionPluginV2_MainData;

    // The builds call the overrides below: they must have ended before this part goes.
    ~CountingMainData() override { stopKernelBuilds(); }

    VantLib::CKernel* kernelNeeded() override
    {
        ++requests;
        return VantLib::ConvolutionPluginV2_MainData::kernelNeeded();
    }

    void buildKernel (VantLib::CKernel& kernel) override
    {
        ++builds;
        ++buildsInProgress;
        const juce::ScopeGuard leaving{[this] { --buildsInProgress; }};

        if (auto* gate = buildGate.load();
            gate != nullptr && (juce::Thread::getCurrentThread() == &kernel || kernel.getSetUp().renderOnly))
            while (! gate->wait (1) && ! kernel.threadShouldExit())
                ++gatedWaits;

        VantLib::ConvolutionPluginV2_MainData::buildKernel (kernel);
    }

    std::atomic<int> requests{0};
    std::atomic<int> builds{0};
    std::atomic<int> buildsInProgress{0};
    std::atomic<juce::WaitableEvent*> buildGate{nullptr};
    std::atomic<int> gatedWaits{0};
};

class ConvolutionTestProcessor : public TestProcessor
{
public:
    static BusesProperties buses (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        return BusesProperties().withInput ("Input", in, true).withOutput ("Output", out, true);
    }

    explicit ConvolutionTestProcessor (const BusesProperties& busesToUse = stereoBuses())
        : TestProcessor (busesToUse)
        , folder (makeTemporaryFolder ("convolution"))
        , userImpulses (folder.getChildFile ("User").getFullPathName(), "UserImpulses")
        , contentLibrary (folder.getChildFile ("Library.Tovi3").getFullPathName(), "Tovi3ContentLibrary")
        , mainData (*this, {&userImpulses, &contentLibrary}, nullptr)
    {
    }

    void prepareEngine (int, double) override { mainData.prepareToPlay(); }

    void resetEngine() override { mainData.getTransitionProcessor().jumpToPendingKernel(); }

    /** One block of the wet signal, as the reverb's per-block hook makes it: the model writes
        the output, reading a copy of the input. */
    void processWet (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input)
    {
        const auto hostLock = lockAsTheHost();
        const auto numSamples = (size_t) output.getNumSamples();
        const VantLib::AudioView in =
            VantLib::AudioView (const_cast<juce::AudioBuffer<float>&> (input)).getSubBlock (0, numSamples);
        mainData.processBlock (VantLib::AudioView (output), &in);
    }

    /** A file in the user's impulse folder. */
    juce::File userFile (const juce::String& name) const
    {
        return folder.getChildFile ("User").getChildFile (name);
    }

    juce::File folder;
    FolderCallback userImpulses, contentLibrary;
    CountingMainData mainData;
};

} // namespace tovi::test
