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

/** The process-wide flag that the convolution and equaliser code read to pick vector paths.
    Set from the processor's SSE3 support by the first processor. */
std::atomic<bool>& vectorInstructionsEnabled();

} // namespace VantLib::Platform
