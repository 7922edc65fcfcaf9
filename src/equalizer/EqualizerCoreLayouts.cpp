/*
 * Puts the bands back to their defaults and, if there is a layout for the requested number of
 * bands, spreads them over the spectrum. The first band becomes a low shelf or a bypassed low cut,
 * the others follow the table. The parameters' defaults are captured at the end, once the layout
 * is in place.
 */
#include "equalizer/EqualizerCore.h"
#include "equalizer/EqualizerCoreFilter.h"

#include <array>

namespace VantLib::Equalizer
{

namespace
{
constexpr int lowShelfType = 6;
constexpr int highShelfType = 7;
constexpr int bellType = 10;
constexpr int butterworthLowCutType = 21;

/** A band after the first; a Q of 0 keeps the band default. */
struct LaidOutBand
{
    int type;
    double frequency;
    double q;
};

struct Layout
{
    // Counts the first band too, so numBands - 1 entries of others are used: 3 of the 5 in the
    // four-band layout.
    int numBands;
    double firstFrequency;
    std::array<LaidOutBand, 5> others;
};

constexpr Layout layouts[] = {
    {4, 100.0, {{{bellType, 500.0, 0.7}, {bellType, 2500.0, 0.7}, {highShelfType, 10000.0, 0.7}}}},
    {5,
     70.0,
     {{{bellType, 250.0, 0.7},
       {bellType, 800.0, 0.7},
       {bellType, 3000.0, 0.7},
       {highShelfType, 10000.0, 0.7}}}},
    {6,
     70.0,
     {{{bellType, 200.0, 0.0},
       {bellType, 600.0, 0.0},
       {bellType, 1700.0, 0.0},
       {bellType, 4500.0, 0.0},
       {highShelfType, 10000.0, 0.0}}}},
};

const Layout* findLayout (int numBands) noexcept
{
    // Only an exact match counts: 4, 5 and 6 find a layout, and with another number the bands stay
    // at their defaults.
    for (const auto& layout : layouts)
        if (layout.numBands == numBands)
            return &layout;

    return nullptr;
}
} // namespace

void Core::resetToDefaultBands (bool lowShelfFirst, int layoutBands)
{
    for (auto& band : bands)
        band->resetToDefaults();

    bandListHasChanged();
    notifyChange();

    const auto* layout = findLayout (layoutBands);

    // A core with fewer bands than the layout gets none of it; in a larger core the bands beyond
    // the layout keep their defaults.
    if (layout != nullptr && numBands >= layout->numBands)
    {
        // The type last, so that a new kernel starts at the band's values instead of gliding.
        auto& first = *bands[0];
        first.setFrequency (layout->firstFrequency);

        if (lowShelfFirst)
        {
            first.setType (lowShelfType);
        }
        else
        {
            first.setBypass (true);
            first.setType (butterworthLowCutType);
        }

        for (int i = 1; i < layout->numBands; ++i)
        {
            // Band 0 has no entry in the table, so band 1 takes entry 0.
            const auto& laidOut = layout->others[(size_t) (i - 1)];
            auto& band = *bands[(size_t) i];
            band.setFrequency (laidOut.frequency);

            if (laidOut.q > 0.0)
                band.setQ (laidOut.q);

            band.setType (laidOut.type);
        }
    }

    captureDefaultValues();
    bandListHasChanged();
    notifyChange();
}

} // namespace VantLib::Equalizer
