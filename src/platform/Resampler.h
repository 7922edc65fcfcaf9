#pragma once

#include <memory>
#include <vector>

namespace VantLib::Platform
{

/** A streaming sample-rate converter for one channel of double-precision samples.

    It is driven block by block: each call takes at most the maximum input length given at
    construction and hands back the output that became ready. The converter's own filter delay is
    removed, so output sample 0 lies at input time 0; feed zeros after the end of the signal to
    collect its tail. Linear phase, very high quality (about 28 bits of precision).
*/
class Resampler
{
public:
    /** Rates in Hz; both must be finite and above 0, or isValid() answers false and process()
        produces nothing. */
    Resampler (double sourceRate, double targetRate, int maxInputLength);
    ~Resampler();

    bool isValid() const noexcept { return state != nullptr; }

    int getMaxInputLength() const noexcept { return maxInputLength; }

    /** Converts numInput samples (at most getMaxInputLength()) and answers how many output samples
        are ready; output then points at them until the next call. */
    int process (const double* input, int numInput, const double*& output);

    /** Forgets all past input, as if newly constructed. */
    void clear();

    Resampler (const Resampler&) = delete;
    Resampler& operator= (const Resampler&) = delete;

private:
    struct State;
    std::unique_ptr<State> state;
    int maxInputLength = 0;
    std::vector<double> outputBuffer;
};

} // namespace VantLib::Platform
