/*
 * Builds the top bar and the overlays as children of the editor and registers the three large ones
 * with the switcher; layoutOverlays() then gives them their places. When the start-up delay ends,
 * at most one notice goes to the message box before the relay connects, so the processor's waiting
 * lines come in behind it. Destruction stops the delay and the relay first, then takes down the
 * children.
 */
#include "gui/frame/StandardBasicGuiElements.h"

#include "gui/frame/PresetTreeContainer.h"
#include "gui/frame/ProductAddresses.h"
#include "gui/frame/StandardTopComponent.h"
#include "platform/FolderLocations.h"

namespace VantLib
{

StandardBasicGuiElements::StandardBasicGuiElements (VantAudioProcessor* processorToUse,
                                                    juce::Component* ownerToUse, juce::Drawable& logoToUse,
                                                    float logoHeight, int elementFlags,
                                                    const juce::String& presetFileExtension, bool showStatus,
                                                    int reservedValue)
    : processor (processorToUse)
    , owner (ownerToUse)
    , logo (logoToUse)
    , reserved (reservedValue)
    , ownerReference (ownerToUse)
{
    jassert (processor != nullptr && owner != nullptr);

    // Both get the frame while it is still being built: the boxes made below are null at that
    // point, so these constructors may keep the reference but must not reach for them.
    presetContainer = std::make_unique<PresetTreeContainer> (*processor, *this);
    topBar = std::make_unique<StandardTopComponent> (*processor, *this, logo, logoHeight, elementFlags,
                                                     showStatus);
    messageBox = std::make_unique<MessageBox> (switcher);
    adHocMessageBox = std::make_unique<AdHocMessageBox>();
    aboutBox = std::make_unique<AboutBox> (switcher, logo, *processor);
    relay = std::make_unique<MessageRelay> (*messageBox, *adHocMessageBox);

    // JUCE puts a later child in front, so the overlays added after the bar cover it.
    owner->addChildComponent (*topBar);
    topBar->setVisible ((elementFlags & StandardTopComponent::startsHidden) == 0);

    for (auto* overlay : std::initializer_list<juce::Component*>{aboutBox.get(), presetContainer.get(),
                                                                 messageBox.get(), adHocMessageBox.get()})
        owner->addChildComponent (overlay);

    switcher.addItem (messageBox.get(), nullptr, {}, false);
    switcher.addItem (aboutBox.get(), owner, {}, false);
    switcher.addItem (presetContainer.get(), owner, {}, false);

    sharedLookAndFeel->addPresetFileExtension (presetFileExtension);

    startDelay (startUpDelayMs);
}

StandardBasicGuiElements::~StandardBasicGuiElements()
{
    // No start-up check may run on a frame being taken down, and the relay goes before the boxes
    // it was given references to.
    stopDelay();
    relay.reset();

    if (auto* editor = ownerReference.getComponent())
        for (auto* overlay :
             std::initializer_list<juce::Component*>{topBar.get(), aboutBox.get(), messageBox.get(),
                                                     adHocMessageBox.get(), presetContainer.get()})
            if (overlay->getParentComponent() == editor)
                editor->removeChildComponent (overlay);

    adHocMessageBox.reset();
    messageBox.reset();
    aboutBox.reset();
    // The top bar unregisters from the switcher in its destructor; the switcher is a member and
    // outlives this body.
    topBar.reset();
    presetContainer.reset();
}

void StandardBasicGuiElements::layoutOverlays()
{
    const int w = owner->getWidth();
    const int h = owner->getHeight();

    // A 600 by 400 owner gives the about box 500 by 300; below 100 pixels a side is held at 0
    // instead of turning negative.
    switcher.setItemArea (aboutBox.get(), {50, 50, juce::jmax (0, w - 100), juce::jmax (0, h - 100)});
    switcher.setItemArea (messageBox.get(), MessageBox::getAreaWithin (w, h));
    switcher.setItemArea (presetContainer.get(), {0, 0, w, h});
    topBar->setBounds (0, 0, w, topBarHeight);
    adHocMessageBox->setBounds (AdHocMessageBox::getAreaWithin (w, h));
}

void StandardBasicGuiElements::showMessage (const MessageBox::Message& message)
{
    messageBox->showMessage (message);
}

//==============================================================================
juce::String StandardBasicGuiElements::getWriteAccessNotice (const juce::File& folder)
{
    return "This plug-in needs write access\nto the folder\n" + folder.getFullPathName() +
           ".\n\nMore info at: " + ProductAddresses::faq;
}

juce::File StandardBasicGuiElements::getSettingsParentFolder()
{
    return Platform::FolderLocations::forCurrentUser().getFolder (
        Platform::FolderLocations::Kind::userAudioMusicApps);
}

void StandardBasicGuiElements::delayEnded()
{
    stopDelay();
    checkStartUp();
    relay->connect (processor->getErrors(), processor->getMessages());
}

void StandardBasicGuiElements::checkStartUp()
{
    const auto folder = getSettingsParentFolder();

    // A folder that does not exist yet raises no notice. After a write notice the early return
    // leaves the OpenGL flag set, so a later frame of this processor can still report it.
    if (folder != juce::File() && folder.isDirectory() && ! folder.hasWriteAccess())
    {
        MessageBox::Message message;
        message.text = getWriteAccessNotice (folder);
        showMessage (message);
        return;
    }

    if (processor->openGLFailureNoticePending)
        showOpenGLNotice();
}

void StandardBasicGuiElements::showOpenGLNotice()
{
    MessageBox::Message message;
    message.text = openGLNotice;
    message.buttonText1 = "Continue without";
    message.buttonText2 = "Reactivate";
    // The action may outlive the frame, so it captures copies and not the frame itself; the
    // processor is touched only while the editor exists.
    message.onButton2 = [editor = ownerReference, target = processor]
    {
        if (editor != nullptr)
            target->setOpenGLEnabled (true);
    };

    showMessage (message);
    // Cleared when the notice is queued, not when it is answered, so the next editor does not show
    // it again.
    processor->openGLFailureNoticePending = false;
}

} // namespace VantLib
