/*
 * Compares the smoothed filter instances with a table of expected properties and checks that they
 * allocate nothing while gliding. forEachDesign calls a generic function once for each design in a
 * type list. The table test walks the rows in step with that list, and expectRow compares each
 * instance's description, the form of its first-order stage, its designed coefficients and the law
 * its frequency glides by. The remaining tests go through the lists of each filter family and run
 * sets, glides and a reset under a realtime guard.
 */
#include "FilterTestSupport.h"
#include "support/RealtimeGuard.h"

#include "dsp_filters/SmoothedDesignInstances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

using namespace Dsp;

namespace
{
// Carries a design as an empty value, so a generic lambda can get the type back through decltype
// without constructing the design itself.
template <class Design>
struct Tag
{
    using Type = Design;
};

// The fold over the comma operator calls the function from left to right, which lets a caller
// count rows along with the designs. A return inside the function, such as a failed ASSERT makes,
// ends only the call for that design.
template <class... Designs, class Function>
void forEachDesign (DesignList<Designs...>, Function&& function)
{
    (function (Tag<Designs>{}), ...);
}

enum class Form
{
    set,   // zero in place: (1 - z z^-1) / (1 - p z^-1)
    clear, // reciprocal zero: (-z + z^-1) / (1 - p z^-1)
    none   // a single stage set directly
};

// What one instance is expected to report. A row is tied to its design by position alone, so a
// design added in the middle of the list needs its row at the same place.
struct Row
{
    const char* name;
    int kind;
    // Parameter ids by position: the index in this list is the position in a parameter set, so
    // their order counts.
    std::vector<int> ids;
    // The most stages the design can need: an order of 50 takes 25 second-order stages, an odd 25
    // takes 13, and band filters take as many stages as their order.
    int stages;
    // Stays 0 for designs without an order parameter, where it is not compared.
    int maxOrder;
    Form form;
};

constexpr const char* cutoff = "Cutoff Frequency";
constexpr const char* centreName = "Center Frequency";

// Kept apart because this instance is not in EqualizerDesigns and filters 64 channels instead of
// 8. Its orders end at 4, hence 2 stages.
const Row randomModulationRow = {"Butterworth Low Pass", 0, {0, 7, 1}, 2, 4, Form::clear};

// In the order of EqualizerDesigns.
const std::vector<Row> equalizerRows = {
    {"Butterworth Low Pass", 0, {0, 7, 1}, 25, 50, Form::clear},
    {"Butterworth High Pass", 1, {0, 7, 1}, 25, 50, Form::clear},
    {"Butterworth High Pass", 1, {0, 7, 1}, 25, 50, Form::set},
    {"Butterworth Band Pass", 1, {0, 7, 1, 4}, 50, 50, Form::clear},
    {"Butterworth Band Stop", 1, {0, 7, 1, 4}, 50, 50, Form::clear},
    {"Butterworth Low Shelf", 4, {0, 7, 1, 5}, 25, 50, Form::clear},
    {"Butterworth Low Shelf", 4, {0, 7, 1, 5}, 25, 50, Form::set},
    {"Butterworth High Shelf", 5, {0, 7, 1, 5}, 25, 50, Form::clear},
    {"Butterworth High Shelf", 5, {0, 7, 1, 5}, 25, 50, Form::set},
    {"Butterworth Band Shelf", 6, {0, 7, 1, 4, 5}, 50, 50, Form::clear},

    {"Chebyshev I Low Pass", 0, {0, 7, 1, 8}, 25, 50, Form::clear},
    {"Chebyshev I High Pass", 1, {0, 7, 1, 8}, 25, 50, Form::set},
    {"Chebyshev I Band Pass", 1, {0, 7, 1, 4, 8}, 50, 50, Form::clear},
    {"Chebyshev I Band Stop", 1, {0, 7, 1, 4, 8}, 50, 50, Form::clear},
    {"Chebyshev I Low Shelf", 4, {0, 7, 1, 5, 8}, 25, 50, Form::clear},
    {"Chebyshev I High Shelf", 5, {0, 7, 1, 5, 8}, 25, 50, Form::clear},
    {"Chebyshev I Band Shelf", 6, {0, 7, 1, 4, 5, 8}, 50, 50, Form::clear},

    {"Chebyshev II Low Pass", 0, {0, 7, 1, 9}, 25, 50, Form::clear},
    {"Chebyshev II High Pass", 1, {0, 7, 1, 9}, 25, 50, Form::set},
    {"Chebyshev II Band Pass", 1, {0, 7, 1, 4, 9}, 50, 50, Form::clear},
    {"Chebyshev II Band Stop", 1, {0, 7, 1, 4, 9}, 50, 50, Form::clear},
    {"Chebyshev II Low Shelf", 4, {0, 7, 1, 5, 9}, 25, 50, Form::clear},
    {"Chebyshev II High Shelf", 5, {0, 7, 1, 5, 9}, 25, 50, Form::clear},
    {"Chebyshev II Band Shelf", 6, {0, 7, 1, 4, 5, 9}, 50, 50, Form::clear},

    {"Elliptic Low Pass", 0, {0, 7, 1, 8, 10}, 25, 50, Form::clear},
    {"Elliptic High Pass", 1, {0, 7, 1, 8, 10}, 25, 50, Form::set},
    {"Elliptic Band Pass", 1, {0, 7, 1, 4, 8, 10}, 50, 50, Form::clear},
    {"Elliptic Band Stop", 1, {0, 7, 1, 4, 8, 10}, 50, 50, Form::clear},

    {"Bessel Low Pass", 0, {0, 7, 1}, 13, 25, Form::clear},
    {"Bessel High Pass", 1, {0, 7, 1}, 13, 25, Form::clear},
    {"Bessel High Pass", 1, {0, 7, 1}, 13, 25, Form::set},
    {"Bessel Band Pass", 1, {0, 7, 1, 4}, 25, 25, Form::clear},
    {"Bessel Band Stop", 1, {0, 7, 1, 4}, 25, 25, Form::clear},
    {"Bessel Low Shelf", 4, {0, 7, 1, 5}, 25, 25, Form::clear},

    {"Legendre Low Pass", 0, {0, 7, 1}, 13, 25, Form::clear},
    {"Legendre High Pass", 1, {0, 7, 1}, 13, 25, Form::clear},
    {"Legendre High Pass", 1, {0, 7, 1}, 13, 25, Form::set},
    {"Legendre Band Pass", 1, {0, 7, 1, 4}, 25, 25, Form::clear},
    {"Legendre Band Stop", 1, {0, 7, 1, 4}, 25, 25, Form::clear},

    {"RBJ Low Pass", 0, {0, 1, 2}, 1, 0, Form::none},
    {"RBJ High Pass", 1, {0, 1, 2}, 1, 0, Form::none},
    {"RBJ Band Pass 1", 2, {0, 1, 3}, 1, 0, Form::none},
    {"RBJ Band Pass 2", 2, {0, 1, 3}, 1, 0, Form::none},
    {"RBJ Band Stop", 3, {0, 1, 3}, 1, 0, Form::none},
    {"RBJ Low Shelf", 4, {0, 1, 5, 6}, 1, 0, Form::none},
    {"RBJ High Shelf", 5, {0, 1, 5, 6}, 1, 0, Form::none},
    {"RBJ Band Shelf", 6, {0, 1, 5, 3}, 1, 0, Form::none},
    {"RBJ All Pass", 7, {0, 1, 2}, 1, 0, Form::none},
    {"RBJ Peak Vant", 6, {0, 1, 5, 2}, 1, 0, Form::none},

    {"Custom One-Pole", 7, {0, 5, 15, 16}, 1, 0, Form::none},
    {"Custom Two-Pole", 7, {0, 5, 11, 12, 13, 14}, 1, 0, Form::none},
};

bool hasId (const Row& row, int id)
{
    return std::find (row.ids.begin(), row.ids.end(), id) != row.ids.end();
}

// The fallback for designs that declare no onePoleForm. The specialisation below is chosen when
// that member exists, since void_t then forms a valid type.
template <class Design, class = void>
struct LaysOutPolesAndZeros : std::false_type
{
};

template <class Design>
struct LaysOutPolesAndZeros<Design, std::void_t<decltype (Design::onePoleForm)>> : std::true_type
{
};

// The branch has to be if constexpr: for a design without onePoleForm, an ordinary if would still
// compile the access to it and fail.
template <class Design>
Form declaredForm()
{
    if constexpr (LaysOutPolesAndZeros<Design>::value)
        return Design::onePoleForm == OnePoleForm::zeroInPlace ? Form::set : Form::clear;
    else
        return Form::none;
}

// Makes currentParams public, so that the value in the middle of a glide can be read.
template <class Design>
struct Opened : EqualizerSmoothedDesign<Design>
{
    using EqualizerSmoothedDesign<Design>::EqualizerSmoothedDesign;
    using EqualizerSmoothedDesign<Design>::currentParams;
};

// Tells the glide's law from its midpoint. From 1000 to 4000 over 2 samples, a geometric glide
// stands at 1000 * 4^(1/2) = 2000 after one sample, a linear one at 2500.
template <class Instance>
double frequencyAfterOneOfTwoSamples (Instance& instance)
{
    instance.setTransitionLength (2);
    instance.setParams (dsp_test::paramsFor (instance, {{idFrequency, 1000}}));
    instance.setParams (dsp_test::paramsFor (instance, {{idFrequency, 4000}}));

    double sample = 0.0;
    double* channel = &sample;
    instance.process (1, 1, &channel);
    // The position goes through paramIndex because it differs between designs: the frequency is
    // third in the Butterworth rows but second in the RBJ rows.
    return instance.currentParams[instance.paramIndex[idFrequency]];
}

/** A set away from the defaults: order 3, and every other value moved within its range. */
Params movedSet (Filter& filter)
{
    // Fills paramIndex, which is read below, before the filter has been given any set.
    filter.findParamIndices();
    auto params = filter.getDefaultParams();

    // Starts at 1 because position 0 is the sample rate, which is given a fixed value at the end.
    for (int position = 1; position < filter.getNumParams(); ++position)
        params[position] = filter.getParamInfo (position).toNativeValue (0.62);

    // Designs without an order have a negative index here. The odd order 3 replaces the value from
    // the loop and brings a first-order stage into the comparison.
    if (filter.paramIndex[idOrder] >= 0)
        params[filter.paramIndex[idOrder]] = 3.0;

    params[0] = 48000.0;
    return params;
}

// Coefficients are compared exactly, as both cascades come from the same parameters. The count is
// asserted first because the loop runs over the stages of a and reads b at the same index.
void expectSameStages (const Cascade& a, const Cascade& b)
{
    ASSERT_EQ (a.getNumStages(), b.getNumStages());

    for (int i = 0; i < a.getNumStages(); ++i)
    {
        EXPECT_EQ (a[i].b0, b[i].b0) << "stage " << i;
        EXPECT_EQ (a[i].b1, b[i].b1) << "stage " << i;
        EXPECT_EQ (a[i].b2, b[i].b2) << "stage " << i;
        EXPECT_EQ (a[i].a1, b[i].a1) << "stage " << i;
        EXPECT_EQ (a[i].a2, b[i].a2) << "stage " << i;
    }
}

/** The form an odd order's first-order stage takes, where the form shows: high passes, whose real
    zero is 1, and shelves, whose real zero lies inside the unit circle. */
template <class Design>
void expectFirstOrderStageForm (const Row& row)
{
    // The kind is not enough: the Butterworth band pass and band stop rows carry the same kind, 1,
    // as the high passes, and only their bandwidth in Hz tells them apart.
    const bool highPass = row.kind == kindHighPass && ! hasId (row, idBandwidthHz);
    const bool shelf = row.kind == kindLowShelf || row.kind == kindHighShelf;

    if (row.form == Form::none || ! (highPass || shelf))
        return;

    FilterDesign<Design, 1> plain;
    auto params = dsp_test::paramsFor (plain, {{idSampleRate, 48000}, {idOrder, 3}, {idFrequency, 3000}});

    // High passes have no gain, so only a shelf has a position to write to.
    if (shelf)
        params[plain.paramIndex[idGain]] = 9.0;

    plain.setParams (params);

    // Order 3 gives one second-order stage and then a first-order one, so the stage to examine is
    // the second. Its a2 and b2 must be 0, or it would not be of first order.
    const auto& cascade = plain.getDesign().getCascade();
    ASSERT_EQ (cascade.getNumStages(), 2);
    const auto& stage = cascade[1];
    ASSERT_EQ (stage.a2, 0.0);
    ASSERT_EQ (stage.b2, 0.0);

    // With a zero of 0.5, the form in place has b0 = 1 and b1 = -0.5, the reciprocal one b0 = -0.5
    // and b1 = 1. Both conditions are needed: for a high pass with its zero at 1 the sizes are
    // equal and the sign decides, while for a negative zero both coefficients are positive and the
    // size decides.
    const bool zeroInPlace = stage.b0 > 0.0 && std::abs (stage.b0) >= std::abs (stage.b1);
    const bool zeroReciprocal = stage.b1 > 0.0 && std::abs (stage.b1) >= std::abs (stage.b0);
    EXPECT_EQ (zeroInPlace, row.form == Form::set);
    EXPECT_EQ (zeroReciprocal, row.form == Form::clear);
}

// Checks one instance against its row. A failed ASSERT leaves this function only, so the other
// rows are still checked.
template <class Instance>
void expectRow (const Row& row, int channels)
{
    using Design = typename Instance::Design;
    auto instance = std::make_unique<Instance> (1);

    EXPECT_STREQ (instance->getName(), row.name);
    EXPECT_EQ (instance->getKind(), row.kind);
    EXPECT_EQ (instance->getNumChannels(), channels);
    EXPECT_EQ (Design::maxStages, row.stages);
    EXPECT_EQ (declaredForm<Design>(), row.form);
    // Has to hold before the loop, which reads row.ids at each position of the instance.
    ASSERT_EQ (instance->getNumParams(), static_cast<int> (row.ids.size()));

    for (int position = 0; position < instance->getNumParams(); ++position)
    {
        const auto info = instance->getParamInfo (position);
        EXPECT_EQ (info.id, row.ids[static_cast<size_t> (position)]) << position;

        if (info.id == idFrequency)
        {
            // A band filter is recognised by its bandwidth in Hz or by its kind. The Butterworth
            // band pass has kind 1 and needs the first test; RBJ Band Pass 1 has no such bandwidth
            // and needs the second.
            EXPECT_STREQ (info.displayName, hasId (row, idBandwidthHz) || row.kind == kindBandPass ||
                                                    row.kind == kindBandStop || row.kind == kindBandShelf
                                                ? centreName
                                                : cutoff);
        }

        if (info.id == idOrder)
        {
            EXPECT_EQ (info.maximum, row.maxOrder);
            EXPECT_EQ (info.defaultValue, 2.0);
        }
    }

    expectFirstOrderStageForm<Design> (row);

    // A set given while idle designs what the plain design makes of it.
    FilterDesign<Design, 1> plain;
    // The set is made with the plain filter and given to both, which works because both use the
    // same design and so the same positions. It is the first set of each, so no glide comes
    // between.
    const auto params = movedSet (plain);
    plain.setParams (params);
    instance->setParams (params);
    expectSameStages (instance->getDesign().getCascade(), plain.getDesign().getCascade());

    // The frequency glides geometrically unless the design has a bandwidth in Hz; the custom
    // designs have no frequency.
    if (hasId (row, idFrequency))
    {
        // A separate object is used because the instance above has already had a set. Its length
        // of 1 is replaced by 2 in the helper.
        Opened<Design> opened (1);
        const double frequency = frequencyAfterOneOfTwoSamples (opened);

        // With a bandwidth in Hz the check only asks that the value is off the geometric midpoint
        // by more than 1 Hz; it does not fix the law followed instead.
        if (hasId (row, idBandwidthHz))
            EXPECT_GT (std::abs (frequency - 2000.0), 1.0);
        else
            EXPECT_NEAR (frequency, 2000.0, 1e-9);
    }
}
} // namespace

