#pragma once

namespace VantLib
{

/** The geometry a spectrum is drawn into: the pixel size of the display area and the natural
    logarithms of the lowest and highest shown frequency in Hz. */
class DisplayTransformer
{
public:
    DisplayTransformer() = default;
    DisplayTransformer (int w, int h, float lnMin, float lnMax) noexcept
        : width (w)
        , height (h)
        , lnMinFrequency (lnMin)
        , lnMaxFrequency (lnMax)
    {
    }

    virtual ~DisplayTransformer() = default;
    DisplayTransformer (const DisplayTransformer&) = default;
    DisplayTransformer& operator= (const DisplayTransformer&) = default;

    bool operator== (const DisplayTransformer& other) const noexcept
    {
        return width == other.width && height == other.height && lnMinFrequency == other.lnMinFrequency &&
               lnMaxFrequency == other.lnMaxFrequency;
    }

    bool operator!= (const DisplayTransformer& other) const noexcept { return ! operator== (other); }

    int width = 0;
    int height = 0;
    float lnMinFrequency = 0.0f;
    float lnMaxFrequency = 0.0f;
};

} // namespace VantLib
