/*
 * Ties two buffers and two FFTW plans together for the life of the object. Callers fill one
 * buffer, run a transform and read the other. The plans hold the buffers' addresses, so neither
 * buffer may be reallocated.
 */
#include "content_library/RealFft.h"

#include <fftw3.h>

#include <new>

namespace ContentLibrary
{

RealFft::RealFft (int fftSize)
    : size (fftSize)
{
    signal = static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) size));
    spectrum =
        static_cast<std::complex<float>*> (fftwf_malloc (sizeof (fftwf_complex) * (size_t) getNumBins()));

    // A constructor that throws never reaches the destructor, so the buffer that was obtained is
    // released here.
    if (signal == nullptr || spectrum == nullptr)
    {
        fftwf_free (signal);
        fftwf_free (spectrum);
        throw std::bad_alloc();
    }

    auto* bins = reinterpret_cast<fftwf_complex*> (spectrum);
    forwardPlan = fftwf_plan_dft_r2c_1d (size, signal, bins, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (size, bins, signal, FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
    fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
    fftwf_free (signal);
    fftwf_free (spectrum);
}

void RealFft::forward()
{
    fftwf_execute (static_cast<fftwf_plan> (forwardPlan));
}

// FFTW's complex-to-real transform overwrites its input, so the spectrum is lost afterwards.
void RealFft::inverse()
{
    fftwf_execute (static_cast<fftwf_plan> (inversePlan));

    const float scale = 1.0f / (float) size;

    for (int i = 0; i < size; ++i)
        signal[i] *= scale;
}

int RealFft::sizeFor (int numSamples)
{
    int n = 16;

    while (n < numSamples)
        n *= 2;

    return n;
}

} // namespace ContentLibrary
