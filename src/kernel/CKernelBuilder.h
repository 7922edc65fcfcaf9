#pragma once

namespace VantLib
{

class CKernel;

/** The side that fills a convolution kernel: the convolution model, which reads the impulse and
    the edit parameters. A kernel keeps a pointer to it and calls it from its build. */
class CKernelBuilder
{
public:
    virtual ~CKernelBuilder() = default;

    /** Builds the kernel: prepares its convolution, routing, modulation and modulation buffer
        and sets it valid on success. Runs on the kernel's thread (or the caller's for a
        synchronous build); must return early, leaving the kernel not valid, once
        kernel.threadShouldExit() is set, checking between steps and inside long loops. */
    virtual void buildKernel (CKernel& kernel) = 0;
};

} // namespace VantLib
