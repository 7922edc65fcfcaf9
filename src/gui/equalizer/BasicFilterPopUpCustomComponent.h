#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib::Equalizer::GUI
{

/** An item of the kind menu: the kind's icon and name ("none" for -1), outlined when it is the
    band's kind. */
class BasicFilterPopUpCustomComponent : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr int idealWidth = 250;
    static constexpr int idealHeight = 40;

    BasicFilterPopUpCustomComponent (int kind, bool selected);
    ~BasicFilterPopUpCustomComponent() override;

    int getKind() const noexcept { return kind; }
    bool isSelected() const noexcept { return selected; }

    /** "none" for -1, the kind's name for 1 to 8, else empty. */
    static juce::String getKindText (int kind);

    /** Where the icon is fitted and the text drawn, for an item of the given size. */
    static juce::Rectangle<int> getIconArea (int width, int height);
    static juce::Rectangle<int> getTextArea (int width, int height);

    void paint (juce::Graphics& g) override;
    void getIdealSize (int& width, int& height) override;

private:
    const bool selected;
    const int kind;

    JUCE_DECLARE_NON_COPYABLE (BasicFilterPopUpCustomComponent)
};

} // namespace VantLib::Equalizer::GUI
