/*
 * Shows the user's and the factory impulse folder with their explanations, and lets only the user
 * folder be changed. The constructor fills the page and the size properties that the row layout
 * works with in resized. A newly chosen folder goes from filenameComponentChanged into the stored
 * properties and then on to the impulse browser.
 */
#include "editor/Tovi3AudioProcessorEditorPreferences.h"

namespace
{
constexpr const char* preferencesUserText =
    "This folder is where you can place your own impulse responses. Tovi3 saves the relative "
    "file-path when you choose an impulse from this folder. If you move to another computer, you "
    "can simply move the content of this folder to the corresponding folder of the new computer.";

constexpr const char* preferencesFactoryText =
    "The location is determined during installation and can only be changed by re-installation. "
    "To change the location, de-install Tovi3 first, using the setup program, and then reinstall "
    "it.";

juce::File preferencesFolderOf (const juce::String& path)
{
    // juce::File expects an absolute path. An empty or relative one, such as "impulses/halls",
    // gives an empty File instead.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

Tovi3AudioProcessorEditor::Preferences::Preferences (Tovi3AudioProcessorEditor& owner)
    : userFolderChooser ({}, {}, true, true, false, {}, {}, "<no path>")
    , factoryFolderChooser ({}, {}, true, true, false, {}, {}, "<no path>")
    , editor (owner)
{
    userFolderChooser.addListener (this);

    rowLayout.defaultBorder = {3, 20, 3, 20};
    rowLayout.shrinkToFit = true;
    rowLayout.defaultShrinkable = 1;

    const auto addHeading = [this] (const juce::String& text)
    {
        auto* label = addLabel (lines, *this, text, -1, -1);
        label->setFont (label->getFont().boldened());
    };

    // Children are added in reading order, with empty labels as spacers.
    addLabel (lines, *this, {}, -1, -1);
    addHeading ("Tovi User Impulses");
    addTextBlock (lines, *this, preferencesUserText)
        ->getProperties()
        .set (VantLib::QLayout::heightKey, textBlockHeight);
    addAndMakeVisible (userFolderChooser);
    addLabel (lines, *this, {}, -1, -1);
    addHeading ("Tovi Factory Impulses");
    addTextBlock (lines, *this, preferencesFactoryText);
    // For display only: it is disabled, and no listener is attached to it.
    factoryFolderChooser.setEnabled (false);
    addAndMakeVisible (factoryFolderChooser);

    addAndMakeVisible (closeButton);
    closeButton.onClick = [this] { close(); };
    auto& closeLayout = closeButton.getProperties();
    closeLayout.set (VantLib::QLayout::widthKey, closeButtonWidth);
    closeLayout.set (VantLib::QLayout::heightKey, closeButtonHeight);
    closeLayout.set (VantLib::QLayout::justificationKey,
                     juce::Justification::bottom | juce::Justification::horizontallyCentred);
    VantLib::QLayout::setBorder (closeButton, juce::BorderSize<int> (closeButtonBorder));

    // Shown as stored; construction writes nothing.
    auto& processor = editor.getReverbProcessor();
    // The listener is already registered, so a notification would send the stored path back
    // through filenameComponentChanged.
    userFolderChooser.setCurrentFile (processor.getProperties().getImpulseLibraryPath(), false,
                                      juce::dontSendNotification);
    factoryFolderChooser.setCurrentFile (preferencesFolderOf (processor.getContentLibraryFolder()), false,
                                         juce::dontSendNotification);
}

Tovi3AudioProcessorEditor::Preferences::~Preferences()
{
    userFolderChooser.removeListener (this);

    // Deletes the labels from the last to the first while the page still exists; a deleted
    // juce::Component takes itself out of its parent.
    while (! lines.isEmpty())
        lines.removeLast();
}

void Tovi3AudioProcessorEditor::Preferences::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
}

void Tovi3AudioProcessorEditor::Preferences::resized()
{
    // The 40 px are the left and right 20 px of defaultBorder, so a page 700 px wide has rows of
    // 660.
    rowLayout.defaultWidth = getWidth() - 40;
    rowLayout.defaultHeight = rowHeight;
    VantLib::layoutChildrenInRows (rowLayout, this);
}

void Tovi3AudioProcessorEditor::Preferences::filenameComponentChanged (juce::FilenameComponent* changed)
{
    if (changed != &userFolderChooser)
        return;

    // Stored as chosen: the browser copes with a folder that does not exist.
    editor.getReverbProcessor().getProperties().setImpulseLibraryPath (userFolderChooser.getCurrentFile());
    // Comes after the store, because a refresh that reads the library path would otherwise find
    // the old folder.
    editor.refreshImpulseBrowserRoots();
}

void Tovi3AudioProcessorEditor::Preferences::close()
{
    auto& switcher = editor.getFrame().switcher;

    // Showing the component that is already current dismisses it. A page in a window of its own is
    // closed as if by that window's close button, and with neither nothing happens.
    if (switcher.getCurrentComponent() == this)
        switcher.showComponent (this);
    else if (auto* window = switcher.getExternalWindow (this))
        window->closeButtonPressed();
}
