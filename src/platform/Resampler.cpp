/*
 * Converts one channel of double samples from one rate to another with the soxr library.
 * Construction creates the soxr stream and an output buffer; each process call feeds a block into
 * the stream and lends out that buffer, which the next call overwrites. The stream carries filter
 * history from block to block until it is cleared.
 */
#include "platform/Resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace VantLib::Platform
{

// Owns the soxr handle and deletes it exactly once, with the resampler.
struct Resampler::State
{
    explicit State (soxr_t s)
        : handle (s)
    {
    }
    ~State() { soxr_delete (handle); }

    soxr_t handle;
};

namespace
{
bool isUsableRate (double rate)
{
    return std::isfinite (rate) && rate > 0.0;
}
} // namespace

Resampler::Resampler (double sourceRate, double targetRate, int maxInputLengthToUse)
    : maxInputLength (std::max (1, maxInputLengthToUse))
{
    // Without usable rates state stays null: process then returns 0 samples and clear does
    // nothing.
    if (! (isUsableRate (sourceRate) && isUsableRate (targetRate)))
        return;

    const auto io = soxr_io_spec (SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const auto quality = soxr_quality_spec (SOXR_VHQ, 0); // linear phase
    const auto runtime = soxr_runtime_spec (1);

    soxr_error_t error = nullptr;
    auto handle = soxr_create (sourceRate, targetRate, 1, &error, &io, &quality, &runtime);

    if (error != nullptr || handle == nullptr)
    {
        soxr_delete (handle);
        return;
    }

    state = std::make_unique<State> (handle);

    // Room for one block's worth of output plus what the filter may release at once.
    const auto ratio = targetRate / sourceRate;
    // For 512 samples from 44100 to 48000 Hz the ratio gives 557.3, rounded up to 558, plus 4096
    // makes 4654.
    outputBuffer.resize ((size_t) std::ceil ((double) maxInputLength * ratio) + 4096);
}

Resampler::~Resampler() = default;

int Resampler::process (const double* input, int numInput, const double*& output)
{
    output = outputBuffer.data();

    if (state == nullptr)
        return 0;

    size_t consumed = 0, produced = 0;
    // Takes at most maxInputLength samples per call; a negative count becomes 0.
    const auto total = (size_t) std::clamp (numInput, 0, maxInputLength);

    for (;;)
    {
        size_t used = 0, made = 0;
        const auto error =
            soxr_process (state->handle, input + consumed, total - consumed, &used,
                          outputBuffer.data() + produced, outputBuffer.size() - produced, &made);

        if (error != nullptr)
            break;

        consumed += used;
        produced += made;

        // A full buffer may mean that soxr holds more output, so it is doubled, keeping what was
        // produced, and soxr is asked again even if the input is used up.
        if (produced == outputBuffer.size())
        {
            outputBuffer.resize (outputBuffer.size() * 2);
            continue;
        }

        // The second test ends the loop when a pass neither takes input nor gives output, which
        // would otherwise repeat forever.
        if (consumed >= total || (used == 0 && made == 0))
            break;
    }

    // Fetched again because a resize may have moved the buffer. After an error the samples made so
    // far are still returned.
    output = outputBuffer.data();
    return (int) produced;
}

void Resampler::clear()
{
    if (state != nullptr)
        soxr_clear (state->handle);
}

} // namespace VantLib::Platform
