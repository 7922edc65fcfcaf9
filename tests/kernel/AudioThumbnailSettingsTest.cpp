/*
 * Checks that the readers turn whatever the settings tree holds into a usable value and leave the
 * stored value alone. Ordinary values go in through the setters, while unusual ones are written
 * straight into the tree, as a stored state could hold them.
 */
#include "kernel/AudioThumbnailSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

TEST (AudioThumbnailSettings, readersGiveTheirDefaultsWhileNothingIsStored)
{
    const VantLib::AudioThumbnailSettings settings;

    EXPECT_FALSE (settings.getLogarithmic());
    EXPECT_EQ (settings.getShowSingleChannel(), -1);
    EXPECT_FLOAT_EQ (settings.getLogResolution(), 60.0f);
}

TEST (AudioThumbnailSettings, readersGiveWhatTheSettersStored)
{
    VantLib::AudioThumbnailSettings settings;
    settings.setLogarithmic (true);
    settings.setShowSingleChannel (3);
    settings.setLogResolution (140.0f);

    EXPECT_TRUE (settings.getLogarithmic());
    EXPECT_EQ (settings.getShowSingleChannel(), 3);
    EXPECT_FLOAT_EQ (settings.getLogResolution(), 140.0f);
}

TEST (AudioThumbnailSettings, aResolutionThatIsNoNumberAboveZeroReadsAsSixtyAndStaysStored)
{
    const juce::Identifier key{"LogResolution"};
    const double inf = std::numeric_limits<double>::infinity();

    // These values fall back to 60 instead of being limited to the range: 0.0 reads as 60, whereas
    // the small positive 0.5 in the next test reads as 1.
    for (const double stored : {0.0, -20.0, std::numeric_limits<double>::quiet_NaN(), inf, -inf})
    {
        SCOPED_TRACE (stored);
        VantLib::AudioThumbnailSettings settings;
        settings.tree.setProperty (key, stored, nullptr);

        EXPECT_FLOAT_EQ (settings.getLogResolution(), 60.0f);
        const double kept = settings.tree[key];
        // NaN is not equal to itself, so a kept NaN needs its own comparison.
        EXPECT_TRUE (kept == stored || (std::isnan (kept) && std::isnan (stored))) << kept;
    }
}

TEST (AudioThumbnailSettings, aResolutionIsReadWithinTheRangeTheMenuSetsAndTheChannelFromAllToTheLastOffered)
{
    // The range is 1 to 999. A value such as 1.0e300 does not fit a float, so it has to be limited
    // before it is narrowed.
    const std::pair<double, float> resolutions[] = {{20.0, 20.0f},    {140.0, 140.0f}, {999.0, 999.0f},
                                                    {1000.0, 999.0f}, {1.0e9, 999.0f}, {1.0e300, 999.0f},
                                                    {0.5, 1.0f},      {1.0e-30, 1.0f}};

    for (const auto& [stored, read] : resolutions)
    {
        VantLib::AudioThumbnailSettings settings;
        settings.tree.setProperty ("LogResolution", stored, nullptr);
        EXPECT_FLOAT_EQ (settings.getLogResolution(), read) << stored;
        EXPECT_EQ ((double) settings.tree["LogResolution"], stored) << "the stored value stays";
    }

    // Channels run from -1, for all of them, to 98. The last value is a double far beyond int, so
    // it too must be limited before conversion.
    const std::pair<juce::var, int> channels[] = {{-1, -1}, {-2, -1}, {-1000000000, -1}, {0, 0},
                                                  {98, 98}, {99, 98}, {1000000000, 98},  {1.0e300, 98}};

    for (const auto& [stored, read] : channels)
    {
        VantLib::AudioThumbnailSettings settings;
        settings.tree.setProperty ("ShowSingleChannel", stored, nullptr);
        EXPECT_EQ (settings.getShowSingleChannel(), read) << stored.toString();
    }
}