TEST (SmoothedDesignInstances, everyInstanceMatchesItsRowOfTheTable)
{
    // The random modulation instance is the one added to the list, making 51 + 1 = 52, while the
    // table holds rows for the 51 listed designs only.
    ASSERT_EQ (EqualizerDesigns::size + 1, 52);
    ASSERT_EQ (equalizerRows.size(), 51u);

    {
        SCOPED_TRACE ("random modulation");
        expectRow<RandomModulationSmoothedDesign> (randomModulationRow, 64);
    }

    size_t index = 0;

    forEachDesign (EqualizerDesigns{},
                   [&] (auto tag)
                   {
                       using Design = typename decltype (tag)::Type;
                       // Keeps the row access below inside the table when the list of designs is
                       // longer.
                       ASSERT_LT (index, equalizerRows.size());
                       const auto& row = equalizerRows[index++];
                       // index has already moved on, so the message counts rows from 1.
                       SCOPED_TRACE (::testing::Message() << "row " << index << ": " << row.name);
                       expectRow<EqualizerSmoothedDesign<Design>> (row, 8);
                   });

    // Catches a table longer than the list, whose last rows no design would have reached.
    EXPECT_EQ (index, equalizerRows.size());
}

// A low pass at 20 Hz starting from cleared states turns a block of ones into something else
// within 32 samples, so an unchanged buffer means that its channel was skipped. Of 70 channels
// those are indices 64 to 69.
TEST (SmoothedDesignInstances, randomModulationInstanceFiltersAtMostSixtyFourChannels)
{
    auto instance = std::make_unique<RandomModulationSmoothedDesign> (22050);
    instance->setParams (dsp_test::paramsFor (*instance, {{idOrder, 4}, {idFrequency, 20}}));
    instance->reset();

    std::vector<std::vector<float>> buffers (70, std::vector<float> (32, 1.0f));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back (b.data());

    instance->process (32, 70, pointers.data());

    for (size_t c = 0; c < buffers.size(); ++c)
        EXPECT_EQ (buffers[c] == std::vector<float> (32, 1.0f), c >= 64) << c;
}

