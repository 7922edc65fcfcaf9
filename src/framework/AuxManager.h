#pragma once

#include "framework/AuxManagerIntern.h"

namespace VantLib
{

/** A handle on the process's aux registry: the first handle creates the registry, the last one
    deletes it. */
template <typename SampleType>
class AuxManager
{
public:
    AuxManager() = default;

    AuxManagerIntern<SampleType>& get() const noexcept { return *registry; }
    AuxManagerIntern<SampleType>* operator->() const noexcept { return &registry.get(); }

    /** How many handles exist in the process. */
    int getReferenceCount() const noexcept { return registry.getReferenceCount(); }

private:
    juce::SharedResourcePointer<AuxManagerIntern<SampleType>> registry;

    JUCE_DECLARE_NON_COPYABLE (AuxManager)
};

} // namespace VantLib
