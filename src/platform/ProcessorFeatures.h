#pragma once

#include <atomic>
#include <cstdint>

namespace VantLib::Platform
{

/** What the vector code may use on this processor, read once per process. */
struct ProcessorFeatures
{
    bool hasSSE3 = false;
    bool hasAVX = false;
    bool hasAVX2 = false;
    bool hasFMA = false;
};

/** The instruction sets the convolution engine's kernels are compiled for: 4-wide SSE on every
    x86-64 processor, 8-wide AVX2 with fused multiply-add where the processor has both. */
enum class VectorPath
{
    sse,
    avx2
};

/** The one-time process initialisation of the vector libraries: detects the processor's
    features once, however many threads ask at the same time. Returns true for the one call
    that did the work. */
bool initialiseOnce();

/** The features found by initialiseOnce (which it calls when nobody has yet). */
const ProcessorFeatures& getProcessorFeatures();

/** A version text for the vector layer, as reported in diagnostics. */
const char* getVectorLibraryVersion();

/** How often the initialisation ran in this process (0 or 1; for diagnostics and tests). */
int getInitialisationCount();

/** The widest path this processor runs. */
VectorPath getBestVectorPath() noexcept;

/** The path the kernels take: the best one unless forced to another. Cheap enough to ask per
    kernel call. */
VectorPath getVectorPath() noexcept;

/** Forces a path (limited to what the processor runs), so that tests and benchmarks can compare
    them on one machine. Only while no engine is processing. */
void setVectorPath (VectorPath path) noexcept;

/** "AVX2" or "SSE", as benchmarks report it. */
const char* getVectorPathName (VectorPath path) noexcept;

/** The process-wide flag that the convolution and equaliser code read to pick vector paths.
    Set from the processor's SSE3 support by the first processor. */
std::atomic<bool>& vectorInstructionsEnabled();

} // namespace VantLib::Platform
