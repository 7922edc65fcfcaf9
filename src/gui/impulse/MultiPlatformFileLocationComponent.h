#pragma once

#include "impulse/MultiPlatformFileLocation.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinColourIds.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VantLib
{

/** One row of the referenced-files view: whether the file of a location is found, its path
    relative to its library (with the library's id) and its absolute path, and a "Select" button
    that asks for a new place of the file. Message thread only.
*/
class MultiPlatformFileLocationComponent : public juce::Component
{
public:
    static constexpr const char* foundText = "Found";
    static inline const juce::Colour foundColour{0xff008000};
    static inline const juce::Colour missingColour{0xffff0000};

    explicit MultiPlatformFileLocationComponent (const MultiPlatformFileLocation& locationToShow);
    ~MultiPlatformFileLocationComponent() override;

    /** Called by "Select" with a copy of the row's location. */
    std::function<void (MultiPlatformFileLocation)> onSelect;

    bool isMissing() const noexcept { return missing; }
    const MultiPlatformFileLocation& getLocation() const noexcept { return location; }

    juce::Label& getStateLabel() noexcept { return stateLabel; }
    juce::Label& getRelativeLabel() noexcept { return relativeLabel; }
    juce::Label& getAbsoluteLabel() noexcept { return absoluteLabel; }
    juce::TextButton& getSelectButton() noexcept { return selectButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void applySkin();

    SkinColourReference backgroundColour{SkinColourIds::FlatDesign__Default_Background};
    SkinColourReference textColour{SkinColourIds::FlatDesign__Text};
    juce::Rectangle<int> relativeCaptionArea, absoluteCaptionArea;
    juce::TextButton selectButton{"Select"};
    juce::Label stateLabel, relativeLabel, absoluteLabel;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skin;
    bool missing = false;
    MultiPlatformFileLocation location;
    ScopedChangeListener skinListener{"MultiPlatformFileLocationComponent"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiPlatformFileLocationComponent)
};

} // namespace VantLib
