/*
 * Routes the browse button of a JUCE filename component to a folder browser drawn by JUCE, and
 * puts the chosen folder into the component. The handler is attached again whenever the
 * look-and-feel changes.
 */
#include "installer/InstallFolderChooser.h"

InstallFolderChooser::InstallFolderChooser()
    : juce::FilenameComponent ({}, {}, false, true, false, {}, {}, {})
{
    useOwnBrowser();
}

InstallFolderChooser::~InstallFolderChooser() = default;

void InstallFolderChooser::lookAndFeelChanged()
{
    juce::FilenameComponent::lookAndFeelChanged(); // makes a new browse button
    // Has to follow the base call, because the handler set earlier went away with the old button.
    useOwnBrowser();
}

void InstallFolderChooser::useOwnBrowser()
{
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->onClick = [this] { browse(); };
}

void InstallFolderChooser::browse()
{
    // The final false turns off the native dialog. The chooser is a member because launchAsync
    // returns at once and the object must outlive the open dialog.
    chooser = std::make_unique<juce::FileChooser> (TRANS ("Choose a new directory"), getLocationToBrowse(),
                                                   juce::String(), false);

    chooser->launchAsync (juce::FileBrowserComponent::openMode |
                              juce::FileBrowserComponent::canSelectDirectories,
                          [this] (const juce::FileChooser& finished)
                          {
                              // A cancelled dialog yields an empty File, which leaves the current
                              // folder unchanged.
                              if (finished.getResult() != juce::File())
                                  setCurrentFile (finished.getResult(), true);
                          });
}
