// Installer tests build views and alert windows on the desktop of Xvfb.

#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
class DesktopEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { tovi::test::allowDesktopWindows(); }
};

[[maybe_unused]] const auto* const desktopEnvironment =
    ::testing::AddGlobalTestEnvironment (new DesktopEnvironment);
} // namespace
