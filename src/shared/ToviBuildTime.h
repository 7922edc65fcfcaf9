#pragma once

namespace VantLib
{

/** The local time the build was configured, to the minute. */
struct ToviBuildTime
{
    int year, month, day, hour, minute;
};

/** CMake writes it into a source file of its own when the build is configured (src/shared/
    ToviBuildTime.cpp.in), so a configure at another time recompiles that one file; unlike __DATE__,
    a compiler cache cannot hand it back stale. */
ToviBuildTime getToviBuildTime();

} // namespace VantLib
