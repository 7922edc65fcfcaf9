/*
 * Checks the table of filter types against a second, hand-written copy of it, and checks the
 * factory that turns a type number into filter designs. Each table row carries the expected texts
 * and numbers plus a function that recognises the concrete design classes, so one loop can compare
 * what the lookup functions report with what makeDesigns builds. The remaining tests cover the
 * totals, the pairing of deprecated with current types, and the names of groups, band fields and
 * channel modes. The last test follows the object pools, which are shared per design class, and so
 * measures changes in their counts rather than absolute numbers.
 */
#include "DesignPair.h"

#include "dsp_filters/SmoothedDesignInstances.h"
#include "equalizer/BandFields.h"
#include "equalizer/FilterDesignUsingObjectPool.h"
#include "equalizer/FilterTypes.h"
#include "equalizer/SmoothedFilterDesignUsingObjectPool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace VantLib::Equalizer;
using equalizer_test::DesignPair;
using equalizer_test::makeDesigns;
using equalizer_test::Slots;

namespace
{
// Tells whether a pair holds exactly this design, as a plain one-channel object and a smoothed
// eight-channel one. Each instantiation has the same signature, which lets a table row store its
// address and check a class that is known only at compile time.
template <class Design>
bool isPairOf (const DesignPair& pair)
{
    using OneChannel = Core::Filter::FilterDesignUsingObjectPool<Design, 1, Dsp::DirectFormII>;
    using EightChannels = Core::Filter::SmoothedFilterDesignUsingObjectPool<Design, 8, Dsp::DirectFormII>;

    // dynamic_cast gives null for a null pointer as well as for another class, so a pair with an
    // empty slot is answered with false and needs no check beforehand.
    return dynamic_cast<OneChannel*> (pair.oneChannel.get()) != nullptr &&
           dynamic_cast<EightChannels*> (pair.eightChannels.get()) != nullptr;
}

// One expected line of the type table. The values are written out here instead of being taken from
// the code under test, so a change in the real table has to be repeated here on purpose.
struct TypeRow
{
    // Rows are found by this number and not by their position, because the numbering has gaps, for
    // example 11 to 13 and 24.
    int number;
    // The exact text, with its irregularities: a trailing star marks some deprecated types, and
    // number 47 says Low Pass where the other families say High Cut.
    const char* name;
    // 0 is offered, 1 is deprecated but still named to the user, 2 is not available. A vacant
    // number also reports 2, so this value alone does not tell whether a design exists.
    int offerState;
    // Index into the names checked in kindGroupNames, for example 5 for a high cut. The two custom
    // types have 0, which has no name.
    int kindGroup;
    // Runs from 1 to 8 in the order of the namespaces below; 0 is left for vacant numbers.
    int family;
    // Points to the isPairOf instantiation for the design class this number must produce.
    bool (*isPair) (const DesignPair&);
};

namespace Rbj = Dsp::RBJ::Design;
namespace Butterworth = Dsp::Butterworth::Design;
namespace ChebyshevI = Dsp::ChebyshevI::Design;
namespace ChebyshevII = Dsp::ChebyshevII::Design;
namespace Elliptic = Dsp::Elliptic::Design;
namespace Bessel = Dsp::Bessel::Design;
namespace Legendre = Dsp::Legendre::Design;
namespace Custom = Dsp::Custom::Design;

// Every number with a design; the others are vacant.
const std::vector<TypeRow> typeRows = {
    {1, "Standard High Cut", 0, 5, 1, &isPairOf<Rbj::LowPass>},
    {2, "Standard Low Cut", 0, 1, 1, &isPairOf<Rbj::HighPass>},
    {3, "Standard Band Pass1", 0, 6, 1, &isPairOf<Rbj::BandPass1>},
    {4, "Standard Band Pass2", 0, 6, 1, &isPairOf<Rbj::BandPass2>},
    {5, "Standard Band Stop", 0, 7, 1, &isPairOf<Rbj::BandStop>},
    {6, "Standard Low Shelf", 0, 2, 1, &isPairOf<Rbj::LowShelf>},
    {7, "Standard High Shelf", 0, 4, 1, &isPairOf<Rbj::HighShelf>},
    {8, "Standard Bell (deprecated)", 1, 3, 1, &isPairOf<Rbj::BandShelf>},
    {9, "Standard All Pass", 0, 8, 1, &isPairOf<Rbj::AllPass>},
    {10, "Standard Bell/Peak", 0, 3, 1, &isPairOf<Rbj::PeakVant>},
    {14, "Butterworth High Cut", 0, 5, 2, &isPairOf<Butterworth::LowPass<50>>},
    {15, "Butterworth Low Cut*", 1, 1, 2, &isPairOf<Butterworth::HighPass_deprecated<50>>},
    {16, "Butterworth Band Pass", 0, 6, 2, &isPairOf<Butterworth::BandPass<50>>},
    {17, "Butterworth Band Stop", 0, 7, 2, &isPairOf<Butterworth::BandStop<50>>},
    {18, "Butterworth Low Shelf*", 1, 2, 2, &isPairOf<Butterworth::LowShelf_deprecated<50>>},
    {19, "Butterworth High Shelf*", 1, 4, 2, &isPairOf<Butterworth::HighShelf_deprecated<50>>},
    {20, "Butterworth Band Shelf", 0, 3, 2, &isPairOf<Butterworth::BandShelf<50>>},
    {21, "Butterworth Low Cut", 0, 1, 2, &isPairOf<Butterworth::HighPass_new<50>>},
    {22, "Butterworth Low Shelf", 0, 2, 2, &isPairOf<Butterworth::LowShelf_new<50>>},
    {23, "Butterworth High Shelf", 0, 4, 2, &isPairOf<Butterworth::HighShelf_new<50>>},
    {25, "ChebyshevI High Cut", 2, 5, 3, &isPairOf<ChebyshevI::LowPass<50>>},
    {26, "ChebyshevI Low Cut", 2, 1, 3, &isPairOf<ChebyshevI::HighPass<50>>},
    {27, "ChebyshevI Band Pass", 2, 6, 3, &isPairOf<ChebyshevI::BandPass<50>>},
    {28, "ChebyshevI Band Stop", 2, 7, 3, &isPairOf<ChebyshevI::BandStop<50>>},
    {29, "ChebyshevI Low Shelf", 2, 2, 3, &isPairOf<ChebyshevI::LowShelf<50>>},
    {30, "ChebyshevI High Shelf", 2, 4, 3, &isPairOf<ChebyshevI::HighShelf<50>>},
    {31, "ChebyshevI Band Shelf", 2, 3, 3, &isPairOf<ChebyshevI::BandShelf<50>>},
    {36, "ChebyshevII High Cut", 2, 5, 4, &isPairOf<ChebyshevII::LowPass<50>>},
    {37, "ChebyshevII Low Cut", 2, 1, 4, &isPairOf<ChebyshevII::HighPass<50>>},
    {38, "ChebyshevII Band Pass", 2, 6, 4, &isPairOf<ChebyshevII::BandPass<50>>},
    {39, "ChebyshevII Band Stop", 2, 7, 4, &isPairOf<ChebyshevII::BandStop<50>>},
    {40, "ChebyshevII Low Shelf", 2, 2, 4, &isPairOf<ChebyshevII::LowShelf<50>>},
    {41, "ChebyshevII High Shelf", 2, 4, 4, &isPairOf<ChebyshevII::HighShelf<50>>},
    {42, "ChebyshevII Band Shelf", 2, 3, 4, &isPairOf<ChebyshevII::BandShelf<50>>},
    {47, "Elliptic Low Pass", 2, 5, 5, &isPairOf<Elliptic::LowPass<50>>},
    {48, "Elliptic Low Cut", 2, 1, 5, &isPairOf<Elliptic::HighPass<50>>},
    {49, "Elliptic Band Pass", 2, 6, 5, &isPairOf<Elliptic::BandPass<50>>},
    {50, "Elliptic Band Stop", 2, 7, 5, &isPairOf<Elliptic::BandStop<50>>},
    {55, "Bessel High Cut", 0, 5, 6, &isPairOf<Bessel::LowPass<25>>},
    {56, "Bessel Low Cut*", 1, 1, 6, &isPairOf<Bessel::HighPass_deprecated<25>>},
    {57, "Bessel Band Pass", 0, 6, 6, &isPairOf<Bessel::BandPass<25>>},
    {58, "Bessel Band Stop", 0, 7, 6, &isPairOf<Bessel::BandStop<25>>},
    {59, "Bessel Low Shelf", 2, 2, 6, &isPairOf<Bessel::LowShelf<25>>},
    {60, "Bessel Low Cut", 0, 1, 6, &isPairOf<Bessel::HighPass_new<25>>},
    {64, "Legendre High Cut", 0, 5, 7, &isPairOf<Legendre::LowPass<25>>},
    {65, "Legendre Low Cut*", 1, 1, 7, &isPairOf<Legendre::HighPass_deprecated<25>>},
    {66, "Legendre Band Pass", 0, 6, 7, &isPairOf<Legendre::BandPass<25>>},
    {67, "Legendre Band Stop", 0, 7, 7, &isPairOf<Legendre::BandStop<25>>},
    {68, "Legendre Low Cut", 0, 1, 7, &isPairOf<Legendre::HighPass_new<25>>},
    {72, "Custom Two Pole", 2, 0, 8, &isPairOf<Custom::TwoPole>},
    {73, "Custom One Pole", 2, 0, 8, &isPairOf<Custom::OnePole>},
};

// Searches the rows one by one and returns a pointer into typeRows, which stays valid because that
// vector is const and never grows. Null means that the number is vacant or out of range, and the
// first test takes its branch from that.
const TypeRow* rowOf (int number)
{
    for (const auto& row : typeRows)
        if (row.number == number)
            return &row;

    return nullptr;
}
} // namespace

