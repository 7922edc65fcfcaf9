#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace VantLib::SkinDb
{

/** A skin document shipped inside the plug-in (UTF-8 XML text). */
struct FactorySkin
{
    const char* displayName;
    const char* data;
    int size;

    juce::String getText() const { return juce::String::fromUTF8 (data, size); }
    bool isStandard() const { return juce::String (displayName) == standardName; }

    /** In the order a processor sets them up: "Earth Yellow", "Light Blue" and "Shades Of Gray",
        which become factory presets, then standardName, which becomes the code defaults. */
    static const std::array<FactorySkin, 4>& getAll();

    static constexpr const char* standardName = "Standard";
};

} // namespace VantLib::SkinDb