namespace
{
/** Sets, glides every parameter at once (family values, gains and orders included, so that the
    prototypes are designed again on every glided sample), restarts a glide and resets, counting
    allocations. Orders stay within what the equaliser gives. */
template <class Instance>
void expectNoAllocationWhileGliding (Instance& instance, int numChannels)
{
    std::vector<std::vector<float>> buffers (static_cast<size_t> (numChannels),
                                             std::vector<float> (300, 0.25f));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back (b.data());

    // The defaults, the parameter information and the buffers are prepared before the guard
    // exists, so that only the calls to the filter fall under it.
    instance.findParamIndices();
    auto first = instance.getDefaultParams();
    auto second = first, third = first;

    for (int position = 1; position < instance.getNumParams(); ++position)
    {
        const auto info = instance.getParamInfo (position);
        second[position] = info.toNativeValue (0.7);
        third[position] = info.toNativeValue (0.35);
    }

    // Orders as the equaliser gives them.
    if (const int order = instance.paramIndex[idOrder]; order >= 0)
    {
        // Both orders are odd, so the glides also run designs with a first-order stage.
        second[order] = 9.0;
        third[order] = 5.0;
    }

    // From here on allocations count. The first set is taken at once; the second glides for 300 of
    // its 500 samples, the third starts a new glide from there and runs 100, and reset ends it
    // before the last block.
    tovi::test::RealtimeGuard guard;
    instance.setParams (first);
    instance.process (300, numChannels, pointers.data());
    instance.setTransitionLength (500);
    instance.setParams (second);
    instance.process (300, numChannels, pointers.data());
    instance.setParams (third);
    instance.process (100, numChannels, pointers.data());
    instance.reset();
    instance.process (300, numChannels, pointers.data());
    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard)) << instance.getName();

    // Each block was filtered in place on the output of the one before, so a non-finite value from
    // an earlier step would be likely to show here.
    for (const auto& b : buffers)
        for (float x : b)
            ASSERT_TRUE (std::isfinite (x)) << instance.getName();
}

