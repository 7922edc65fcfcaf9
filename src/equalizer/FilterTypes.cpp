/*
 * Describes the filter types by number, from one constant table that gives each its name, offer
 * state, kind group and family. getFilterTypeInfo is the only way into that table: it checks the
 * number, shifts it to the zero-based row and answers with the vacant entry when it is out of
 * range. getFilterTypeName builds on it and withholds the names of unavailable types.
 * getKindGroupName stands apart and reads a second list, indexed by kind group instead of type.
 * Both tables are compile-time constants, so no call depends on an earlier one.
 */
#include "equalizer/FilterTypes.h"

namespace VantLib::Equalizer
{

namespace
{
// Holds the place of a number without a type, so that the types after it keep theirs: without the
// three entries 11 to 13, Butterworth High Cut would slide from 14 to 11. Other code uses the
// numbers directly, such as 6, 7, 10 and 21 in the band layouts, so a new type should replace a
// vacant row and not be inserted between rows. The same entry also answers for numbers outside the
// table, so a caller cannot tell a gap from a number out of range.
constexpr FilterTypeInfo vacant{"", unavailable, noKindGroup, noFamily};

// Indexed by type number - 1.
constexpr FilterTypeInfo filterTypes[numFilterTypes] = {
    {"Standard High Cut", offered, highCutGroup, standardFamily},               // 1
    {"Standard Low Cut", offered, lowCutGroup, standardFamily},                 // 2
    {"Standard Band Pass1", offered, bandPassGroup, standardFamily},            // 3
    {"Standard Band Pass2", offered, bandPassGroup, standardFamily},            // 4
    {"Standard Band Stop", offered, bandStopGroup, standardFamily},             // 5
    {"Standard Low Shelf", offered, lowShelfGroup, standardFamily},             // 6
    {"Standard High Shelf", offered, highShelfGroup, standardFamily},           // 7
    {"Standard Bell (deprecated)", deprecated, bellGroup, standardFamily},      // 8
    {"Standard All Pass", offered, allPassGroup, standardFamily},               // 9
    {"Standard Bell/Peak", offered, bellGroup, standardFamily},                 // 10
    vacant,                                                                     // 11
    vacant,                                                                     // 12
    vacant,                                                                     // 13
    {"Butterworth High Cut", offered, highCutGroup, butterworthFamily},         // 14
    {"Butterworth Low Cut*", deprecated, lowCutGroup, butterworthFamily},       // 15
    {"Butterworth Band Pass", offered, bandPassGroup, butterworthFamily},       // 16
    {"Butterworth Band Stop", offered, bandStopGroup, butterworthFamily},       // 17
    {"Butterworth Low Shelf*", deprecated, lowShelfGroup, butterworthFamily},   // 18
    {"Butterworth High Shelf*", deprecated, highShelfGroup, butterworthFamily}, // 19
    {"Butterworth Band Shelf", offered, bellGroup, butterworthFamily},          // 20
    {"Butterworth Low Cut", offered, lowCutGroup, butterworthFamily},           // 21
    {"Butterworth Low Shelf", offered, lowShelfGroup, butterworthFamily},       // 22
    {"Butterworth High Shelf", offered, highShelfGroup, butterworthFamily},     // 23
    vacant,                                                                     // 24
    {"ChebyshevI High Cut", unavailable, highCutGroup, chebyshevIFamily},       // 25
    {"ChebyshevI Low Cut", unavailable, lowCutGroup, chebyshevIFamily},         // 26
    {"ChebyshevI Band Pass", unavailable, bandPassGroup, chebyshevIFamily},     // 27
    {"ChebyshevI Band Stop", unavailable, bandStopGroup, chebyshevIFamily},     // 28
    {"ChebyshevI Low Shelf", unavailable, lowShelfGroup, chebyshevIFamily},     // 29
    {"ChebyshevI High Shelf", unavailable, highShelfGroup, chebyshevIFamily},   // 30
    {"ChebyshevI Band Shelf", unavailable, bellGroup, chebyshevIFamily},        // 31
    vacant,                                                                     // 32
    vacant,                                                                     // 33
    vacant,                                                                     // 34
    vacant,                                                                     // 35
    {"ChebyshevII High Cut", unavailable, highCutGroup, chebyshevIIFamily},     // 36
    {"ChebyshevII Low Cut", unavailable, lowCutGroup, chebyshevIIFamily},       // 37
    {"ChebyshevII Band Pass", unavailable, bandPassGroup, chebyshevIIFamily},   // 38
    {"ChebyshevII Band Stop", unavailable, bandStopGroup, chebyshevIIFamily},   // 39
    {"ChebyshevII Low Shelf", unavailable, lowShelfGroup, chebyshevIIFamily},   // 40
    {"ChebyshevII High Shelf", unavailable, highShelfGroup, chebyshevIIFamily}, // 41
    {"ChebyshevII Band Shelf", unavailable, bellGroup, chebyshevIIFamily},      // 42
    vacant,                                                                     // 43
    vacant,                                                                     // 44
    vacant,                                                                     // 45
    vacant,                                                                     // 46
    {"Elliptic Low Pass", unavailable, highCutGroup, ellipticFamily},           // 47
    {"Elliptic Low Cut", unavailable, lowCutGroup, ellipticFamily},             // 48
    {"Elliptic Band Pass", unavailable, bandPassGroup, ellipticFamily},         // 49
    {"Elliptic Band Stop", unavailable, bandStopGroup, ellipticFamily},         // 50
    vacant,                                                                     // 51
    vacant,                                                                     // 52
    vacant,                                                                     // 53
    vacant,                                                                     // 54
    {"Bessel High Cut", offered, highCutGroup, besselFamily},                   // 55
    {"Bessel Low Cut*", deprecated, lowCutGroup, besselFamily},                 // 56
    {"Bessel Band Pass", offered, bandPassGroup, besselFamily},                 // 57
    {"Bessel Band Stop", offered, bandStopGroup, besselFamily},                 // 58
    {"Bessel Low Shelf", unavailable, lowShelfGroup, besselFamily},             // 59
    {"Bessel Low Cut", offered, lowCutGroup, besselFamily},                     // 60
    vacant,                                                                     // 61
    vacant,                                                                     // 62
    vacant,                                                                     // 63
    {"Legendre High Cut", offered, highCutGroup, legendreFamily},               // 64
    {"Legendre Low Cut*", deprecated, lowCutGroup, legendreFamily},             // 65
    {"Legendre Band Pass", offered, bandPassGroup, legendreFamily},             // 66
    {"Legendre Band Stop", offered, bandStopGroup, legendreFamily},             // 67
    {"Legendre Low Cut", offered, lowCutGroup, legendreFamily},                 // 68
    vacant,                                                                     // 69
    vacant,                                                                     // 70
    vacant,                                                                     // 71
    {"Custom Two Pole", unavailable, noKindGroup, customFamily},                // 72
    {"Custom One Pole", unavailable, noKindGroup, customFamily},                // 73
};

// Entry n names kind group n + 1, so the order must follow the group numbers and not the order of
// types in the table above. A group collects types of several families: Standard Bell/Peak (10)
// and Butterworth Band Shelf (20) both belong to bellGroup, which is why its name mentions both
// shapes.
constexpr const char* kindGroupNames[] = {"Low Cut (High Pass)", "Low Shelf", "Bell/Band Shelf", "High Shelf",
                                          "High Cut (Low Pass)", "Band Pass", "Band Stop",       "All Pass"};
} // namespace

// Accepts any number and returns the entry by value. Unavailable and deprecated types come back
// with their full row, so a caller that offers types for selection has to look at the offer state
// itself: type 25 yields its ChebyshevI name and family together with unavailable.
FilterTypeInfo getFilterTypeInfo (int type) noexcept
{
    // Has to come before the table access: type 0 would otherwise read the element before the
    // first row, and numFilterTypes + 1 the one after the last.
    if (type < 1 || type > numFilterTypes)
        return vacant;

    // Types count from 1 and rows from 0: type 10 reads row 9, Standard Bell/Peak.
    return filterTypes[type - 1];
}

// Offered and deprecated types both give their name, so a band that still uses a deprecated type
// can be labelled: type 15 gives "Butterworth Low Cut*". Unavailable types, gaps and numbers out
// of range give an empty string.
juce::String getFilterTypeName (int type)
{
    const auto info = getFilterTypeInfo (type);
    // Decided by the offer state and not by the text, because many unavailable rows do carry a
    // name, such as type 47 with "Elliptic Low Pass".
    return info.offerState == unavailable ? juce::String() : juce::String (info.name);
}

// Takes a kind group, not a type number; for a type, the group comes from its table row. Type 22,
// for example, is in lowShelfGroup, which gives "Low Shelf".
juce::String getKindGroupName (int kindGroup)
{
    // Relies on lowCutGroup being the lowest group number and allPassGroup the highest. A group
    // added after allPassGroup needs this bound moved and a name at the end of the list.
    if (kindGroup < lowCutGroup || kindGroup > allPassGroup)
        return {};

    // Group numbers start at 1 and the list at 0, so group 1 reads the first name and group 8 the
    // last.
    return kindGroupNames[kindGroup - 1];
}

} // namespace VantLib::Equalizer
