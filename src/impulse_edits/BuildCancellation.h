#pragma once

#include <functional>

namespace VantLib
{

/** Asked by the long loops of a kernel build, so that a build whose kernel is no longer wanted
    stops soon. Without a check it never says stop. */
class BuildCancellation
{
public:
    BuildCancellation() = default;

    explicit BuildCancellation (std::function<bool()> checkToUse)
        : check (std::move (checkToUse))
    {
    }

    bool shouldExit() const { return check != nullptr && check(); }

private:
    std::function<bool()> check;
};

} // namespace VantLib
