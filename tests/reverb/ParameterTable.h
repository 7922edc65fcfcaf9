/*
 * Builds, row by row, the expected parameter list that tests can compare with the real processor.
 * Small helper lambdas each fill one kind of row and pass it to a shared add step, which numbers
 * the row by its position, so the order of the calls is itself the data. Filler rows close the
 * gaps between groups, which keeps each group at its fixed first index. The normalised default is
 * not stored but computed from the range, so it checks the range mapping independently.
 */
#pragma once

// The reverb's 191 host parameters as hosts and states must always find them: index, identifier,
// name, kind, range, default, label and the text a host shows at the default.

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace tovi::test
{

struct ExpectedParameter
{
    // The kind picks the formula in getDefaultNormalised: logarithmic uses a ratio of logs, linear
    // applies the skew, a toggle is its own value, and the rest are plain proportions.
    enum class Kind
    {
        decibel,
        linear,
        logarithmic,
        toggle,
        choice,
        whole
    };

    int index = 0;
    juce::String id, name;
    Kind kind = Kind::linear;
    // The defaults describe a plain 0 to 1 range, which toggles and band placeholders rely on
    // because they never set start or end.
    float start = 0.0f, end = 1.0f, interval = 0.0f, skew = 1.0f;
    float defaultValue = 0.0f;
    juce::String label, defaultText;
    juce::StringArray choices;

    /** An equaliser band parameter still held by a placeholder until the equaliser declares it. */
    bool pending = false;

    /** Where the default lies on the host's 0 to 1, worked out from the range. */
    double getDefaultNormalised() const
    {
        const double s = start, e = end, d = defaultValue;

        switch (kind)
        {
            case Kind::logarithmic:
                // Equal ratios cover equal distances, so start must be above zero. For AMFREQ, 0.5
                // in 0.01 to 40 gives log 50 / log 4000, about 0.472. The limit keeps rounding
                // from pushing a default at either end, such as RMHIGHCUT's 24000, outside 0 to 1.
                return juce::jlimit (0.0, 1.0, std::log (d / s) / std::log (e / s));
            case Kind::linear:
                // The skew is an exponent on the proportion, and at 1 it changes nothing: -20 in
                // -72 to 12 gives 52 / 84, about 0.619. A default below start would put a negative
                // base under a fractional skew and yield NaN.
                return std::pow ((d - s) / (e - s), (double) skew);
            case Kind::toggle:
                return d;
            case Kind::decibel:
            case Kind::choice:
            case Kind::whole:
                // A decibel row's 0 in -120 to 24 gives 120 / 144, about 0.833, and choice 9 of 22
                // gives 9 / 21, about 0.429.
                return (d - s) / (e - s);
        }

        return 0.0;
    }
};

/** The table, in index order. */
inline std::vector<ExpectedParameter> makeParameterTable()
{
    using Kind = ExpectedParameter::Kind;
    std::vector<ExpectedParameter> table;

    auto add = [&table] (ExpectedParameter row)
    {
        // The index is the table size before the push, so inserting or removing a row renumbers
        // all rows after it up to the next reserveUpTo that still has gaps to fill.
        row.index = (int) table.size();
        table.push_back (row);
    };

    auto linear = [&] (juce::String id, juce::String name, float start, float end, float interval, float skew,
                       float defaultValue, juce::String label, juce::String text)
    {
        ExpectedParameter row;
        row.id = id, row.name = name, row.kind = Kind::linear;
        row.start = start, row.end = end, row.interval = interval, row.skew = skew;
        row.defaultValue = defaultValue, row.label = label, row.defaultText = text;
        add (row);
    };

    // Takes no interval or skew: the interval stays 0 and the curve comes from the kind alone.
    auto logarithmic = [&] (juce::String id, juce::String name, float start, float end, float defaultValue,
                            juce::String label, juce::String text)
    {
        ExpectedParameter row;
        row.id = id, row.name = name, row.kind = Kind::logarithmic;
        row.start = start, row.end = end, row.defaultValue = defaultValue, row.label = label,
        row.defaultText = text;
        add (row);
    };

    auto toggle = [&] (juce::String id, juce::String name, bool on)
    {
        ExpectedParameter row;
        row.id = id, row.name = name, row.kind = Kind::toggle, row.interval = 1.0f;
        row.defaultValue = on ? 1.0f : 0.0f, row.defaultText = on ? "On" : "Off";
        add (row);
    };

    auto choice = [&] (juce::String id, juce::String name, juce::StringArray choices, int defaultIndex)
    {
        ExpectedParameter row;
        row.id = id, row.name = name, row.kind = Kind::choice;
        // The value is the position in the list, so the last valid one is the size less one: the
        // 22 notes give an end of 21.
        row.end = (float) choices.size() - 1.0f, row.interval = 1.0f;
        row.defaultValue = (float) defaultIndex, row.defaultText = choices[defaultIndex],
        row.choices = choices;
        add (row);
    };

    // One string serves as both identifier and name, and the default stays at the field's initial
    // 0, which the text 0.00dB matches.
    auto decibel = [&] (juce::String nameAndId)
    {
        ExpectedParameter row;
        row.id = nameAndId, row.name = nameAndId, row.kind = Kind::decibel;
        row.start = -120.0f, row.end = 24.0f, row.label = "dB", row.defaultText = "0.00dB";
        add (row);
    };

    // Fills with placeholders until the next row added will get nextIndex. If the table is already
    // that long it adds nothing, so a group that outgrows its gap shifts the groups behind it
    // without any error here.
    auto reserveUpTo = [&] (int nextIndex)
    {
        while ((int) table.size() < nextIndex)
        {
            // Reserved numbers count from one while indices count from zero, so the row at index 6
            // is RESERVED7.
            const juce::String number ((int) table.size() + 1);
            linear ("RESERVED" + number, "Reserved " + number, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {}, "0.00");
        }
    };

    // The two bytes form one UTF-8 character; juce::String's plain char constructor expects ASCII,
    // so the encoding has to be named.
    const juce::String degrees (juce::CharPointer_UTF8 ("\xc2\xb0"));
    // The order matters, since a saved choice is a position in this list. Both note parameters
    // default to position 9, which is 1/4.
    const juce::StringArray notes{
        "double", "whole dotted", "double triplet", "whole", "1/2 dotted",  "whole triplet",
        "1/2",    "1/4 dotted",   "1/2 triplet",    "1/4",   "1/8 dotted",  "1/4 triplet",
        "1/8",    "1/16 dotted",  "1/8 triplet",    "1/16",  "1/32 dotted", "1/16 triplet",
        "1/32",   "1/64 dotted",  "1/32 triplet",   "1/64"};

    decibel ("Dry Gain");
    decibel ("Wet Gain");
    linear ("PREDELAY", "Pre-Delay", 0.0f, 2000.0f, 0.1f, 0.25f, 0.0f, "ms", "0.0");
    linear ("STEROIN", "Stereo-In", 0.0f, 200.0f, 1.0f, 1.0f, 100.0f, "%", "100");
    toggle ("DRYONOFF", "Dry Off", false);
    toggle ("WETONOFF", "Wet Off", false);
    reserveUpTo (9);
    toggle ("EQBYPASS", "Equalizer Bypass", false);

    const char* const bandFields[] = {
        "Filter Type", "Frequency", "Q",         "Gain",         "Bandwidth",        "-",
        "Slope",       "Order",     "Ripple dB", "Stop-band dB", "Transition Width", "-",
        "-",           "-",         "M/S Mode",  "Bypass"};

    // Eight bands of sixteen fields fill indices 10 to 137, so a field lies at 10 + 16 * band +
    // its position in bandFields.
    for (int band = 0; band < 8; ++band)
    {
        for (const auto* field : bandFields)
        {
            ExpectedParameter row;
            // The identifier is the row's own index as text, read before add, so band 1's Filter
            // Type is "10". Names cannot identify these rows, because "-" occurs four times in
            // each band.
            row.id = juce::String ((int) table.size());
            row.name = "Band " + juce::String (band + 1) + " " + field;
            row.pending = true;
            add (row);
        }
    }

    reserveUpTo (140);
    toggle ("AMSYNCTOBEAT", "Sync", false);
    logarithmic ("AMFREQ", "Frequency", 0.01f, 40.0f, 0.5f, "Hz", "0.5000000");
    choice ("AMSYNCTIME_NOTE", "Note", notes, 9);
    linear ("AMDEPTH", "Depth", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "%", "50.0");
    linear ("AMOFFSET", "Offset", 0.0f, 360.0f, 1.0f, 1.0f, 0.0f, degrees, "0");
    linear ("AMTHASEDIFF", "Stereo", 0.0f, 360.0f, 1.0f, 1.0f, 180.0f, degrees, "180");
    toggle ("AMLOGGAIN", "Log. Gain", false);
    choice ("AMOSCTYPE", "Type", {"Sin", "Sqr", "Saw up", "Saw down"}, 0);
    logarithmic ("AMSMOOTHING", "Smoothing", 0.001f, 1000.0f, 1.0f, "ms", "1.0000000");

    reserveUpTo (150);
    {
        // No helper makes whole-number rows, so this one is filled by hand. Its default equals
        // start and therefore normalises to 0.
        ExpectedParameter stages;
        stages.id = "RMNUM_STAGES", stages.name = "Stages", stages.kind = Kind::whole;
        stages.start = 1.0f, stages.end = 8.0f, stages.interval = 1.0f, stages.defaultValue = 1.0f;
        stages.defaultText = "1";
        add (stages);
    }
    logarithmic ("RMAM_RATE", "AM Rate", 0.5f, 40.0f, 0.7f, "RHz", "0.7000000");
    linear ("RMAM_DEPTH", "AM Depth", 0.0f, 100.0f, 0.1f, 1.0f, 0.1f, "%", "0.1");
    logarithmic ("RMFM_RATE", "FM Rate", 0.5f, 40.0f, 0.7f, "RHz", "0.7000000");
    linear ("RMFM_DEPTH", "FM Depth", 0.0f, 100.0f, 0.1f, 1.0f, 25.0f, "%", "25.0");
    toggle ("RMFEEDBACK_SYNC", "Sync", false);
    linear ("RMFEEDBACK_DELAY_TIME", "Time", 0.0f, 2000.0f, 0.1f, 1.0f, 500.0f, "ms", "500.0");
    choice ("RMFEEDBACK_DELAY_NOTE", "Note", notes, 9);
    linear ("RMFEEDBACK_AMOUNT", "Feedback", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%", "0.0");
    linear ("RMCROSS_FEEDBACK_AMOUNT", "X-Feed", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%", "0.0");
    logarithmic ("RMHIGHCUT", "High Cut", 5.0f, 24000.0f, 24000.0f, "Hz", "24000.0000000");

    reserveUpTo (170);
    toggle ("DYNBYPASS", "Dynamics Bypass", true);
    choice ("DYNMODE", "Mode", {"Comp", "Gate", "Reservered3", "Reservered4", "Reservered5"}, 0);
    choice ("DYNSIDECHAIN", "Sidechain", {"Dry", "Wet"}, 0);
    linear ("CODYN_THRESHOLD", "Threshold", -72.0f, 12.0f, 0.1f, 1.0f, -20.0f, "dB", "-20.0");
    // The label is empty here and in the time rows below because the default text already carries
    // the ratio or the unit.
    logarithmic ("CODYN_RATIO", "Ratio", 1.0f, 20.0f, 2.0f, {}, "1:2.00");
    logarithmic ("COATTACK_TIME", "Attack", 0.01f, 150.0f, 5.0f, {}, "5.00ms");
    logarithmic ("CORELEASE_TIME", "Release", 10.0f, 2500.0f, 200.0f, {}, "200ms");
    logarithmic ("CORMS_WINDOW", "RMS Window", 0.01f, 50.0f, 1.0f, {}, "1.00ms");

    reserveUpTo (180);
    linear ("GADYN_THRESHOLD", "Threshold", -72.0f, 12.0f, 0.1f, 1.0f, -20.0f, "dB", "-20.0");
    linear ("GADYN_REDUCTION", "Reduction", -120.0f, 0.0f, 0.1f, 1.0f, -100.0f, "dB", "-100.0");
    logarithmic ("GAATTACK_TIME", "Attack", 0.01f, 150.0f, 0.1f, {}, "0.10ms");
    logarithmic ("GAHOLD_TIME", "Hold", 1.0f, 2500.0f, 200.0f, {}, "200ms");
    logarithmic ("GARELEASE_TIME", "Release", 10.0f, 2500.0f, 500.0f, {}, "500ms");
    logarithmic ("GARMS_WINDOW", "RMS Window", 0.01f, 50.0f, 2.5f, {}, "2.50ms");

    // Fills 186 to 189, so that the last row lands on index 190 and the table holds 191 rows.
    reserveUpTo (190);
    linear ("MODGAIN", "Gain", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB", "0.0");

    return table;
}

} // namespace tovi::test
