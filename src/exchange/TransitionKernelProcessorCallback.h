#pragma once

namespace VantLib
{

/** What a TransitionKernelProcessor asks of its owner. */
template <typename T>
class TransitionKernelProcessorCallback
{
public:
    virtual ~TransitionKernelProcessorCallback() = default;

    /** A new, unbuilt kernel set up for the owner's present state, or null. Called by the
        processor's thread "ThreadStarter", never by the audio thread. */
    virtual T* kernelNeeded() = 0;

    /** Called on the audio thread just before the kernel processes a block. */
    virtual void syncKernel (T* kernel) = 0;
};

} // namespace VantLib
