/*
 * Pins down the filter parameter record: its values when new, its values after a reset to band
 * defaults, and its equality operators. Two tables of single-field changes drive the tests, so
 * each field is exercised by itself and a failure names it. The sample rates stand apart, since a
 * reset leaves them as they are.
 */
#include "equalizer/EqualizerCoreFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using FilterParameter = VantLib::Equalizer::Core::Filter::FilterParameter;

namespace
{
constexpr double parameterNotANumber = std::numeric_limits<double>::quiet_NaN();

/** Changes one field of a record. */
struct FieldChange
{
    // Printed when a check fails, to tell which table entry was being tried.
    const char* field;
    std::function<void (FilterParameter&)> change;
};

// Each change must lead away from the band defaults, or the inequality test fails. Fields set to a
// constant rely on that: type goes from 0 to 10, phaseMode from 0 to 1, gainQLink from 1 to 0. A
// field added to the record needs an entry here to be covered.
const FieldChange everyField[] = {
    {"type", [] (FilterParameter& p) { p.type = 10; }},
    {"bypass", [] (FilterParameter& p) { p.bypass = ! p.bypass; }},
    {"gain", [] (FilterParameter& p) { p.gain += 1.0; }},
    {"frequency", [] (FilterParameter& p) { p.frequency += 1.0; }},
    {"q", [] (FilterParameter& p) { p.q += 1.0; }},
    {"bandwidth", [] (FilterParameter& p) { p.bandwidth += 1.0; }},
    {"slope", [] (FilterParameter& p) { p.slope += 1.0; }},
    {"order", [] (FilterParameter& p) { p.order += 1; }},
    {"rippleDb", [] (FilterParameter& p) { p.rippleDb += 1.0; }},
    {"stopBandDb", [] (FilterParameter& p) { p.stopBandDb += 1.0; }},
    {"transitionWidth", [] (FilterParameter& p) { p.transitionWidth += 1.0; }},
    {"clampToRanges", [] (FilterParameter& p) { p.clampToRanges = ! p.clampToRanges; }},
    {"sampleRate", [] (FilterParameter& p) { p.sampleRate += 1.0; }},
    {"designSampleRate", [] (FilterParameter& p) { p.designSampleRate += 1.0; }},
    {"phaseMode", [] (FilterParameter& p) { p.phaseMode = 1; }},
    {"gainQLink", [] (FilterParameter& p) { p.gainQLink = 0; }},
};

// Only the double fields appear, because integers and bools cannot hold NaN.
const FieldChange everyDoubleFieldToNaN[] = {
    {"gain", [] (FilterParameter& p) { p.gain = parameterNotANumber; }},
    {"frequency", [] (FilterParameter& p) { p.frequency = parameterNotANumber; }},
    {"q", [] (FilterParameter& p) { p.q = parameterNotANumber; }},
    {"bandwidth", [] (FilterParameter& p) { p.bandwidth = parameterNotANumber; }},
    {"slope", [] (FilterParameter& p) { p.slope = parameterNotANumber; }},
    {"rippleDb", [] (FilterParameter& p) { p.rippleDb = parameterNotANumber; }},
    {"stopBandDb", [] (FilterParameter& p) { p.stopBandDb = parameterNotANumber; }},
    {"transitionWidth", [] (FilterParameter& p) { p.transitionWidth = parameterNotANumber; }},
    {"sampleRate", [] (FilterParameter& p) { p.sampleRate = parameterNotANumber; }},
    {"designSampleRate", [] (FilterParameter& p) { p.designSampleRate = parameterNotANumber; }},
};

// Leaves out both sample rates, which a reset does not touch; callers check those themselves.
void expectBandDefaults (const FilterParameter& p)
{
    EXPECT_EQ (p.type, 0);
    EXPECT_FALSE (p.bypass);
    EXPECT_EQ (p.gain, 0.0);
    EXPECT_EQ (p.frequency, 692.8203230275511);
    // EXPECT_EQ compares doubles exactly, so a plain 0.7 here would not match; the same goes for
    // 1.3 on the next line.
    EXPECT_EQ (p.q, 0.699999988079071);
    EXPECT_EQ (p.bandwidth, 1.2999999523162842);
    EXPECT_EQ (p.slope, 1.0);
    EXPECT_EQ (p.order, 1);
    EXPECT_EQ (p.rippleDb, 0.001);
    EXPECT_EQ (p.stopBandDb, 3.0);
    EXPECT_EQ (p.transitionWidth, -16.0);
    EXPECT_TRUE (p.clampToRanges);
    EXPECT_EQ (p.phaseMode, 0);
    EXPECT_EQ (p.gainQLink, 1);
}
} // namespace

