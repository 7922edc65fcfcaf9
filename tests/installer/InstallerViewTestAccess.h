#pragma once

// The parts of the installer view that a user reaches by clicking and the tests reach here.

#include "installer/MainContentComponent.h"
#include "installer/ProgressComponent.h"

struct InstallerViewTestAccess
{
    static juce::TextButton& cancelButton (MainContentComponent& view) { return view.cancelButton; }
    static juce::TextButton& installButton (MainContentComponent& view) { return view.installButton; }
    static juce::TextButton& uninstallButton (MainContentComponent& view) { return view.uninstallButton; }

    static MainContentComponent::ProgressComponent& progress (MainContentComponent& view)
    {
        return *view.progressComponent;
    }

    /** Adds a row after the view's own ones, as the start-up adds them. */
    static void addRow (MainContentComponent& view, MainContentComponent::PluginLocationInstaller* row)
    {
        view.installers.add (row);
        view.addAndMakeVisible (row);
    }
};
