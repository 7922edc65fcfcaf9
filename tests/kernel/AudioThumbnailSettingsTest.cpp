#include "kernel/AudioThumbnailSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

    for (const double stored : {0.0, -20.0, std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1.0e300})
    {
        SCOPED_TRACE (stored);
        VantLib::AudioThumbnailSettings settings;
        settings.tree.setProperty (key, stored, nullptr);

        EXPECT_FLOAT_EQ (settings.getLogResolution(), 60.0f);
        const double kept = settings.tree[key];
        EXPECT_TRUE (kept == stored || (std::isnan (kept) && std::isnan (stored))) << kept;
    }
}
