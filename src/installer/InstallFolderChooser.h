#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A row's folder chooser: a juce::FilenameComponent for folders whose name cannot be typed, and
    whose browse button opens JUCE's own folder browser inside the program. (JUCE's default is the
    desktop's native dialog, which starts an outside program such as zenity or kdialog, with the
    installer's privileges.)
*/
class InstallFolderChooser : public juce::FilenameComponent
{
public:
    InstallFolderChooser();
    ~InstallFolderChooser() override;

    void lookAndFeelChanged() override;

private:
    void useOwnBrowser();
    void browse();

    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (InstallFolderChooser)
};
