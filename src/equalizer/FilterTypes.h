#pragma once

#include <juce_core/juce_core.h>

namespace VantLib::Equalizer
{

/** Filter type numbers: 0 is no filter, 1 to 73 the equaliser's types. The numbers travel as host
    parameter values, so each keeps its meaning, gaps included. */
constexpr int noFilterType = 0;
constexpr int numFilterTypes = 73;

/** Whether the type chooser offers a type. A deprecated type is still named and realised; an
    unavailable one has no name and a band of that type stays off. */
enum OfferState
{
    offered = 0,
    deprecated = 1,
    unavailable = 2
};

enum KindGroup
{
    noKindGroup = 0,
    lowCutGroup,
    lowShelfGroup,
    bellGroup,
    highShelfGroup,
    highCutGroup,
    bandPassGroup,
    bandStopGroup,
    allPassGroup
};

enum Family
{
    noFamily = 0,
    standardFamily,
    butterworthFamily,
    chebyshevIFamily,
    chebyshevIIFamily,
    ellipticFamily,
    besselFamily,
    legendreFamily,
    customFamily
};

struct FilterTypeInfo
{
    /** The table's name, also for unavailable types; empty for vacant numbers. */
    const char* name;
    int offerState;
    int kindGroup;
    int family;
};

/** A type's row; every number outside 1 to 73 reads as vacant (empty name, unavailable, group 0,
    family 0). */
FilterTypeInfo getFilterTypeInfo (int type) noexcept;

/** The name the user sees: empty for vacant and unavailable types. */
juce::String getFilterTypeName (int type);

/** The name of a kind group 1 to 8; empty for any other value. */
juce::String getKindGroupName (int kindGroup);

} // namespace VantLib::Equalizer
