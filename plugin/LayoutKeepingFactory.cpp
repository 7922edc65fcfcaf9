/*
 * Exports the module's entry point and puts a wrapper around JUCE's factory. GetPluginFactory()
 * makes one wrapper and hands it out again while it lives. Class listings are forwarded, while
 * createInstance() lets JUCE make the object and then puts audio processor components inside a
 * LayoutKeepingComponent.
 */
#include "LayoutKeepingFactory.h"

#include "InterfaceQuery.h"
#include "LayoutKeepingComponent.h"

namespace Tovi3Plugin
{
using namespace Steinberg;

namespace
{
// Holds no reference: the factory lives as long as its users' references, and its destructor sets
// this back to null so that the next GetPluginFactory() makes a new one.
LayoutKeepingFactory* moduleFactory = nullptr;
} // namespace

LayoutKeepingFactory::LayoutKeepingFactory (IPluginFactory& juceFactory)
    : factory (&juceFactory)
    , factory2 (queryInterfaceOf<IPluginFactory2> (juceFactory, IPluginFactory2_iid))
    , factory3 (queryInterfaceOf<IPluginFactory3> (juceFactory, IPluginFactory3_iid))
{
}

LayoutKeepingFactory::~LayoutKeepingFactory()
{
    if (moduleFactory == this)
        moduleFactory = nullptr;
}

tresult PLUGIN_API LayoutKeepingFactory::queryInterface (const TUID interfaceId, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;

    const auto is = [&] (const TUID other) { return FUnknownPrivate::iidEqual (interfaceId, other); };

    // The newer interfaces are offered only if JUCE's factory has them. They derive from one
    // another in a single line, so one pointer serves all four.
    if (is (FUnknown_iid) || is (IPluginFactory_iid) || (is (IPluginFactory2_iid) && factory2 != nullptr) ||
        (is (IPluginFactory3_iid) && factory3 != nullptr))
    {
        addRef();
        *object = static_cast<IPluginFactory3*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API LayoutKeepingFactory::addRef()
{
    return ++referenceCount;
}

uint32 PLUGIN_API LayoutKeepingFactory::release()
{
    const auto remaining = --referenceCount;

    if (remaining == 0)
        delete this;

    return remaining;
}

tresult PLUGIN_API LayoutKeepingFactory::getFactoryInfo (PFactoryInfo* info)
{
    return factory->getFactoryInfo (info);
}

int32 PLUGIN_API LayoutKeepingFactory::countClasses()
{
    return factory->countClasses();
}

tresult PLUGIN_API LayoutKeepingFactory::getClassInfo (int32 index, PClassInfo* info)
{
    return factory->getClassInfo (index, info);
}

tresult PLUGIN_API LayoutKeepingFactory::getClassInfo2 (int32 index, PClassInfo2* info)
{
    // The null check covers callers that hold the class itself and did not ask queryInterface()
    // first.
    return factory2 != nullptr ? factory2->getClassInfo2 (index, info) : kNotImplemented;
}

tresult PLUGIN_API LayoutKeepingFactory::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
    return factory3 != nullptr ? factory3->getClassInfoUnicode (index, info) : kNotImplemented;
}

tresult PLUGIN_API LayoutKeepingFactory::setHostContext (FUnknown* context)
{
    return factory3 != nullptr ? factory3->setHostContext (context) : kNotImplemented;
}

tresult PLUGIN_API LayoutKeepingFactory::createInstance (FIDString cid, FIDString interfaceId, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;

    *object = nullptr;
    // JUCE writes to a local, so the caller's pointer stays null if making the object fails.
    void* made = nullptr;
    const auto result = factory->createInstance (cid, interfaceId, &made);

    if (result != kResultOk || made == nullptr)
        return result;

    // Every interface starts with FUnknown's.
    auto instance = IPtr<FUnknown>::adopt (static_cast<FUnknown*> (made));

    // Other objects, such as edit controllers, go out as made. take() gives up the reference
    // without releasing it, so it passes to the caller.
    if (! LayoutKeepingComponent::wraps (*instance))
    {
        *object = made;
        instance.take();
        return kResultOk;
    }

    // The new wrapper starts with count 1, queryInterface() makes it 2, and the end of the scope
    // brings it to 1, the caller's. If the interface is refused, the count drops to 0 and the
    // wrapper is deleted.
    auto component = IPtr<LayoutKeepingComponent>::adopt (new LayoutKeepingComponent (*instance));
    return component->queryInterface (interfaceId, object);
}

} // namespace Tovi3Plugin

// JUCE's own entry, renamed where its wrapper is compiled (plugin/CMakeLists.txt).
extern "C" Steinberg::IPluginFactory* PLUGIN_API TOVI_JUCE_GET_PLUGIN_FACTORY();

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    using Tovi3Plugin::moduleFactory;

    // Every call gives the caller one reference to release.
    if (moduleFactory != nullptr)
    {
        moduleFactory->addRef();
        return moduleFactory;
    }

    auto* juceFactory = TOVI_JUCE_GET_PLUGIN_FACTORY();

    if (juceFactory == nullptr)
        return nullptr;

    // The wrapper must take its references before JUCE's is released, or the factory could be
    // destroyed in between. The wrapper's first count belongs to the caller.
    moduleFactory = new Tovi3Plugin::LayoutKeepingFactory (*juceFactory);
    juceFactory->release();
    return moduleFactory;
}