// The list is passed only for its type, from which forEachDesign takes the designs. Each instance
// is created before its guard, so its own allocation does not count.
template <class List>
void expectNoAllocationWhileGlidingAny (List list)
{
    forEachDesign (list,
                   [] (auto tag)
                   {
                       using Design = typename decltype (tag)::Type;
                       auto instance = std::make_unique<EqualizerSmoothedDesign<Design>> (1);
                       expectNoAllocationWhileGliding (*instance, 8);
                   });
}
} // namespace

TEST (SmoothedDesignInstances, glidingButterworthAndRandomModulationInstancesAllocatesNothing)
{
    expectNoAllocationWhileGlidingAny (ButterworthEqualizerDesigns{});

    // Runs with 64 channels, all that this instance filters, where the equaliser instances above
    // get 8.
    auto randomModulation = std::make_unique<RandomModulationSmoothedDesign> (1);
    expectNoAllocationWhileGliding (*randomModulation, 64);
}

TEST (SmoothedDesignInstances, glidingChebyshevInstancesAllocatesNothing)
{
    expectNoAllocationWhileGlidingAny (ChebyshevIEqualizerDesigns{});
    expectNoAllocationWhileGlidingAny (ChebyshevIIEqualizerDesigns{});
}

TEST (SmoothedDesignInstances, glidingEllipticInstancesAllocatesNothing)
{
    expectNoAllocationWhileGlidingAny (EllipticEqualizerDesigns{});
}

TEST (SmoothedDesignInstances, glidingBesselAndLegendreInstancesAllocatesNothing)
{
    expectNoAllocationWhileGlidingAny (BesselEqualizerDesigns{});
    expectNoAllocationWhileGlidingAny (LegendreEqualizerDesigns{});
}

// The RBJ and custom designs have no order parameter, so the fixed orders are skipped and their
// glides move the remaining values alone.
TEST (SmoothedDesignInstances, glidingRbjAndCustomInstancesAllocatesNothing)
{
    expectNoAllocationWhileGlidingAny (RbjEqualizerDesigns{});
    expectNoAllocationWhileGlidingAny (CustomEqualizerDesigns{});
}