TEST (FilterParameter, newRecordHoldsTheRecordDefaults)
{
    // A new record is not yet a usable set of band defaults: frequency, q, bandwidth, slope and
    // order, among others, stay zero until resetToBandDefaults() is called.
    const FilterParameter p;

    EXPECT_EQ (p.type, 0);
    EXPECT_FALSE (p.bypass);
    EXPECT_EQ (p.gain, 0.0);
    EXPECT_EQ (p.frequency, 0.0);
    EXPECT_EQ (p.q, 0.0);
    EXPECT_EQ (p.bandwidth, 0.0);
    EXPECT_EQ (p.slope, 0.0);
    EXPECT_EQ (p.order, 0);
    EXPECT_EQ (p.rippleDb, 0.0);
    EXPECT_EQ (p.stopBandDb, 0.0);
    EXPECT_EQ (p.transitionWidth, 0.0);
    EXPECT_TRUE (p.clampToRanges);
    EXPECT_EQ (p.sampleRate, 128000.0);
    EXPECT_EQ (p.designSampleRate, 128000.0);
    EXPECT_EQ (p.phaseMode, 0);
    EXPECT_EQ (p.gainQLink, 1);
}

TEST (FilterParameter, resetGivesTheBandDefaultsAndKeepsBothSampleRates)
{
    FilterParameter p;
    // Disturbs each field first, so that the reset has to restore it and cannot pass on values
    // that were already right.
    for (const auto& f : everyField)
        f.change (p);

    // Two different rates, neither of them the initial 128000, reveal a reset that restores, swaps
    // or merges them.
    p.sampleRate = 44100.0;
    p.designSampleRate = 176400.0;
    p.resetToBandDefaults();

    expectBandDefaults (p);
    EXPECT_EQ (p.sampleRate, 44100.0);
    EXPECT_EQ (p.designSampleRate, 176400.0);
}

TEST (FilterParameter, recordsDifferingInAnyOneFieldAreUnequal)
{
    FilterParameter base;
    base.resetToBandDefaults();

    for (const auto& f : everyField)
    {
        // Starts again from the base each time, so exactly one field differs and no other can hide
        // a missing comparison.
        auto changed = base;
        f.change (changed);

        EXPECT_FALSE (changed == base) << f.field;
        EXPECT_TRUE (changed != base) << f.field;
    }

    // The counterpart to the loop: an operator that called all records unequal would pass
    // everything above.
    const auto copy = base;
    EXPECT_TRUE (copy == base);
}

TEST (FilterParameter, fieldHoldingNaNNeverComparesEqualNotEvenToItsCopy)
{
    for (const auto& f : everyDoubleFieldToNaN)
    {
        FilterParameter p;
        p.resetToBandDefaults();
        f.change (p);
        const auto copy = p;

        // NaN is unequal to itself, and the record's comparison must keep that. Comparing p with
        // itself also rules out a shortcut that treats the same address as equal. Code that
        // detects changes by comparing records will thus see a change for as long as a NaN is
        // present.
        EXPECT_FALSE (copy == p) << f.field;
        EXPECT_FALSE (p == p) << f.field;
    }
}
