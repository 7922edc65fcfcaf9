/*
 * Carries the program from start to end: it checks for a display, installs the look and feel,
 * builds the window around the installer view and takes them down again in reverse. Without a
 * display it reports why, sets the return value and quits before any window exists. The
 * environment is completed in the constructor, because the view receives it and may show boxes
 * while it is being built.
 */
#include "installer/InstarroApplication.h"

#include "installer/MainContentComponent.h"

#include <iostream>

namespace
{
// Why no window can be shown; empty when there is a display. JUCE would try ":0.0" without
// DISPLAY, and fail later, without a word, on the first window.
juce::String findMissingDisplay()
{
    const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (name.isEmpty())
        return "DISPLAY is not set (run it in a desktop session)";

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return "cannot open display " + name;

    return {};
}
} // namespace

InstarroApplication::InstarroApplication (std::unique_ptr<MessagePresenter> boxes,
                                          InstallerEnvironment runEnvironment)
    : presenter (std::move (boxes))
    , environment (std::move (runEnvironment))
{
    // The environment only borrows the presenter; the member keeps it alive. The pointer is taken
    // from the member because the constructor's parameter is empty after the move.
    environment.presenter = presenter.get();
}

InstarroApplication::~InstarroApplication() = default;

void InstarroApplication::initialise (const juce::String& commandLine)
{
    if (const auto problem = findMissingDisplay(); problem.isNotEmpty())
    {
        std::cerr << "Instarro needs a graphical display: " << problem << std::endl;
        environment.setReturnValue (noDisplayExitCode);
        environment.quit();
        return;
    }

    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);

    mainWindow = std::make_unique<MainWindow> (getApplicationName());
    // Passing true makes the window take the size of its content, so centring has to come
    // afterwards. The window also owns the view and deletes it.
    mainWindow->setContentOwned (new MainContentComponent (commandLine, &lookAndFeel, environment), true);
    mainWindow->centreWithSize (mainWindow->getWidth(), mainWindow->getHeight());
    mainWindow->setVisible (true);
    mainWindow->toFront (true);
    mainWindow->setAlwaysOnTop (true);
}

void InstarroApplication::shutdown()
{
    // The window goes first: its view holds a pointer to lookAndFeel. The default is then reset so
    // that the desktop does not keep pointing at a member about to be destroyed.
    mainWindow = nullptr;
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}

void InstarroApplication::systemRequestedQuit()
{
    quit();
}

InstarroApplication::MainWindow::MainWindow (const juce::String& name)
    : juce::DocumentWindow (name, juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
}

void InstarroApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
