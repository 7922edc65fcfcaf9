#include "platform/ProcessorFeatures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

/*  The convolution tests run twice: on the processor's best kernels, and again (the tests named
    "ssePath.") with TOVI_VECTOR_PATH=sse, which forces the 4-wide kernels on a machine that has
    AVX2, so that both paths meet the same accuracy and real-time checks. */

namespace
{
const char* requestedPath()
{
    const char* path = std::getenv ("TOVI_VECTOR_PATH");
    return path != nullptr ? path : "";
}

class VectorPathEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (std::strcmp (requestedPath(), "sse") == 0)
            VantLib::Platform::setVectorPath (VantLib::Platform::VectorPath::sse);
    }
};

// gtest owns the environment.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment (new VectorPathEnvironment);
} // namespace

TEST (VectorPath, kernelsRunOnThePathTheRunAsksFor)
{
    using namespace VantLib::Platform;
    const auto expected = std::strcmp (requestedPath(), "sse") == 0 ? VectorPath::sse : getBestVectorPath();
    EXPECT_EQ (getVectorPath(), expected);
}
