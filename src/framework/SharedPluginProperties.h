#pragma once

#include "framework/PluginProperties.h"

#include <juce_events/juce_events.h>

#include <type_traits>

namespace VantLib
{

/** A reference to the process-wide properties object of type PropertiesType
   (the product's PluginProperties subclass, which must be default-constructible
   with its own file options).

    The first reference in the process constructs the object, the last one
   deletes it (writing its pending changes); a spin lock guards the count.
   Values set through one reference are seen at once through every other, since
   there is only one object.
*/
template <typename PropertiesType>
class SharedPluginProperties
{
public:
    static_assert (std::is_base_of_v<PluginProperties, PropertiesType>,
                   "the shared object must be a PluginProperties");

    SharedPluginProperties() = default;

    PropertiesType& get() const noexcept { return shared.get(); }
    PropertiesType* operator->() const noexcept { return &shared.get(); }
    PropertiesType& operator*() const noexcept { return shared.get(); }

    /** How many references exist in the process. */
    int getReferenceCount() const noexcept { return shared.getReferenceCount(); }

private:
    juce::SharedResourcePointer<PropertiesType> shared;

    JUCE_DECLARE_NON_COPYABLE (SharedPluginProperties)
};

} // namespace VantLib
