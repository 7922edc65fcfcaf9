#pragma once

#include "gui/frame/PluginPresetBox.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The card beside the preset list that shows the current state's "PresetDescription" with the
    active preset's name and #tags; hidden while the description is empty.

    A double click on the description edits it in place; what the user types goes into the state
    (and so into the project and any preset saved from now on), never into a preset file, which
    the notice strip reminds the user of whenever the editor closes. Message thread only.
*/
class PresetDescription : public juce::Component
{
public:
    /** The description's label: its editor takes several lines, and Return starts a new one. */
    class DescriptionLabel : public juce::Label
    {
    protected:
        juce::TextEditor* createEditorComponent() override;
    };

    static constexpr float cornerSize = 14.0f;

    /** The notice after an edit of the description. */
    static juce::String getReminderText();

    PresetDescription (VantAudioProcessor& processorToUse, PluginPresetBox& presetBoxToUse);
    ~PresetDescription() override;

    /** Shows the state's description with the active preset's name and tags, or hides the card
        when there is none. Sets the labels without notification, so nothing is stored. */
    void update();

    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getTagsLabel() noexcept { return tagsLabel; }
    DescriptionLabel& getDescriptionLabel() noexcept { return descriptionLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void applySkinColours();
    void storeDescription();

    SkinColourReference backgroundColour{"FlatDesign__Default_Background", juce::Colours::white};
    SkinColourReference textColour{"FlatDesign__Text", juce::Colours::black};
    ScopedChangeListener listener{"PresetDescription"};
    VantAudioProcessor& processor;
    PluginPresetBox& presetBox;
    juce::Label nameLabel, tagsLabel;
    DescriptionLabel descriptionLabel;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDescription)
};

} // namespace VantLib
