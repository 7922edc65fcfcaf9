#pragma once

#include "editor/Tovi3AudioProcessorEditor.h"
#include "gui/widgets/QLayout.h"

/** The preferences page: the folder of the user's own impulses, which the user may change, and
    the folder of the factory impulses, which the installer decided and which is only shown. A new
    user folder is stored at once, as chosen, and the impulse browser gets the new roots.
*/
class Tovi3AudioProcessorEditor::Preferences : public juce::Component, public juce::FilenameComponentListener
{
public:
    static constexpr int closeButtonWidth = 100, closeButtonHeight = 30, closeButtonBorder = 20;
    static constexpr int rowHeight = 35, textBlockHeight = 60;
    static inline const juce::Colour backgroundColour{0xf2ffffff};

    explicit Preferences (Tovi3AudioProcessorEditor& owner);
    ~Preferences() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void filenameComponentChanged (juce::FilenameComponent* changed) override;

    juce::FilenameComponent& getUserFolderChooser() noexcept { return userFolderChooser; }
    juce::FilenameComponent& getFactoryFolderChooser() noexcept { return factoryFolderChooser; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    const VantLib::QLayout& getRowLayout() const noexcept { return rowLayout; }

private:
    void close();

    juce::FilenameComponent userFolderChooser, factoryFolderChooser;
    juce::TextButton closeButton{"Close"};
    VantLib::QLayout rowLayout;
    juce::OwnedArray<juce::Component> lines;
    Tovi3AudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preferences)
};
