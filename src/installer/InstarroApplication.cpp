#include "installer/InstarroApplication.h"

#include "installer/MainContentComponent.h"

InstarroApplication::InstarroApplication (std::unique_ptr<MessagePresenter> boxes,
                                          InstallerEnvironment runEnvironment)
    : presenter (std::move (boxes))
    , environment (std::move (runEnvironment))
{
    environment.presenter = presenter.get();
}

InstarroApplication::~InstarroApplication() = default;

void InstarroApplication::initialise (const juce::String& commandLine)
{
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);

    mainWindow = std::make_unique<MainWindow> (getApplicationName());
    mainWindow->setContentOwned (new MainContentComponent (commandLine, &lookAndFeel, environment), true);
    mainWindow->centreWithSize (mainWindow->getWidth(), mainWindow->getHeight());
    mainWindow->setVisible (true);
    mainWindow->toFront (true);
    mainWindow->setAlwaysOnTop (true);
}

void InstarroApplication::shutdown()
{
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
