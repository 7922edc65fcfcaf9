#pragma once

#include "convolution/Convolution.h"
#include "convolution/MultiChannelConvolution.h"
#include "core/AudioBufferBackup.h"

#include <vector>

namespace VantLib
{

template <typename T>
class OptimizedConvolution;

/** The partitioned FFT convolution (zero latency, steady cost per call) for long kernels, with
    up to 64 inputs, 64 impulse channels and 64 outputs.

    It drops the inputs and outputs that no routing entry uses, renumbers the rest for the engine,
    checks the set-up and reports a failure as a status code, and copies the input aside when
    processing in place. Without a routing list, input i goes through impulse channel i (or the
    impulse's last channel) to output i.

    Until a prepare succeeds (and after one fails) there is no engine: the in-place process
    silences the block and the separate one clears the outputs when asked to.
*/
template <>
class OptimizedConvolution<float> : public Convolution<float>
{
public:
    /** prepare's result, kept for the caller's error report ("Engine Error " and the number). */
    enum Status
    {
        statusPrepared = 0,
        statusNoInputs = -14,
        statusNoImpulseChannels = -15,
        statusNoOutputs = -16,
        statusNoImpulseSamples = -18,
        statusOutputNotFed = -20,
        statusTooManyInputs = -1001,
        statusTooManyImpulseChannels = -1002,
        statusTooManyOutputs = -1003,
        statusInputOutOfRange = 2017110201,
        statusOutputOutOfRange = 2017110202
    };

    /** The samples per call processed without any allocation, unless prepare asks for more. */
    static constexpr int defaultMaxBlockSize = 4096;

    OptimizedConvolution();
    ~OptimizedConvolution() override;

    int getType() const noexcept override { return partitionedType; }

    /** Runs when numChannels equals both prepared counts; otherwise silences the block. */
    void process (int numSamples, float* const* channels, int numChannels) noexcept override;

    void process (int numSamples, const float* const* inputs, float* const* outputs,
                  bool clearOutputs) noexcept override;

    void reset() noexcept override;

    /** Negative fields mark routing entries to ignore. Returns false (see getStatus) when an entry
        names an input or output beyond the counts, when the engine would get no or more than 64
        inputs, impulse channels or outputs, when the impulse has no samples, or when an engine
        output would be fed by nothing. */
    bool prepare (int numInputs, int numOutputs, std::unique_ptr<juce::AudioBuffer<float>> impulse,
                  std::unique_ptr<ConvolutionRouting> routing, int maxBlockSize) override;

    juce::AudioBuffer<float>* getImpulse() noexcept override { return impulse.get(); }

    /** The dry path: adds each routed input to its output (the routing list as given, or input i
        to output i without one), after clearing the outputs when asked to. */
    void addDirect (int numSamples, const float* const* inputs, float* const* outputs,
                    bool clearOutputs) noexcept;

    int getStatus() const noexcept { return status; }

    /** The caller's inputs that feed the engine and outputs it writes, ascending, and the outputs
        no route feeds (silenced after processing). Empty without a routing list. */
    const std::vector<int>& getUsedInputs() const noexcept { return usedInputs; }
    const std::vector<int>& getUsedOutputs() const noexcept { return usedOutputs; }
    const std::vector<int>& getUnusedOutputs() const noexcept { return unusedOutputs; }

    /** The caller's channel behind engine input or output k. */
    int getCallerInput (int k) const noexcept { return routing != nullptr ? usedInputs[(size_t) k] : k; }
    int getCallerOutput (int k) const noexcept { return routing != nullptr ? usedOutputs[(size_t) k] : k; }

    /** The prepared engine, or null. */
    TOVICONVOLUTION4::MultiChannelConvolution* getEngine() noexcept { return engine.get(); }
    const TOVICONVOLUTION4::MultiChannelConvolution* getEngine() const noexcept { return engine.get(); }

    /** The samples per engine call: larger blocks are processed in pieces of this size. */
    int getMaxBlockSize() const noexcept { return maxBlockSize; }

    int getNumInputs() const noexcept { return numInputs; }
    int getNumOutputs() const noexcept { return numOutputs; }

private:
    int setUp (int maxBlockSizeRequested);

    int status = statusPrepared;
    std::unique_ptr<TOVICONVOLUTION4::MultiChannelConvolution> engine;
    int numInputs = 0, numOutputs = 0;
    std::vector<int> usedInputs, usedOutputs, unusedOutputs;
    ConvolutionRouting directRouting; // the routing list in the caller's numbering
    std::unique_ptr<juce::AudioBuffer<float>> impulse;
    AudioBufferBackup<float> backup;
    int maxBlockSize = defaultMaxBlockSize;
};

/** The double kind runs the float engine: the impulse is converted once, each block on the way
    in and out. Same behaviour, statuses and routing as the float kind, at float precision. */
template <>
class OptimizedConvolution<double> : public Convolution<double>
{
public:
    OptimizedConvolution() = default;
    ~OptimizedConvolution() override = default;

    int getType() const noexcept override { return partitionedType; }

    void process (int numSamples, double* const* channels, int numChannels) noexcept override;
    void process (int numSamples, const double* const* inputs, double* const* outputs,
                  bool clearOutputs) noexcept override;
    void reset() noexcept override;
    bool prepare (int numInputs, int numOutputs, std::unique_ptr<juce::AudioBuffer<double>> impulse,
                  std::unique_ptr<ConvolutionRouting> routing, int maxBlockSize) override;
    juce::AudioBuffer<double>* getImpulse() noexcept override { return impulse.get(); }

    void addDirect (int numSamples, const double* const* inputs, double* const* outputs,
                    bool clearOutputs) noexcept;

    int getStatus() const noexcept { return floatKind.getStatus(); }
    const OptimizedConvolution<float>& getFloatKind() const noexcept { return floatKind; }

private:
    void processPiece (int offset, int numSamples, const double* const* inputs, double* const* outputs,
                       bool clearOutputs) noexcept;

    OptimizedConvolution<float> floatKind;
    std::unique_ptr<juce::AudioBuffer<double>> impulse;
    juce::AudioBuffer<float> inputCopy, outputCopy;
};

} // namespace VantLib
