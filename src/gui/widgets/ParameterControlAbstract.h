#pragma once

#include "gui/widgets/AudioProcessorParameterLink.h"
#include "gui/widgets/LabelAttachement.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VantLib
{

/** The base of the controls that show one host parameter: a name label above, below or beside
    the control, colours from the skin. A subclass places its control in setControlBounds().
*/
class ParameterControlAbstract : public juce::Component
{
public:
    explicit ParameterControlAbstract (const juce::String& name);
    ~ParameterControlAbstract() override;

    /** Places the label and hands the rest, less the control border, to setControlBounds(). */
    void resized() override;

    /** Puts the concrete control into the given area. */
    virtual void setControlBounds (juce::Rectangle<int> area) = 0;

    /** Width (label left or right) or height (above or below) of the name label; 0 or less
        leaves no room for it. */
    void setLabelSize (int newSize);

    /** juce::Justification::left, right, top (the default) or bottom. */
    void setLabelPosition (int newPosition);

    void setControlBorder (juce::BorderSize<int> newBorder);

    /** Whether a control that wants it is made square and centred in its area (the default). */
    void setSquareControl (bool shouldBeSquare);

    /** The partner coupling the control follows up after each change it makes; not owned. */
    void setLink (AudioProcessorParameterLink* newLink) noexcept { link = newLink; }
    AudioProcessorParameterLink* getLink() const noexcept { return link; }

    /** The name label's font height when its text fits, and the least it shrinks to where the
        label is too narrow even with JUCE's horizontal squeeze (below that the text ends in an
        ellipsis). */
    static constexpr float labelFontHeight = 15.0f;
    static constexpr float minimumLabelFontHeight = 10.0f;

    juce::Label& getNameLabel() noexcept { return nameLabel; }
    const juce::String& getControlName() const noexcept { return controlName; }

protected:
    /** A square of the shorter side, centred in area. */
    static juce::Rectangle<int> centredSquareIn (juce::Rectangle<int> area);

    int labelSize = 20;
    juce::BorderSize<int> controlBorder;
    bool squareControl = true;
    int labelPosition = juce::Justification::top;

    SkinColourReference textColour;
    SkinColourReference selectionColour;
    SkinColourReference backgroundColour;
    SkinColourReference thumbColour;
    SkinColourReference trackColour;

    juce::Label nameLabel;
    AudioProcessorParameterLink* link = nullptr;
    std::unique_ptr<LabelAttachement> valueLabelAttachment;
    const juce::String controlName;
    ScopedChangeListener listener{"ParameterControlAbstract"};
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;

private:
    void applyLabelColours();
    void fitNameLabelFont();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterControlAbstract)
};

} // namespace VantLib
