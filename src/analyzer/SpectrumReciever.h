#pragma once

#include "analyzer/SpectrumAnalyzerOutput.h"
#include "core/CircularFIFOOwned.h"

namespace VantLib
{

/** A consumer of analysis results (a spectrum display). The analyser thread is the only writer
    of its queue; the consumer pops on its own thread, and hands each result back to the thread
    with SpectrumAnalyzerThread::recycleOutput when done. At most two results wait; the thread
    skips a consumer whose queue is full. */
class SpectrumReciever
{
public:
    virtual ~SpectrumReciever() = default;

    /** Called by the analyser thread after each result, once when its input stops, and when the
        analysis stops. */
    virtual void spectrumReady() = 0;

    CircularFIFOOwned<SpectrumAnalyzerOutput*, juce::DummyCriticalSection, juce::CriticalSection> outputQueue{
        3};
};

} // namespace VantLib
