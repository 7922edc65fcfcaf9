/*
 * Puts a checking and renumbering layer between callers and the partitioned engine, for float and
 * double samples. Preparing filters the routing list, translates the caller's channel numbers into
 * compact engine numbers, fills the routing matrix and builds an engine once the checks pass.
 * Processing maps engine channels back to the caller's pointers, runs the engine and, when
 * clearing, silences the outputs without a route. The double kind owns a float kind and drives its
 * engine through float scratch buffers. The dry path uses a list kept in the caller's numbering
 * and needs no engine.
 */
#include "convolution/OptimizedConvolution.h"

#include "platform/VectorOps.h"

#include <algorithm>

namespace VantLib
{
namespace
{
using Platform::VectorOps;
using TOVICONVOLUTION4::maxChannels;

// Must run before the fields serve as indices, since a negative number cast to size_t would land
// far outside the matrix. The kept entries stay in order, which matters where a later entry
// replaces an earlier one.
void removeIgnoredEntries (ConvolutionRouting& routing)
{
    routing.erase (std::remove_if (routing.begin(), routing.end(),
                                   [] (const ConvolutionRoute& r)
                                   { return r.input < 0 || r.impulseChannel < 0 || r.output < 0; }),
                   routing.end());
}

/** The distinct values, ascending. */
template <typename Field>
std::vector<int> usedChannels (const ConvolutionRouting& routing, Field field)
{
    std::vector<int> result;

    for (const auto& route : routing)
        result.push_back (route.*field);

    // std::unique drops only neighbouring duplicates, so the sort comes first: 5, 2, 5 becomes 2,
    // 5. The binary searches in rankIn and setUp rely on this order too.
    std::sort (result.begin(), result.end());
    result.erase (std::unique (result.begin(), result.end()), result.end());
    return result;
}

// The list must contain value: in 2, 5, 7 the value 5 has rank 1. For a missing value the result
// would be its insertion point, not an error.
int rankIn (const std::vector<int>& sorted, int value)
{
    return (int) (std::lower_bound (sorted.begin(), sorted.end(), value) - sorted.begin());
}

template <typename T>
void addDirectPath (const ConvolutionRouting* routes, int numInputs, int numOutputs, int numSamples,
                    const T* const* inputs, T* const* outputs, bool clearOutputs) noexcept
{
    if (numSamples < 1)
        return;

    // Clearing comes before any adding because several routes may sum into one output. Inputs must
    // not share memory with the outputs here, or they would be wiped before they are read.
    if (clearOutputs)
        for (int o = 0; o < numOutputs; ++o)
            VectorOps::clear (outputs[o], numSamples);

    if (routes == nullptr)
    {
        // Channels pair up only as far as both sides reach: with 2 inputs and 4 outputs, outputs 2
        // and 3 receive nothing.
        for (int i = 0; i < std::min (numInputs, numOutputs); ++i)
            VectorOps::add (outputs[i], inputs[i], numSamples);

        return;
    }

    // The list is stored before setUp validates it, so after a failed prepare it can still name
    // channels beyond the counts; those entries are skipped.
    for (const auto& r : *routes)
        if (r.input >= 0 && r.input < numInputs && r.output >= 0 && r.output < numOutputs)
            VectorOps::add (outputs[r.output], inputs[r.input], numSamples);
}

template <typename T>
void clearChannels (T* const* channels, const std::vector<int>& which, int numSamples) noexcept
{
    for (int c : which)
        VectorOps::clear (channels[c], numSamples);
}
} // namespace

//==============================================================================
OptimizedConvolution<float>::OptimizedConvolution() = default;
OptimizedConvolution<float>::~OptimizedConvolution() = default;

// Takes over the impulse and the routing list even when it fails; the status then tells why.
bool OptimizedConvolution<float>::prepare (int newNumInputs, int newNumOutputs,
                                           std::unique_ptr<juce::AudioBuffer<float>> newImpulse,
                                           std::unique_ptr<ConvolutionRouting> newRouting,
                                           int maxBlockSizeRequested)
{
    impulse = std::move (newImpulse);
    routing = std::move (newRouting);

    // No signal history survives a prepare, and a failed one leaves no engine to run.
    engine.reset();

    if (routing != nullptr)
        removeIgnoredEntries (*routing);

    usedInputs.clear();
    usedOutputs.clear();
    unusedOutputs.clear();
    numInputs = newNumInputs;
    numOutputs = newNumOutputs;
    // Copied before setUp, which overwrites the entries of routing with engine numbers, while
    // addDirect needs the caller's.
    directRouting = routing != nullptr ? *routing : ConvolutionRouting();

    status = setUp (maxBlockSizeRequested);
    return status == statusPrepared;
}

// The order matters: ranges are checked in the caller's numbering, then come renumbering, the
// count limits, the trimming of the matrix and finally the engine. Every early return leaves
// engine null, because prepare has already reset it.
int OptimizedConvolution<float>::setUp (int maxBlockSizeRequested)
{
    auto matrix = TOVICONVOLUTION4::makeUnroutedMatrix();
    const int numImpulseChannels = impulse != nullptr ? impulse->getNumChannels() : 0;
    const int impulseLength = impulse != nullptr ? impulse->getNumSamples() : 0;
    int engineInputs = 0, engineOutputs = 0;

    if (routing != nullptr)
    {
        for (const auto& r : *routing)
        {
            if (r.input >= numInputs)
                return statusInputOutOfRange;

            if (r.output >= numOutputs)
                return statusOutputOutOfRange;
        }

        // The engine sees only the channels some entry uses, numbered compactly.
        usedInputs = usedChannels (*routing, &ConvolutionRoute::input);
        usedOutputs = usedChannels (*routing, &ConvolutionRoute::output);

        // Routes from inputs 2 and 5 become engine inputs 0 and 1, and getCallerInput (1) leads
        // back to 5.
        for (auto& r : *routing)
        {
            r.input = rankIn (usedInputs, r.input);
            r.output = rankIn (usedOutputs, r.output);

            // The channel limits are tested only further down, so this guards the array access. A
            // cell holds one output per pair of input and impulse channel: a later entry for the
            // same pair replaces the earlier one.
            if (r.input < maxChannels && r.impulseChannel < maxChannels && r.output < maxChannels)
                matrix[(size_t) r.input][(size_t) r.impulseChannel] = r.output;
        }

        engineInputs = (int) usedInputs.size();
        engineOutputs = (int) usedOutputs.size();
    }
    else
    {
        engineInputs = numInputs;
        engineOutputs = numOutputs;

        // A mono impulse serves every input: with 2 inputs and 2 outputs, cells [0][0] and [1][0]
        // receive outputs 0 and 1. Without impulse channels k is -1 and nothing is routed.
        for (int i = 0; i < std::min ({numInputs, numOutputs, maxChannels}); ++i)
            if (const int k = std::min (i, numImpulseChannels - 1); k >= 0 && k < maxChannels)
                matrix[(size_t) i][(size_t) k] = i;
    }

    // A routing list that is empty, or held only ignored entries, ends here, as it uses no inputs.
    if (engineInputs < 1)
        return statusNoInputs;

    if (numImpulseChannels < 1)
        return statusNoImpulseChannels;

    if (engineOutputs < 1)
        return statusNoOutputs;

    if (impulseLength < 1)
        return statusNoImpulseSamples;

    if (engineInputs > maxChannels)
        return statusTooManyInputs;

    if (numImpulseChannels > maxChannels)
        return statusTooManyImpulseChannels;

    if (engineOutputs > maxChannels)
        return statusTooManyOutputs;

    // Entries naming a missing impulse channel are dropped here; their output may then go unfed.
    std::array<bool, maxChannels> fed{};

    // Trims the matrix to the actual counts, as the engine requires, and notes which outputs still
    // have a source. With a 2-channel impulse, an entry for impulse channel 3 is reset to -1.
    for (int r = 0; r < maxChannels; ++r)
        for (int c = 0; c < maxChannels; ++c)
        {
            auto& v = matrix[(size_t) r][(size_t) c];

            if (r >= engineInputs || c >= numImpulseChannels || v >= engineOutputs || v < -1)
                v = -1;
            else if (v >= 0)
                fed[(size_t) v] = true;
        }

    // Without a routing list this also refuses more outputs than inputs: 1 input and 2 outputs
    // leave output 1 unfed.
    for (int o = 0; o < engineOutputs; ++o)
        if (! fed[(size_t) o])
            return statusOutputNotFed;

    // With 4 outputs and routes to 0 and 2 only, this collects 1 and 3.
    if (routing != nullptr)
        for (int o = 0; o < numOutputs; ++o)
            if (! std::binary_search (usedOutputs.begin(), usedOutputs.end(), o))
                unusedOutputs.push_back (o);

    // Never below 4096, hence positive, which the piece loops need to advance: a request of 512
    // gives 4096, one of 10000 gives 10000.
    maxBlockSize = std::max (defaultMaxBlockSize, maxBlockSizeRequested);
    backup.ensureSize (engineInputs, maxBlockSize);

    // Handed to the member only when complete, so an exception from prepare leaves engine null.
    auto newEngine = std::make_unique<TOVICONVOLUTION4::MultiChannelConvolution>();
    newEngine->prepare (engineInputs, numImpulseChannels, engineOutputs, matrix,
                        impulse->getArrayOfReadPointers(), impulseLength);
    engine = std::move (newEngine);
    return statusPrepared;
}

void OptimizedConvolution<float>::process (int numSamples, float* const* channels, int numChannels) noexcept
{
    if (numSamples < 1)
        return;

    // In place, each channel is input and output at once, so one count must match both. After a
    // prepare with 2 inputs and 4 outputs, every call ends here in silence.
    if (engine == nullptr || numChannels != numInputs || numChannels != numOutputs)
    {
        for (int c = 0; c < numChannels; ++c)
            VectorOps::clear (channels[c], numSamples);

        return;
    }

    // setUp refuses more than maxChannels on either side, so the fixed arrays below hold every
    // engine channel.
    const int engineInputs = engine->getNumInputs();
    const int engineOutputs = engine->getNumOutputs();
    const float* sources[maxChannels];
    const float* copies[maxChannels];
    float* dests[maxChannels];

    // Pieces of at most maxBlockSize keep the input copy within the storage sized by prepare.
    for (int offset = 0; offset < numSamples; offset += maxBlockSize)
    {
        const int n = std::min (maxBlockSize, numSamples - offset);

        for (int k = 0; k < engineInputs; ++k)
            sources[k] = channels[getCallerInput (k)] + offset;

        // All inputs are copied before the engine writes anything, since an output may be the very
        // channel another route still has to read.
        const auto copy = backup.backup (sources, engineInputs, n);

        for (int k = 0; k < engineInputs; ++k)
            copies[k] = copy.getChannelPointer ((size_t) k);

        for (int k = 0; k < engineOutputs; ++k)
            dests[k] = channels[getCallerOutput (k)] + offset;

        engine->process (true, n, copies, dests);
    }

    // Done after the last piece: a channel no route writes to may still be an input that later
    // pieces read.
    clearChannels (channels, unusedOutputs, numSamples);
}

void OptimizedConvolution<float>::process (int numSamples, const float* const* inputs, float* const* outputs,
                                           bool clearOutputs) noexcept
{
    if (numSamples < 1)
        return;

    if (engine == nullptr)
    {
        if (clearOutputs)
            for (int o = 0; o < numOutputs; ++o)
                VectorOps::clear (outputs[o], numSamples);

        return;
    }

    const float* sources[maxChannels];
    float* dests[maxChannels];

    for (int k = 0; k < engine->getNumInputs(); ++k)
        sources[k] = inputs[getCallerInput (k)];

    for (int k = 0; k < engine->getNumOutputs(); ++k)
        dests[k] = outputs[getCallerOutput (k)];

    // Runs in one go on the caller's own buffers, without a copy, so the block may exceed
    // maxBlockSize but inputs and outputs must not overlap.
    engine->process (clearOutputs, numSamples, sources, dests);

    if (clearOutputs)
        clearChannels (outputs, unusedOutputs, numSamples);
}

void OptimizedConvolution<float>::reset() noexcept
{
    if (engine != nullptr)
        engine->reset();
}

void OptimizedConvolution<float>::addDirect (int numSamples, const float* const* inputs,
                                             float* const* outputs, bool clearOutputs) noexcept
{
    addDirectPath (routing != nullptr ? &directRouting : nullptr, numInputs, numOutputs, numSamples, inputs,
                   outputs, clearOutputs);
}

//==============================================================================
bool OptimizedConvolution<double>::prepare (int numInputs, int numOutputs,
                                            std::unique_ptr<juce::AudioBuffer<double>> newImpulse,
                                            std::unique_ptr<ConvolutionRouting> newRouting, int maxBlockSize)
{
    impulse = std::move (newImpulse);
    routing.reset();

    if (newRouting != nullptr)
    {
        // floatKind takes newRouting and renumbers it, so addDirect needs this copy in the
        // caller's numbering.
        routing = std::make_unique<ConvolutionRouting> (*newRouting);
        removeIgnoredEntries (*routing);
    }

    // Without an impulse the float kind receives an empty buffer, which its channel count check
    // refuses.
    auto floatImpulse = std::make_unique<juce::AudioBuffer<float>>();

    if (impulse != nullptr)
    {
        floatImpulse->setSize (impulse->getNumChannels(), impulse->getNumSamples());

        for (int c = 0; c < impulse->getNumChannels(); ++c)
            VectorOps::convert (floatImpulse->getWritePointer (c), impulse->getReadPointer (c),
                                impulse->getNumSamples());
    }

    if (! floatKind.prepare (numInputs, numOutputs, std::move (floatImpulse), std::move (newRouting),
                             maxBlockSize))
        return false;

    const auto* engine = floatKind.getEngine();
    // Sized for the engine's compact channels and one piece. Old contents need no clearing,
    // because each piece overwrites these buffers before reading them.
    inputCopy.setSize (engine->getNumInputs(), floatKind.getMaxBlockSize(), false, false, true);
    outputCopy.setSize (engine->getNumOutputs(), floatKind.getMaxBlockSize(), false, false, true);
    return true;
}

// Needs a prepared engine and at most getMaxBlockSize samples, the length of the scratch buffers.
void OptimizedConvolution<double>::processPiece (int offset, int numSamples, const double* const* inputs,
                                                 double* const* outputs, bool clearOutputs) noexcept
{
    auto* engine = floatKind.getEngine();
    const float* sources[maxChannels];
    float* dests[maxChannels];

    // The inputs are converted first, so the outputs may be the same channels.
    for (int k = 0; k < engine->getNumInputs(); ++k)
    {
        float* copy = inputCopy.getWritePointer (k);
        VectorOps::convert (copy, inputs[floatKind.getCallerInput (k)] + offset, numSamples);
        sources[k] = copy;
    }

    for (int k = 0; k < engine->getNumOutputs(); ++k)
        dests[k] = outputCopy.getWritePointer (k);

    // Always replaces the scratch output, or the previous piece would be added again; clearOutputs
    // takes effect only on the caller's channels below.
    engine->process (true, numSamples, sources, dests);

    for (int k = 0; k < engine->getNumOutputs(); ++k)
    {
        double* out = outputs[floatKind.getCallerOutput (k)] + offset;

        if (clearOutputs)
            VectorOps::convert (out, dests[k], numSamples);
        else
            for (int t = 0; t < numSamples; ++t)
                out[t] += (double) dests[k][t];
    }
}

void OptimizedConvolution<double>::process (int numSamples, double* const* channels, int numChannels) noexcept
{
    if (numSamples < 1)
        return;

    if (floatKind.getEngine() == nullptr || numChannels != floatKind.getNumInputs() ||
        numChannels != floatKind.getNumOutputs())
    {
        for (int c = 0; c < numChannels; ++c)
            VectorOps::clear (channels[c], numSamples);

        return;
    }

    for (int offset = 0; offset < numSamples; offset += floatKind.getMaxBlockSize())
        processPiece (offset, std::min (floatKind.getMaxBlockSize(), numSamples - offset), channels, channels,
                      true);

    clearChannels (channels, floatKind.getUnusedOutputs(), numSamples);
}

void OptimizedConvolution<double>::process (int numSamples, const double* const* inputs,
                                            double* const* outputs, bool clearOutputs) noexcept
{
    if (numSamples < 1)
        return;

    if (floatKind.getEngine() == nullptr)
    {
        if (clearOutputs)
            for (int o = 0; o < floatKind.getNumOutputs(); ++o)
                VectorOps::clear (outputs[o], numSamples);

        return;
    }

    // Separate buffers are cut into pieces here too, because the scratch buffers limit the length:
    // 10000 samples at 4096 become 4096, 4096 and 1808.
    for (int offset = 0; offset < numSamples; offset += floatKind.getMaxBlockSize())
        processPiece (offset, std::min (floatKind.getMaxBlockSize(), numSamples - offset), inputs, outputs,
                      clearOutputs);

    if (clearOutputs)
        clearChannels (outputs, floatKind.getUnusedOutputs(), numSamples);
}

void OptimizedConvolution<double>::reset() noexcept
{
    floatKind.reset();
}

void OptimizedConvolution<double>::addDirect (int numSamples, const double* const* inputs,
                                              double* const* outputs, bool clearOutputs) noexcept
{
    // A null list means that none was given to prepare, and input i then goes to output i.
    addDirectPath (routing.get(), floatKind.getNumInputs(), floatKind.getNumOutputs(), numSamples, inputs,
                   outputs, clearOutputs);
}

} // namespace VantLib
