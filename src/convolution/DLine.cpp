/*
 * Holds the buffers and spectra for convolving with one partition size, and the steps around the
 * transforms: taking samples in, summing spectra, rotating buffers and writing samples out by
 * overlap-add. init comes first, then setSegmentLength, which sizes the spectra and product lists
 * from the plan init made, then loadImpulseChannel. Samples sit in the real parts of N complex
 * slots, hence 2N floats per buffer. Blocks pass between output stages by swapping pointers, and
 * clearFlags records for each quarter of a work buffer whether the next sum overwrites it or adds
 * to it.
 */
#include "convolution/DLine.h"

#include "platform/VectorOps.h"

#include <algorithm>
#include <string>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace TOVICONVOLUTION4
{
namespace
{
using VantLib::Platform::VectorOps;

// Exponent 10, channel 0, role "workbuffer" and 2048 floats give "Basis 10Channel: 0 workbuffer,
// Singles: 2048 Channel0".
std::string bufferName (int exponent, int channel, const char* role, int floats)
{
    const auto c = std::to_string (channel);
    return "Basis " + std::to_string (exponent) + "Channel: " + c + " " + role +
           ", Singles: " + std::to_string (floats) + " Channel" + c;
}

/** dest[2t] = src[t], dest[2t + 1] = 0: samples into the real parts of a complex buffer. */
void copyToRealParts (float* dest, const float* src, int n) noexcept
{
    int t = 0;
#if defined(__SSE__) || defined(_M_X64)
    const __m128 zero = _mm_setzero_ps();

    // Four samples a turn, interleaved with zeros as x0 0 x1 0 and x2 0 x3 0. Loads and stores are
    // unaligned because the caller's offset can be any sample.
    for (; t + 4 <= n; t += 4)
    {
        const __m128 x = _mm_loadu_ps (src + t);
        _mm_storeu_ps (dest + 2 * t, _mm_unpacklo_ps (x, zero));
        _mm_storeu_ps (dest + 2 * t + 4, _mm_unpackhi_ps (x, zero));
    }
#endif

    // Takes the last up to three samples, or all of them in a build without SSE.
    for (; t < n; ++t)
    {
        dest[2 * t] = src[t];
        dest[2 * t + 1] = 0.0f;
    }
}

/** out[t] (= or +=) scale a[2t] + scale b[2t]: the real parts of two complex buffers. */
template <bool add>
void writeRealParts (float* out, const float* a, const float* b, float scale, int n) noexcept
{
    int t = 0;
#if defined(__SSE__) || defined(_M_X64)
    const __m128 s = _mm_set1_ps (scale);

    for (; t + 4 <= n; t += 4)
    {
        // The shuffle picks floats 0 and 2 of both loads, which are four consecutive real parts.
        const __m128 x =
            _mm_shuffle_ps (_mm_loadu_ps (a + 2 * t), _mm_loadu_ps (a + 2 * t + 4), _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 y =
            _mm_shuffle_ps (_mm_loadu_ps (b + 2 * t), _mm_loadu_ps (b + 2 * t + 4), _MM_SHUFFLE (2, 0, 2, 0));
        __m128 sum = _mm_add_ps (_mm_mul_ps (s, x), _mm_mul_ps (s, y));

        if constexpr (add)
            sum = _mm_add_ps (_mm_loadu_ps (out + t), sum);

        _mm_storeu_ps (out + t, sum);
    }
#endif

    for (; t < n; ++t)
    {
        const float sum = scale * a[2 * t] + scale * b[2 * t];
        out[t] = add ? out[t] + sum : sum;
    }
}
} // namespace

DLine::DLine()
    : routing (makeUnroutedMatrix())
    , inputSpectra (memory)
    , impulseSpectra (memory)
{
    // Must be set before init passes fft to createFFT.
    fft.memory = &fftMemory;
}

DLine::~DLine()
{
    releaseBuffers();
}

void DLine::init (int newExponent, int numInputs, int numImpulseChannels, int numOutputs, int partition,
                  const RoutingMatrix& newRouting)
{
    // Frees what an earlier init allocated, while the buffer lists still name those buffers.
    releaseBuffers();

    exponent = newExponent;
    N = 1 << exponent;
    // With exponent 10 and partition -1, N is 1024, P is 512 and each buffer has 2048 floats.
    P = partition == -1 ? N / 2 : partition;
    bufferFloats = 2 * N;
    scale = 1.0f / (float) N;
    steps = TOVICONVOLUTION4::getStepCount (bufferFloats);
    ringIndex = fill = 0;

    nIn = numInputs;
    nIR = numImpulseChannels;
    nOut = numOutputs;
    // Rounds up, so three channels make two pairs, the second one half filled.
    inPairs = (nIn + 1) / 2;
    outPairs = (nOut + 1) / 2;

    // The tables are built here so that the first audio call does not have to.
    fft.n = bufferFloats;
    createFFT (fft);
    makeFFTTables (bufferFloats / 4, fft.ip, fft.w);

    const auto e = std::to_string (exponent);
    stageWorkArea =
        memory.allocateArray<int> ((size_t) N, "Basis " + e + " Workarea, Singles: " + std::to_string (N));
    stageSineTable =
        memory.allocateArray<float> ((size_t) N, "Basis " + e + " Sintable, Singles: " + std::to_string (N));
    makeFFTTables (bufferFloats / 4, stageWorkArea, stageSineTable);

    auto allocate = [this] (int channel, const char* role)
    {
        return memory.allocateArray<float> ((size_t) bufferFloats,
                                            bufferName (exponent, channel, role, bufferFloats));
    };

    for (int i = 0; i < nIn; ++i)
    {
        inputBuffer.push_back (allocate (i, "Inputbuffer"));
        convertBuffer.push_back (allocate (i, "InConvertbuffer"));
    }

    for (int o = 0; o < nOut; ++o)
    {
        workBuffer.push_back (allocate (o, "workbuffer"));
        outputBuffer1.push_back (allocate (o, "Outputbuffer1"));
        outputBuffer2.push_back (allocate (o, "Outputbuffer2"));
        outConvertBuffer.push_back (allocate (o, "OutConverbuffer"));
    }

    // The work buffers hold no sum yet, so the first sum into each quarter has to overwrite.
    clearFlags.assign ((size_t) nOut, {true, true, true, true});

    W = 0;
    // No impulse length is known yet; until setSegmentLength gives one above 0, loadImpulseChannel
    // returns at once.
    segmentLength = -1;
    empty = true;
    routing = newRouting;
    // Reads the channel counts and the routing, so both must be set by now.
    planOutputPairs();
}

// Groups the outputs in twos and sorts the routes of each pair into those where one input feeds
// both outputs and those left over for a single output.
void DLine::planOutputPairs()
{
    outputPairs.clear();

    for (int first = 0; first < nOut; first += 2)
    {
        OutputPair pair;
        pair.outputs[0] = first;
        // With an odd number of outputs the last pair has -1 here; the search below tests for it
        // first, so no routing entry can match it.
        pair.outputs[1] = first + 1 < nOut ? first + 1 : -1;

        // An input's routes into each output of the pair, impulse channels ascending.
        std::array<std::vector<std::vector<int>>, 2> channels;
        bool used = false;

        for (size_t d = 0; d < 2; ++d)
        {
            channels[d].resize ((size_t) nIn);

            for (int i = 0; i < nIn; ++i)
                for (int j = 0; j < nIR; ++j)
                    if (pair.outputs[d] >= 0 && routing[(size_t) i][(size_t) j] == pair.outputs[d])
                    {
                        channels[d][(size_t) i].push_back (j);
                        used = true;
                    }
        }

        // A pair that nothing feeds stays silent. An output that nothing feeds beside one that is
        // fed still gets its (empty) sum: the two share their inverse transforms, so its buffers
        // must hold a silent spectrum, not whatever they last held.
        if (! used)
            continue;

        for (int i = 0; i < nIn; ++i)
        {
            const auto& a = channels[0][(size_t) i];
            const auto& b = channels[1][(size_t) i];
            const size_t both = std::min (a.size(), b.size());

            // If input 0 reaches the first output through impulse channels 0 and 2 and the second
            // through channel 1, shared gets {0, {0, 1}} and own[0] gets {0, 2}.
            for (size_t r = 0; r < both; ++r)
                pair.shared.push_back ({i, {a[r], b[r]}});

            for (size_t r = both; r < a.size(); ++r)
                pair.own[0].push_back ({i, a[r]});

            for (size_t r = both; r < b.size(); ++r)
                pair.own[1].push_back ({i, b[r]});
        }

        outputPairs.push_back (std::move (pair));
    }
}

// Must follow init, since it divides by P and measures the planned output pairs. It resizes the
// spectra, so the impulse channels are to be loaded afterwards.
void DLine::setSegmentLength (int length)
{
    segmentLength = std::max (0, length);
    empty = segmentLength == 0;
    // Rounds up to whole partitions: 1000 samples with P = 512 give 2. The 64-bit sum cannot
    // overflow for lengths near the int limit.
    W = (int) (((long long) segmentLength + P - 1) / P);
    inputSpectra.resize (nIn, W, getSpectrumFloats());
    impulseSpectra.resize (nIR, W, getSpectrumFloats());

    size_t mostShared = 0, mostOwn = 0;

    for (const auto& pair : outputPairs)
    {
        mostShared = std::max (mostShared, pair.shared.size());
        mostOwn = std::max ({mostOwn, pair.own[0].size(), pair.own[1].size()});
    }

    // Each route can need one product per partition, so the lists are sized for the pair with the
    // most routes: 2 shared routes and 4 partitions make 8 entries.
    const auto terms = (size_t) std::max (W, 1);
    sharedProducts.assign (mostShared * terms, {});

    for (auto& products : ownProducts)
        products.assign (mostOwn * terms, {});
}

// The source must hold segmentLength samples. The two temporary vectors are allocated on every
// call, so this is no work for the audio thread.
void DLine::loadImpulseChannel (int channel, const float* source)
{
    if (empty)
        return;

    // Two partitions at a time are transformed in full-size buffers; only their half spectra are kept.
    std::vector<float> first ((size_t) bufferFloats), second ((size_t) bufferFloats);

    auto loadPartition = [&] (std::vector<float>& buffer, int k)
    {
        // The buffer still holds the spectrum of an earlier partition, and the imaginary parts and
        // the padding must be 0.
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        // The last partition may be short: for 1000 samples and P = 512, partition 1 takes 488 and
        // the rest stays 0.
        const int count = std::min (P, segmentLength - k * P);

        for (int t = 0; t < count; ++t)
            buffer[(size_t) (2 * t)] = source[(size_t) k * (size_t) P + (size_t) t];
    };

    for (int k = 0; k < W; k += 2)
    {
        loadPartition (first, k);

        // Partitions go through the transform in twos; with W = 3, partitions 0 and 1 share one
        // and partition 2 goes alone.
        if (k + 1 < W)
        {
            loadPartition (second, k + 1);
            pairedRealFft (bufferFloats, first.data(), second.data(), fft.ip, fft.w);
            VectorOps::copy (impulseSpectra.get (channel, k + 1), second.data(), getSpectrumFloats());
        }
        else
        {
            singleRealFft (bufferFloats, first.data(), fft.ip, fft.w);
        }

        VectorOps::copy (impulseSpectra.get (channel, k), first.data(), getSpectrumFloats());
    }
}

// Silences the input history and the pending output but leaves the impulse spectra, so processing
// can go on without loading the impulse again.
void DLine::reset() noexcept
{
    fill = 0;

    for (auto* list : getBufferLists())
        for (auto* buffer : *list)
            VectorOps::clear (buffer, bufferFloats);

    for (int i = 0; i < inputSpectra.getNumChannels(); ++i)
        for (int k = 0; k < inputSpectra.getNumBlocks(); ++k)
            VectorOps::clear (inputSpectra.get (i, k), getSpectrumFloats());

    setAllClearFlags (true);
}

// Expects start + n to be at most P, so that a block fills slots 0 to P - 1.
void DLine::copyInput (const float* const* inputs, int col, int start, int n) noexcept
{
    for (int i = 0; i < nIn; ++i)
    {
        float* slots = inputBuffer[(size_t) i] + 2 * start;
        copyToRealParts (slots, inputs[i] + col, n);
        // Zeroes the slots P further on, the padding that leaves room for the convolution's tail.
        // With P = 512, samples at start 128 clear from slot 640.
        VectorOps::clear (slots + 2 * P, 2 * n);
    }
}

void DLine::writeOutput (bool clear, float* const* outputs, int col, int start, int n) const noexcept
{
    for (int o = 0; o < nOut; ++o)
    {
        float* out = outputs[o] + col;
        const float* newest = outputBuffer1[(size_t) o] + 2 * start;
        // The tail of the block before overlaps the head of the newest: with P = 512, start 100
        // adds slot 612 of the older buffer to slot 100 of the newer.
        const float* previous = outputBuffer2[(size_t) o] + 2 * (P + start);

        if (clear)
            writeRealParts<false> (out, newest, previous, scale, n);
        else
            writeRealParts<true> (out, newest, previous, scale, n);
    }
}

void DLine::clearOutputs (float* const* outputs, int col, int n) const noexcept
{
    for (int o = 0; o < nOut; ++o)
        VectorOps::clear (outputs[o] + col, n);
}

// The finished convert buffer becomes the newest output, the newest becomes the previous, and the
// oldest is handed back for reuse. The order of the two swaps matters: reversed, the finished
// block would land in outputBuffer2.
void DLine::rotateOutputBuffers() noexcept
{
    for (int o = 0; o < nOut; ++o)
    {
        const auto index = (size_t) o;
        std::swap (outputBuffer2[index], outputBuffer1[index]);
        std::swap (outputBuffer1[index], outConvertBuffer[index]);
    }
}

void DLine::sumQuarters (const OutputPair& pair, SpectrumSums& sums, int firstQuarter,
                         int lastQuarter) noexcept
{
    // For N = 1024 a quarter is 32 groups; quarter 3 takes one more, so a full sum covers groups 0
    // to 128. N must be at least 32, or a quarter would have no groups.
    const int groupsPerQuarter = N / 32;
    const int firstGroup = firstQuarter * groupsPerQuarter;
    const int endGroup = (lastQuarter + 1) * groupsPerQuarter + (lastQuarter == 3 ? 1 : 0);

    for (size_t d = 0; d < 2; ++d)
    {
        if (pair.outputs[d] < 0)
            continue;

        auto& flags = clearFlags[(size_t) pair.outputs[d]];
        sums.dest[d] = workBuffer[(size_t) pair.outputs[d]];
        // One flag decides for the whole range, so the quarters summed in one call must all be in
        // the same state as the first.
        sums.overwrite[d] = flags[(size_t) firstQuarter];

        for (int q = firstQuarter; q <= lastQuarter; ++q)
            flags[(size_t) q] = false;
    }

    multiplyAccumulate (sums, firstGroup, endGroup);
}

void DLine::setAllClearFlags (bool value) noexcept
{
    for (auto& flags : clearFlags)
        flags.fill (value);
}

// Passes the finished sums on as convert buffers. The buffers received in exchange hold old data,
// so all flags are raised to have the next sums overwrite it.
void DLine::swapWorkAndOutConvertBuffers() noexcept
{
    for (size_t o = 0; o < workBuffer.size(); ++o)
        std::swap (workBuffer[o], outConvertBuffer[o]);

    setAllClearFlags (true);
}

// reset and releaseBuffers both work from this list; a buffer list added to the class must be
// entered here to be cleared and freed.
std::array<std::vector<float*>*, 6> DLine::getBufferLists() noexcept
{
    return {&inputBuffer, &convertBuffer, &workBuffer, &outConvertBuffer, &outputBuffer1, &outputBuffer2};
}

void DLine::releaseBuffers() noexcept
{
    inputSpectra.release();
    impulseSpectra.release();

    for (auto* list : getBufferLists())
    {
        for (auto* buffer : *list)
            memory.release (buffer);

        // Emptying the lists, and nulling the two stage pointers below, keeps the destructor or
        // another init from releasing the same memory twice.
        list->clear();
    }

    memory.release (stageWorkArea);
    memory.release (stageSineTable);
    stageWorkArea = nullptr;
    stageSineTable = nullptr;
    destroyFFT (fft);
}

} // namespace TOVICONVOLUTION4
