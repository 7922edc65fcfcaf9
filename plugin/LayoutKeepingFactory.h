/*
 * Declares a reference-counted factory that forwards to another one and steps in only where
 * objects are created. It implements the newest of the three factory interfaces, which includes
 * the older two, and keeps one pointer for each generation of the factory behind it.
 */
#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>

#include <atomic>

namespace Tovi3Plugin
{

/** The module's VST3 factory: JUCE's, except that the audio processor components it makes are
    handed out inside a LayoutKeepingComponent. */
class LayoutKeepingFactory : public Steinberg::IPluginFactory3
{
public:
    // Takes references of its own, so the caller keeps and releases the one it has.
    explicit LayoutKeepingFactory (Steinberg::IPluginFactory& juceFactory);
    virtual ~LayoutKeepingFactory();

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API getFactoryInfo (Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::FIDString cid, Steinberg::FIDString interfaceId,
                                                  void** object) override;
    Steinberg::tresult PLUGIN_API getClassInfo2 (Steinberg::int32 index,
                                                 Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode (Steinberg::int32 index,
                                                       Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext (Steinberg::FUnknown* context) override;

private:
    // Starts at 1, the reference of whoever calls new.
    std::atomic<Steinberg::uint32> referenceCount{1};

    Steinberg::IPtr<Steinberg::IPluginFactory> factory;
    // Null when JUCE's factory lacks this generation; the methods that need it then answer
    // kNotImplemented. The same goes for factory3.
    Steinberg::IPtr<Steinberg::IPluginFactory2> factory2;
    Steinberg::IPtr<Steinberg::IPluginFactory3> factory3;
};

} // namespace Tovi3Plugin
