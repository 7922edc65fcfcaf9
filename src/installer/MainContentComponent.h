#pragma once

#include "installer/InstallerEnvironment.h"
#include "installer/UserAccount.h"
#include "shared/InstarroProperties.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class MyLookAndFeel;

/** The installer's view, the content of its window. Its constructor is the whole start-up: it
    reads the command line, checks and opens the package beside the program, reads the product's
    metadata, creates one row per content kind and covers them with the licence agreement.

    Failures show a box, set the program's return value and ask the program to quit; the start-up
    goes on with what it has. Once a quit was asked for, later failures show nothing and keep the
    first return value, so the user answers one box only.
*/
class MainContentComponent : public juce::Component, public juce::Button::Listener
{
public:
    class LicenseScreen;
    class ProgressComponent;
    class PluginLocationInstaller;
    class PluginBundleInstaller;
    class PlugLocationInstallerMAC_AudioUnit;
    class PlugLocationInstallerMAC_VST;
    class PlugLocationInstallerMAC_VST3;
    class PlugLocationInstallerMAC_AAX;
    class LibraryInstaller;

    MainContentComponent (const juce::String& commandLine, MyLookAndFeel* lookAndFeel,
                          const InstallerEnvironment& environment);
    ~MainContentComponent() override;

    /** The text of the package entry with exactly this name; empty when there is none. */
    juce::String readZipEntryAsString (const juce::String& entryName) const;

    /** Writes the line into the log window and shows it as the progress view's status. */
    void addLogLine (const juce::String& line);

    /** Progress of a loop over the rows: row i of n, then the end. */
    void showProgressStep (int row, int numRows);
    void showProgressEnd();

    /** The command line split into tokens: blanks, tabs and line breaks separate them, double
        quotes keep blanks inside a token, and the quotes around a token are dropped. */
    static juce::StringArray splitCommandLine (const juce::String& commandLine);

    /** Whether a product name from the package may become part of file names: a plain file name
        without "/", "\\", "..", control characters or a leading "." or "~". */
    static bool isPlainFileName (const juce::String& name);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The set-up that follows the licence agreement: each row's folder and name, and the check
        that the package holds each row's content. */
    void handleCommandMessage (int commandId) override;

    void buttonClicked (juce::Button*) override;

    //==============================================================================
    const juce::String& getProductName() const noexcept { return productName; }
    const juce::String& getFullName() const noexcept { return fullName; }
    const juce::String& getProductNameAdd() const noexcept { return productNameAdd; }
    const juce::String& getVersion() const noexcept { return version; }
    const juce::String& getLicenseText() const noexcept { return licenseText; }
    const juce::String& getUserName() const noexcept { return userName; }
    const juce::String& getUserHome() const noexcept { return userHome; }
    const juce::String& getLogText() const noexcept { return logText; }
    juce::String getLogEditorText() const { return logEditor.getText(); }
    const juce::Drawable* getLogo() const noexcept { return logo.get(); }
    LicenseScreen* getLicenseScreen() const noexcept { return licenseScreen.get(); }
    const juce::OwnedArray<PluginLocationInstaller>& getInstallers() const noexcept { return installers; }

    /** The account whose files the installer may hand over: only in a run for all users, and only
        when the user database knows the user named on the command line. */
    const std::optional<UserAccount>& getOwnerAccount() const noexcept { return ownerAccount; }

    const VantLib::Platform::FolderLocations& getLocations() const noexcept { return locations; }
    bool isForAllUsers() const noexcept { return environment.isForAllUsers(); }

    /** Shows a box through the installer's presenter; nothing once a quit was asked for (the box
        would close at once), which answers as the box's last button. */
    int showBox (const MessagePresenter::Box& box);

    /** Asks the program to quit, leaving its return value as it is. */
    void quit();

    bool isQuitRequested() const noexcept { return quitRequested; }

private:
    void readCommandLine();
    void checkUserHome();
    void loadPackage();
    void readMetadata();
    void createRows();
    void createLogo();
    void fail (const juce::String& message, int exitCode, const juce::String& title = "Something went wrong");
    bool packageHoldsFolder (const juce::String& folder) const;
    void showLogWindow();
    void readStoredLocation (PluginLocationInstaller& row);

    /** The settings file of this run's kind: the all-users one or the running user's. */
    VantLib::SafePropertiesFile* getRunSettings();

    const InstallerEnvironment environment;
    bool quitRequested = false;

    juce::String productName, fullName;
    std::unique_ptr<ProgressComponent> progressComponent;
    juce::String logText;
    juce::MemoryBlock packageData;
    std::unique_ptr<juce::ZipFile> package;
    juce::String commandLine, userHome, userName;
    juce::TextButton cancelButton{"Cancel"}, installButton{"Install Now!"}, uninstallButton{"Uninstall"};
    juce::DocumentWindow logWindow{"Setup Log", juce::Colour (0xff000000), juce::DocumentWindow::allButtons,
                                   true};
    juce::TextEditor logEditor;
    juce::String productNameAdd, version, licenseText;
    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<LicenseScreen> licenseScreen;
    juce::OwnedArray<PluginLocationInstaller> installers;
    InstarroProperties properties;
    MyLookAndFeel* lookAndFeel;
    juce::ComponentAnimator animator;

    VantLib::Platform::FolderLocations locations;
    std::optional<UserAccount> ownerAccount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
