/*
 * Checks a list of the strongest peaks, kept from the weakest to the strongest, with positions as
 * natural logarithms of frequency. configure() sets the size and minimum distance and ages the
 * entries; offer() then puts a peak in place of a close weaker one or of the weakest. The tests
 * follow both through the order of levels and through levelThreshold, which mirrors the weakest
 * entry and so tells what a distant peak has to exceed.
 */
#include "analyzer/SpectrumPeakFrequencyList.h"

#include <gtest/gtest.h>

#include <cmath>

using VantLib::SpectrumPeakFrequencyList;

namespace
{
// An octave is ln 2 on the logarithmic axis, so a half tone is about 0.05776 at any frequency.
const float halfTone = std::log (2.0f) / 12.0f;

/** Three kept peaks, five half tones apart at least: -30 dB at 100 Hz, -20 dB at 1 kHz, -10 dB
    at 5 kHz. */
SpectrumPeakFrequencyList makeList()
{
    SpectrumPeakFrequencyList list;
    // Three entries, five half tones, no time passed, one second of hold. It has to come before
    // the offers, because a list without entries takes nothing.
    list.configure (3, 5.0f, 0.0f, 1.0f);
    list.offer (std::log (1000.0f), -20.0f);
    list.offer (std::log (100.0f), -30.0f);
    list.offer (std::log (5000.0f), -10.0f);
    return list;
}

std::vector<float> levels (const SpectrumPeakFrequencyList& list)
{
    // Keeps the list's own order, so comparing the result checks the sorting as well as the
    // levels.
    std::vector<float> result;

    for (const auto& e : list.getEntries())
        result.push_back (e.level);

    return result;
}
} // namespace

TEST (SpectrumPeakFrequencyList, anOfferReplacesACloseWeakerPeakOrElseTheWeakestOne)
{
    struct Case
    {
        float position, level;
        std::vector<float> levelsAfter;
        const char* what;
    };

    const float oneKilohertz = std::log (1000.0f);

    // 300 Hz is about 19 half tones above 100 Hz and 21 below 1 kHz, so no entry is close and the
    // -30 dB one is at stake. An offer of exactly -30 dB fails: it has to be louder, not equal.
    const Case cases[] = {
        {oneKilohertz + halfTone,
         -25.0f,
         {-30.0f, -20.0f, -10.0f},
         "a weaker peak one half tone away changes nothing"},
        {oneKilohertz + halfTone, -15.0f, {-30.0f, -15.0f, -10.0f}, "a stronger one replaces it"},
        {oneKilohertz - 4.9f * halfTone, -15.0f, {-30.0f, -15.0f, -10.0f}, "within five half tones is close"},
        {std::log (300.0f), -15.0f, {-20.0f, -15.0f, -10.0f}, "one far from all replaces the weakest"},
        {std::log (300.0f), -30.0f, {-30.0f, -20.0f, -10.0f}, "not above the weakest: ignored"},
        {std::log (300.0f), -40.0f, {-30.0f, -20.0f, -10.0f}, "below the weakest: ignored"},
    };

    for (const auto& c : cases)
    {
        auto list = makeList();
        ASSERT_EQ (levels (list), (std::vector<float>{-30.0f, -20.0f, -10.0f}));

        list.offer (c.position, c.level);
        EXPECT_EQ (levels (list), c.levelsAfter) << c.what;
        EXPECT_EQ (list.levelThreshold, c.levelsAfter.front()) << c.what;
    }
}

TEST (SpectrumPeakFrequencyList, aReplacedEntryIsFreshAndUnassigned)
{
    auto list = makeList();
    // Called before the offer, so the -1 found below shows that a replacement does not inherit the
    // old entry's channel.
    list.setChannel (3);
    list.offer (std::log (1000.0f) + halfTone, -5.0f);

    const auto& strongest = list.getEntries().back();
    EXPECT_EQ (strongest.level, -5.0f);
    EXPECT_FLOAT_EQ (strongest.position, std::log (1000.0f) + halfTone);
    EXPECT_EQ (strongest.remainingHold, 1.0f);
    EXPECT_EQ (strongest.channel, -1);
}

TEST (SpectrumPeakFrequencyList, configuringSizesAgesAndEmptiesTheList)
{
    SpectrumPeakFrequencyList list;
    list.offer (1.0f, 0.0f);
    EXPECT_TRUE (list.getEntries().empty()) << "a list without entries takes nothing";
    EXPECT_EQ (list.levelThreshold, -10000.0f);

    list = makeList();
    // The third argument is elapsed time: 1 - 0.25 leaves 0.75 s. The 0.8 s of the next call
    // exceeds that, and the entries are emptied, which a negative position marks.
    list.configure (3, 5.0f, 0.25f, 1.0f);
    EXPECT_EQ (list.getEntries().front().remainingHold, 0.75f);

    list.configure (3, 5.0f, 0.8f, 1.0f);
    for (const auto& e : list.getEntries())
        EXPECT_LT (e.position, 0.0f) << "faded out";
    EXPECT_EQ (list.levelThreshold, -10000.0f);

    list = makeList();
    // Growing keeps the three peaks and adds two empty entries at the weak end. The threshold
    // drops to -10000, so new peaks fill those first.
    list.configure (5, 5.0f, 0.0f, 1.0f);
    EXPECT_EQ (levels (list), (std::vector<float>{-10000.0f, -10000.0f, -30.0f, -20.0f, -10.0f}));
    EXPECT_EQ (list.levelThreshold, -10000.0f);

    // A negative count is taken as 0.
    list.configure (-2, 5.0f, 0.0f, 1.0f);
    EXPECT_TRUE (list.getEntries().empty());

    list = makeList();
    list.configure (3, 5.0f, 0.0f, 0.0f);
    for (const auto& e : list.getEntries())
        EXPECT_LT (e.position, 0.0f) << "no hold: everything goes";

    const SpectrumPeakFrequencyList::Entry empty;
    EXPECT_EQ (empty.level, -10000.0f);
    EXPECT_EQ (empty.position, -1.0f);
    EXPECT_EQ (empty.remainingHold, 1.0f);
}

TEST (SpectrumPeakFrequencyList, theDistanceIsGivenInHalfTones)
{
    SpectrumPeakFrequencyList list;
    EXPECT_FLOAT_EQ (list.minDistance, halfTone) << "one half tone before the first configuration";

    list.configure (2, 5.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (list.minDistance, 5.0f * halfTone);

    // A distance of 0 is raised to 0.001 half tones, 0.001 * 0.0577623, so the minimum distance
    // stays above zero.
    list.configure (2, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (list.minDistance, 5.776227e-05f) << "a thousandth of a half tone";
}
