#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/smartpointer.h>

namespace Tovi3Plugin
{

/** The object's interface of the id, holding the reference queryInterface gave, or none. */
template <typename Interface>
Steinberg::IPtr<Interface> queryInterfaceOf (Steinberg::FUnknown& object, const Steinberg::TUID interfaceId)
{
    void* found = nullptr;

    if (object.queryInterface (interfaceId, &found) != Steinberg::kResultOk || found == nullptr)
        return {};

    return Steinberg::IPtr<Interface>::adopt (static_cast<Interface*> (found));
}

} // namespace Tovi3Plugin