TEST (FilterTypeTable, everyNumberHasItsRowAndTheFactoryMakesItsPair)
{
    // The numbers cover 1 to 73 with their gaps, the neighbours -1, 0 and 74 just outside, and
    // some values far outside.
    std::vector<int> numbers;

    for (int number = -1; number <= 74; ++number)
        numbers.push_back (number);

    // The extremes of int would expose a lookup that does arithmetic on the number, or indexes
    // with it, before checking its range.
    numbers.insert (numbers.end(), {-3, INT_MIN, INT_MAX});

    for (const int number : numbers)
    {
        // Adds the type number to each failure message below, since all numbers share the same
        // expectations.
        SCOPED_TRACE ("type " + std::to_string (number));
        const auto info = getFilterTypeInfo (number);
        const auto pair = makeDesigns (number);

        if (const auto* row = rowOf (number))
        {
            // info.name is a C string, so its characters have to be compared; EXPECT_EQ would
            // compare the addresses.
            EXPECT_STREQ (info.name, row->name);
            EXPECT_EQ (info.offerState, row->offerState);
            EXPECT_EQ (info.kindGroup, row->kindGroup);
            EXPECT_EQ (info.family, row->family);
            // The table keeps the name of an unavailable type, but the name function hides it. For
            // 25 the info still says ChebyshevI High Cut while getFilterTypeName gives an empty
            // text.
            EXPECT_EQ (getFilterTypeName (number), row->offerState == 2 ? "" : row->name);

            // The lines below dereference both pointers, so a missing design has to end the test
            // here.
            ASSERT_NE (pair.oneChannel, nullptr);
            ASSERT_NE (pair.eightChannels, nullptr);
            EXPECT_TRUE (row->isPair (pair));
            // The design must carry the number it was made from. The class check above does not
            // cover this, because the number is a member set apart from the class.
            EXPECT_EQ (pair.oneChannel->equalizerType, number);
            EXPECT_EQ (pair.eightChannels->equalizerType, number);
            EXPECT_EQ (pair.oneChannel->getNumChannels(), 1);
            EXPECT_EQ (pair.eightChannels->getNumChannels(), 8);
            EXPECT_FALSE (pair.eightChannels->isTransitionActive()) << "a new gliding design has no set yet";
        }
        else
        {
            // The name is empty but not null: EXPECT_STREQ treats a null pointer as different from
            // an empty string.
            EXPECT_STREQ (info.name, "");
            EXPECT_EQ (info.offerState, 2);
            EXPECT_EQ (info.kindGroup, 0);
            EXPECT_EQ (info.family, 0);
            EXPECT_EQ (getFilterTypeName (number), "");
            EXPECT_EQ (pair.oneChannel, nullptr);
            EXPECT_EQ (pair.eightChannels, nullptr);
        }
    }
}

