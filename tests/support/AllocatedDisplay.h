#pragma once

namespace tovi::test
{
/** Under ctest with a resource file (tools/run-with-displays), points DISPLAY at the test's own X
    server: CTEST_RESOURCE_GROUP_0_DISPLAYS reads "id:<display number>,slots:1". Anything that
    opens the display before main() must call it first. Returns whether DISPLAY names such a
    server. */
bool useAllocatedDisplay();
} // namespace tovi::test
