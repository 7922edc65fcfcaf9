#pragma once

#include "installer/InstallerEnvironment.h"
#include "installer/MyLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The installer program: one window holding the installer view. The whole start-up runs while
    the view is built in initialise; when it asked to quit, JUCE never enters the message loop and
    the program ends with the return value the start-up set. */
class InstarroApplication : public juce::JUCEApplication
{
public:
    /** The presenter shows every box of the run; the environment is given to the view. */
    InstarroApplication (std::unique_ptr<MessagePresenter> presenter, InstallerEnvironment environment);
    ~InstarroApplication() override;

    /** The program's return value when there is no display to show its window on. */
    static constexpr int noDisplayExitCode = 1997;

    const juce::String getApplicationName() override { return "Instarro"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    /** Without a display, one line on standard error ("Instarro needs a graphical display: "
        and why), the return value noDisplayExitCode and a quit; nothing else happens. */
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name);
        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE (MainWindow)
    };

private:
    MyLookAndFeel lookAndFeel;
    std::unique_ptr<MessagePresenter> presenter;
    InstallerEnvironment environment;
    std::unique_ptr<MainWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE (InstarroApplication)
};