// Counts over 1 to 73, where each number either has a design or is vacant. The totals must agree
// with each other: 51 + 22 = 73 numbers, and 24 + 6 + 21 = 51 designs.
TEST (FilterTypeTable, countsOfDesignsVacanciesAndOfferStates)
{
    int withDesign = 0, vacant = 0, offeredTypes = 0, deprecatedTypes = 0, unavailableWithDesign = 0;

    for (int number = 1; number <= 73; ++number)
    {
        const auto info = getFilterTypeInfo (number);
        const bool designed = equalizer_test::hasDesign (number);

        withDesign += designed ? 1 : 0;
        vacant += designed ? 0 : 1;
        offeredTypes += info.offerState == 0 ? 1 : 0;
        deprecatedTypes += info.offerState == 1 ? 1 : 0;
        // The condition on designed is needed because vacant numbers report state 2 as well;
        // without it the count would be 21 + 22 = 43. The && binds tighter than the conditional
        // operator, so no brackets are needed.
        unavailableWithDesign += designed && info.offerState == 2 ? 1 : 0;
    }

    EXPECT_EQ (withDesign, 51);
    EXPECT_EQ (vacant, 22);
    EXPECT_EQ (offeredTypes, 24);
    EXPECT_EQ (deprecatedTypes, 6);
    EXPECT_EQ (unavailableWithDesign, 21);
}

