#pragma once

#include "gui/widgets/ComponentContainer.h"

namespace VantLib
{

/** A ComponentContainer that owns its content and gives typed access to it. */
template <class ContentType>
class ComponentContainerTemplateOwned : public ComponentContainer
{
public:
    ComponentContainerTemplateOwned (std::unique_ptr<ContentType> contentToOwn, const Settings& settings)
        : ComponentContainer (std::unique_ptr<juce::Component> (std::move (contentToOwn)), settings)
        , ownedComponent (static_cast<ContentType*> (getContent()))
    {
    }

    ContentType* getOwnedComponent() const noexcept { return ownedComponent; }

private:
    ContentType* const ownedComponent;
};

} // namespace VantLib
