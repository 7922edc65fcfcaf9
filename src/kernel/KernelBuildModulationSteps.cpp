#include "kernel/KernelBuild.h"

// The modulation set-up and split of a kernel build. Until they are written, the kernel keeps
// no modulation (target 1) and the impulse is never split.

namespace VantLib
{

void KernelBuild::setUpModulation() {}

bool KernelBuild::splitForModulation()
{
    return true;
}

} // namespace VantLib
