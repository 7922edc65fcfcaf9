#pragma once

#include <complex>
#include <memory>
#include <vector>

namespace ContentLibrary
{

/** A real FFT of one size (FFTW, planned without measuring, so that every run computes the same
    bits). The forward transform fills getSpectrum() from getSignal(); the inverse goes back and
    divides by the size. */
class RealFft
{
public:
    explicit RealFft (int size);
    ~RealFft();

    int getSize() const noexcept { return size; }
    int getNumBins() const noexcept { return size / 2 + 1; }

    float* getSignal() noexcept { return signal; }
    std::complex<float>* getSpectrum() noexcept { return spectrum; }

    void forward();
    void inverse();

    /** The smallest power of two of at least numSamples. */
    static int sizeFor (int numSamples);

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

private:
    const int size;
    float* signal = nullptr;
    std::complex<float>* spectrum = nullptr;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
};

} // namespace ContentLibrary
