#pragma once

#include "installer/MainContentComponent.h"

/** The licence agreement over the rows: the text with "Cancel" and "I Agree". "I Agree" fades the
    screen out and starts the view's set-up; "Cancel" quits. */
class MainContentComponent::LicenseScreen : public juce::Component, public juce::Button::Listener
{
public:
    LicenseScreen (const juce::String& licenseText, MainContentComponent& owner);
    ~LicenseScreen() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TextEditor licenseEditor;
    juce::TextButton cancelButton{"Cancel"}, agreeButton{"I Agree"};

private:
    MainContentComponent& owner;

    JUCE_DECLARE_NON_COPYABLE (LicenseScreen)
};