// Holds each deprecated type to a replacement that does the same job: 15 and 21, for example, are
// both low cuts (group 1) of the Butterworth family (2).
TEST (FilterTypeTable, eachDeprecatedTypeHasALaterOfferedTwinOfTheSameGroupAndFamily)
{
    // The six first numbers are all the rows with offer state 1 in typeRows. A newly deprecated
    // type needs a pair here as well as a new total in the counting test.
    const std::pair<int, int> twins[] = {{8, 10}, {15, 21}, {18, 22}, {19, 23}, {56, 60}, {65, 68}};

    for (const auto& [old, current] : twins)
    {
        EXPECT_EQ (getFilterTypeInfo (old).offerState, 1) << old;
        EXPECT_EQ (getFilterTypeInfo (current).offerState, 0) << current;
        EXPECT_EQ (getFilterTypeInfo (old).kindGroup, getFilterTypeInfo (current).kindGroup) << old;
        EXPECT_EQ (getFilterTypeInfo (old).family, getFilterTypeInfo (current).family) << old;
    }
}

TEST (FilterTypeTable, userSeesNamesOfOfferedAndDeprecatedTypesOnly)
{
    // The empty results have two causes: 25, 59 and 73 have a design but are not available, while
    // 0, 11, 74 and -1 have no design at all.
    const std::pair<int, const char*> cases[] = {{8, "Standard Bell (deprecated)"},
                                                 {10, "Standard Bell/Peak"},
                                                 {68, "Legendre Low Cut"},
                                                 {25, ""},
                                                 {59, ""},
                                                 {73, ""},
                                                 {0, ""},
                                                 {11, ""},
                                                 {74, ""},
                                                 {-1, ""}};

    for (const auto& [type, name] : cases)
        EXPECT_EQ (getFilterTypeName (type), name) << type;
}

TEST (FilterTypeTable, kindGroupNames)
{
    // Group 0, used by custom types and vacant numbers, has an empty name, as do the first numbers
    // beyond either end.
    const std::pair<int, const char*> cases[] = {{1, "Low Cut (High Pass)"},
                                                 {2, "Low Shelf"},
                                                 {3, "Bell/Band Shelf"},
                                                 {4, "High Shelf"},
                                                 {5, "High Cut (Low Pass)"},
                                                 {6, "Band Pass"},
                                                 {7, "Band Stop"},
                                                 {8, "All Pass"},
                                                 {0, ""},
                                                 {9, ""},
                                                 {-1, ""}};

    for (const auto& [group, name] : cases)
        EXPECT_EQ (getKindGroupName (group), name) << group;
}

