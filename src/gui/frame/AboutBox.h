#pragma once

#include "framework/VantAudioProcessor.h"
#include "gui/widgets/ComponentSwitcher.h"
#include "platform/DesktopLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The panel that tells which plug-in, version and build runs, over a blue-violet gradient, with
    three actions: the acknowledgements (only when the product has any), the update check and the
    maker's web site. The frame's switcher slides it in; a click on its background slides it away.
    Message thread only.
*/
class AboutBox : public juce::Component, private juce::Button::Listener
{
public:
    /** Draws its own caption, "Acknowledgments", in white with a white frame. */
    class AcknowledgementsButton : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;
    };

    static constexpr juce::uint32 topColour = 0xe660bcff;
    static constexpr juce::uint32 bottomColour = 0xe66048ff;

    /** The line under the version. */
    static juce::String getNoticeLine();

    /** The logo is the frame's and must outlive the box; the switcher must hold the box. */
    AboutBox (ComponentSwitcher& switcherToUse, juce::Drawable& logoToUse,
              VantAudioProcessor& processorToUse);
    ~AboutBox() override;

    /** The version text, the notice line and the product's additional text, as painted. */
    juce::String getAboutText();

    /** What opens the web site; tests give one that records. */
    void setDesktopLauncher (Platform::DesktopLauncher launcherToUse)
    {
        desktopLauncher = std::move (launcherToUse);
    }

    AcknowledgementsButton& getAcknowledgementsButton() noexcept { return acknowledgementsButton; }
    juce::TextButton& getCheckForUpdatesButton() noexcept { return checkForUpdatesButton; }
    juce::TextButton& getWebSiteButton() noexcept { return webSiteButton; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    void queueAcknowledgements();

    ComponentSwitcher& switcher;
    juce::Drawable& logo;
    VantAudioProcessor& processor;

    AcknowledgementsButton acknowledgementsButton;
    juce::TextButton checkForUpdatesButton{"Check For Updates"};
    juce::TextButton webSiteButton;
    Platform::DesktopLauncher desktopLauncher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};

} // namespace VantLib
