/*
 * Shows one file location as a row with a state label, two paths and a button. The constructor
 * resolves the file once and fills the labels, so the row is a snapshot: a file that appears later
 * does not change it. Colours come separately through applySkin(), which runs at construction and
 * again on each skin change, while resized() sets the caption areas that paint() fills.
 */
#include "gui/impulse/MultiPlatformFileLocationComponent.h"

namespace VantLib
{

MultiPlatformFileLocationComponent::MultiPlatformFileLocationComponent (
    const MultiPlatformFileLocation& locationToShow)
    : location (locationToShow)
{
    const auto fields = location.getFields();

    juce::String errorText;
    // An empty error text is what counts as found; otherwise the text itself becomes the label.
    location.resolveFile (errorText);
    missing = errorText.isNotEmpty();
    stateLabel.setText (missing ? errorText : juce::String (foundText), juce::dontSendNotification);
    stateLabel.setJustificationType (juce::Justification::centred);

    // Without a reference callback the id is empty and the label reads "[]:" followed by the path.
    const auto libraryId =
        fields.referenceCallback != nullptr ? fields.referenceCallback->getLibraryId() : juce::String();
    relativeLabel.setText ("[" + libraryId + "]:" + fields.relativePath, juce::dontSendNotification);
    relativeLabel.setJustificationType (juce::Justification::centredLeft);
    absoluteLabel.setText (fields.absolutePath, juce::dontSendNotification);
    absoluteLabel.setJustificationType (juce::Justification::centredLeft);

    selectButton.onClick = [this]
    {
        if (onSelect != nullptr)
            onSelect (location);
    };

    for (auto* child :
         std::initializer_list<juce::Component*>{&stateLabel, &relativeLabel, &absoluteLabel, &selectButton})
        addAndMakeVisible (child);

    // Comes last because it calls applySkin() at once, which reads missing and colours the labels.
    skinListener.addAndInvoke (skin->getChangeBroadcaster(), [this] { applySkin(); });
}

MultiPlatformFileLocationComponent::~MultiPlatformFileLocationComponent()
{
    // The callback captures this, so it goes before any member is destroyed.
    skinListener.removeAllBroadcasters();
}

void MultiPlatformFileLocationComponent::applySkin()
{
    stateLabel.setColour (juce::Label::backgroundColourId, missing ? missingColour : foundColour);
    stateLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    for (auto* label : {&relativeLabel, &absoluteLabel})
        label->setColour (juce::Label::textColourId, textColour.getColour());

    // The captions and their background are drawn in paint(), so they need a repaint to take the
    // new colours.
    repaint();
}

void MultiPlatformFileLocationComponent::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour.getColour());
    g.fillRect (relativeCaptionArea);
    g.fillRect (absoluteCaptionArea);
    g.setColour (textColour.getColour());
    g.drawText ("Relative Path", relativeCaptionArea, juce::Justification::centredLeft, true);
    g.drawText ("Absolute Path", absoluteCaptionArea, juce::Justification::centredLeft, true);
}

void MultiPlatformFileLocationComponent::resized()
{
    auto area = getLocalBounds();
    // At a width of 600 the state takes 150 and the button 100; the 350 left lose 20 on each side,
    // and the 310 that remain split into a caption of 77 and a path of 233. The jmin calls keep a
    // narrow row from handing out more than it has.
    stateLabel.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), 150)).reduced (10));
    selectButton.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 100)).reduced (10));

    area.reduce (20, 0);
    auto upper = area.removeFromTop (area.getHeight() / 2);
    auto lower = area;
    relativeCaptionArea = upper.removeFromLeft (upper.getWidth() / 4);
    absoluteCaptionArea = lower.removeFromLeft (lower.getWidth() / 4);
    relativeLabel.setBounds (upper);
    absoluteLabel.setBounds (lower);
}

} // namespace VantLib