TEST (FilterTypeTable, bandFieldNamesAndResetValues)
{
    // The midpoint between 10 Hz and 48 kHz on a logarithmic scale, which is the geometric mean,
    // the root of 480000. It is compared exactly below, so the steps of the formula matter: taking
    // the square root directly would round to different last digits.
    const double middleFrequency = std::exp ((std::log (48000.0) - std::log (10.0)) * 0.5 + std::log (10.0));

    const struct
    {
        int field;
        const char* name;
        // No value means that the field has nothing to reset to, which differs from a reset to
        // 0.0. The long decimals for Q and Bandwidth are 0.7 and 1.3 stored as float and widened
        // to double, and they must match to the last bit.
        std::optional<double> resetValue;
    } cases[] = {
        {0, "Filter Type", 0.0},
        {1, "Frequency", middleFrequency},
        {2, "Q", 0.699999988079071},
        {3, "Gain", 0.0},
        {4, "Bandwidth", 1.2999999523162842},
        {5, "-", std::nullopt},
        {6, "Slope", 1.0},
        {7, "Order", 1.0},
        {8, "Ripple dB", 0.001},
        {9, "Stop-band dB", 3.0},
        {10, "Transition Width", -16.0},
        {11, "-", std::nullopt},
        {12, "-", std::nullopt},
        {13, "-", std::nullopt},
        {14, "M/S Mode", 0.0},
        {15, "Bypass", 0.0},
        {16, "", std::nullopt},
        {-1, "", std::nullopt},
    };

    EXPECT_EQ (middleFrequency, 692.8203230275511);

    for (const auto& c : cases)
    {
        // An unused field inside the range, such as 5 or 11, is named with a dash, whereas an
        // index outside 0 to 15 gives an empty text.
        EXPECT_EQ (getBandFieldName (c.field), c.name) << c.field;
        EXPECT_EQ (getBandFieldResetValue (c.field), c.resetValue) << c.field;
    }
}

TEST (FilterTypeTable, channelModeNames)
{
    // From mode 5 on, the channel number is the mode minus 2, so 10 is Channel 8 and 11 is the
    // first unknown one. Left and Right stand for the first two channels. Unlike the other name
    // functions, this one answers an unknown value with a word.
    const std::pair<int, const char*> cases[] = {
        {0, "All"},        {1, "Mid"},       {2, "Side"},      {3, "Left"},          {4, "Right"},
        {5, "Channel 3"},  {6, "Channel 4"}, {7, "Channel 5"}, {8, "Channel 6"},     {9, "Channel 7"},
        {10, "Channel 8"}, {11, "unknown"},  {-1, "unknown"},  {INT_MIN, "unknown"}, {INT_MAX, "unknown"}};

    for (const auto& [mode, name] : cases)
        EXPECT_EQ (getChannelModeName (mode), name) << mode;
}

// Watches the number of stored blocks in the two pools of type 10. Taking a design from a pool
// lowers its count by one and destroying the design gives the block back, so the count shows which
// pools the factory used.
TEST (FilterTypeTable, factoryFillsOnlyTheSlotsGivenAndTouchesOnlyTheirPools)
{
    using OneChannel =
        Core::Filter::FilterDesignUsingObjectPool<Dsp::RBJ::Design::PeakVant, 1, Dsp::DirectFormII>;
    using EightChannels =
        Core::Filter::SmoothedFilterDesignUsingObjectPool<Dsp::RBJ::Design::PeakVant, 8, Dsp::DirectFormII>;

    // Each pool holds at least one block.
    makeDesigns (10);
    // The pair made above was a temporary and is already destroyed, so its blocks are back in the
    // pools. The counts are read instead of assumed because earlier tests in the same process may
    // have left blocks there too.
    const int storedOne = OneChannel::getPool().getNumStored();
    const int storedEight = EightChannels::getPool().getNumStored();
    // With an empty pool the expected count of one less could not be met.
    ASSERT_GT (storedOne, 0);
    ASSERT_GT (storedEight, 0);

    {
        const auto pair = makeDesigns (10, Slots::oneChannelOnly);
        EXPECT_NE (pair.oneChannel, nullptr);
        EXPECT_EQ (pair.eightChannels, nullptr);
        // Read while the pair is still alive; at the closing brace the block goes back.
        EXPECT_EQ (OneChannel::getPool().getNumStored(), storedOne - 1);
        EXPECT_EQ (EightChannels::getPool().getNumStored(), storedEight);
    }

    {
        const auto pair = makeDesigns (10, Slots::eightChannelsOnly);
        EXPECT_EQ (pair.oneChannel, nullptr);
        EXPECT_NE (pair.eightChannels, nullptr);
        // The full count also proves that the block taken in the scope before was returned.
        EXPECT_EQ (OneChannel::getPool().getNumStored(), storedOne);
        EXPECT_EQ (EightChannels::getPool().getNumStored(), storedEight - 1);
    }
}
