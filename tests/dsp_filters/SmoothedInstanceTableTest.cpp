#include "FilterTestSupport.h"
#include "support/AllocationCounter.h"

#include "dsp_filters/SmoothedDesignInstances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace Dsp;

namespace
{
template <class Design>
struct Tag
{
    using Type = Design;
};

template <class... Designs, class Function>
void forEachDesign (DesignList<Designs...>, Function&& function)
{
    (function (Tag<Designs>{}), ...);
}

struct Row
{
    const char* name;
    int kind;
    std::vector<int> ids;
    const char* frequencyName;
    int stages;
};

constexpr const char* cutoff = "Cutoff Frequency";
constexpr const char* centre = "Center Frequency";

// In the order of the design lists.
const std::vector<Row> rbjRows = {
    {"RBJ Low Pass", 0, {0, 1, 2}, cutoff, 1},      {"RBJ High Pass", 1, {0, 1, 2}, cutoff, 1},
    {"RBJ Band Pass 1", 2, {0, 1, 3}, centre, 1},   {"RBJ Band Pass 2", 2, {0, 1, 3}, centre, 1},
    {"RBJ Band Stop", 3, {0, 1, 3}, centre, 1},     {"RBJ Low Shelf", 4, {0, 1, 5, 6}, cutoff, 1},
    {"RBJ High Shelf", 5, {0, 1, 5, 6}, cutoff, 1}, {"RBJ Band Shelf", 6, {0, 1, 5, 3}, centre, 1},
    {"RBJ All Pass", 7, {0, 1, 2}, cutoff, 1},      {"RBJ Peak Vant", 6, {0, 1, 5, 2}, centre, 1},
};

const std::vector<Row> butterworthRows = {
    {"Butterworth Low Pass", 0, {0, 7, 1}, cutoff, 25},
    {"Butterworth High Pass", 1, {0, 7, 1}, cutoff, 25},
    {"Butterworth High Pass", 1, {0, 7, 1}, cutoff, 25},
    {"Butterworth Band Pass", 1, {0, 7, 1, 4}, centre, 50},
    {"Butterworth Band Stop", 1, {0, 7, 1, 4}, centre, 50},
    {"Butterworth Low Shelf", 4, {0, 7, 1, 5}, cutoff, 25},
    {"Butterworth Low Shelf", 4, {0, 7, 1, 5}, cutoff, 25},
    {"Butterworth High Shelf", 5, {0, 7, 1, 5}, cutoff, 25},
    {"Butterworth High Shelf", 5, {0, 7, 1, 5}, cutoff, 25},
    {"Butterworth Band Shelf", 6, {0, 7, 1, 4, 5}, centre, 50},
};

template <class Instance>
void expectRow (const Row& row, int channels, int maxOrder)
{
    auto instance = std::make_unique<Instance> (1);
    SCOPED_TRACE (row.name);

    EXPECT_STREQ (instance->getName(), row.name);
    EXPECT_EQ (instance->getKind(), row.kind);
    EXPECT_EQ (instance->getNumChannels(), channels);
    EXPECT_EQ (Instance::Design::maxStages, row.stages);
    ASSERT_EQ (instance->getNumParams(), static_cast<int> (row.ids.size()));

    for (int position = 0; position < instance->getNumParams(); ++position)
    {
        const auto info = instance->getParamInfo (position);
        EXPECT_EQ (info.id, row.ids[static_cast<size_t> (position)]) << position;

        if (info.id == idFrequency)
            EXPECT_STREQ (info.displayName, row.frequencyName);

        if (info.id == idOrder)
        {
            EXPECT_EQ (info.maximum, maxOrder);
            EXPECT_EQ (info.defaultValue, 2.0);
        }
    }
}

template <class Design>
struct Opened : EqualizerSmoothedDesign<Design>
{
    using EqualizerSmoothedDesign<Design>::EqualizerSmoothedDesign;
    using EqualizerSmoothedDesign<Design>::currentParams;
};

template <class Instance>
double frequencyAfterOneOfTwoSamples (Instance& instance)
{
    instance.setTransitionLength (2);
    instance.setParams (dsp_test::paramsFor (instance, {{idFrequency, 1000}}));
    instance.setParams (dsp_test::paramsFor (instance, {{idFrequency, 4000}}));

    double sample = 0.0;
    double* channel = &sample;
    instance.process (1, 1, &channel);
    return instance.currentParams[instance.paramIndex[idFrequency]];
}
} // namespace

namespace
{
template <class List>
void expectTable (List list, const std::vector<Row>& rows)
{
    size_t index = 0;

    forEachDesign (list,
                   [&] (auto tag)
                   {
                       using Design = typename decltype (tag)::Type;
                       ASSERT_LT (index, rows.size());
                       const auto& row = rows[index++];
                       expectRow<EqualizerSmoothedDesign<Design>> (row, 8, 50);

                       // The frequency glides geometrically unless the design has a bandwidth in Hz.
                       Opened<Design> opened (1);
                       const bool bandEdges =
                           std::find (row.ids.begin(), row.ids.end(), idBandwidthHz) != row.ids.end();
                       const double frequency = frequencyAfterOneOfTwoSamples (opened);

                       if (bandEdges)
                           EXPECT_GT (std::abs (frequency - 2000.0), 1.0) << row.name;
                       else
                           EXPECT_NEAR (frequency, 2000.0, 1e-9) << row.name;
                   });

    EXPECT_EQ (index, rows.size());
}
} // namespace

TEST (SmoothedDesignInstances, rbjAndButterworthInstancesMatchTheirTable)
{
    expectTable (RbjEqualizerDesigns{}, rbjRows);
    expectTable (ButterworthEqualizerDesigns{}, butterworthRows);
    expectRow<RandomModulationSmoothedDesign> ({"Butterworth Low Pass", 0, {0, 7, 1}, cutoff, 2}, 64, 4);
}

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

TEST (SmoothedDesignInstances, designingGlidingAndProcessingAllocateNothing)
{
    std::vector<std::vector<float>> buffers (8, std::vector<float> (300, 0.25f));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back (b.data());

    auto exercise = [&] (auto tag)
    {
        using Design = typename decltype (tag)::Type;
        auto instance = std::make_unique<EqualizerSmoothedDesign<Design>> (1);

        instance->findParamIndices();
        auto first = instance->getDefaultParams();
        auto second = first;
        second[instance->paramIndex[idFrequency]] = 5000.0;

        if (instance->paramIndex[idOrder] >= 0)
            second[instance->paramIndex[idOrder]] = 9.0;

        if (instance->paramIndex[idGain] >= 0)
            second[instance->paramIndex[idGain]] = 12.0;

        auto third = second;
        third[instance->paramIndex[idFrequency]] = 300.0;

        tovi::test::AllocationCounter counter;
        instance->setParams (first);
        instance->process (300, 8, pointers.data());
        instance->setTransitionLength (500);
        instance->setParams (second);
        instance->process (300, 8, pointers.data());
        instance->setParams (third);
        instance->process (100, 8, pointers.data());
        instance->reset();
        instance->process (300, 8, pointers.data());
        EXPECT_EQ (counter.getTotal(), 0) << instance->getName();
    };

    forEachDesign (RbjEqualizerDesigns{}, exercise);
    forEachDesign (ButterworthEqualizerDesigns{}, exercise);
}
