#pragma once

namespace VantLib
{

/** What the FFT analyser remembers of its log-frequency table: the sample rate it was built for
    (-1 before it is built), so that the table is only rebuilt for another rate or length. */
class LogFrequencyTableFFT
{
public:
    virtual ~LogFrequencyTableFFT() = default;

protected:
    double tableSampleRate = -1.0;
};

} // namespace VantLib
