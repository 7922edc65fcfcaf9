// The top bar's aux send: switching this instance's send off and on, and naming it.

#include "gui/frame/StandardTopComponent.h"

namespace VantLib
{
namespace
{
const juce::String defaultAuxSendName ("Aux Send");
const juce::String unnamedAuxSend ("no name");

// A null send gives an empty string, so either of the processor's sends can be passed in
// unchecked.
juce::String nameOf (const AuxSend<float>::Ptr& send)
{
    return send != nullptr ? send->getDisplayName() : juce::String();
}
} // namespace

juce::String StandardTopComponent::getAuxSendName()
{
    if (const auto active = processor.getActiveAuxSend())
        return nameOf (active);

    return nameOf (processor.getInactiveAuxSend());
}

void StandardTopComponent::auxSendButtonClicked()
{
    // With a send active the click means switching off, so no name is asked for.
    if (auto active = processor.getActiveAuxSend())
    {
        // Kept as the inactive send, with its identifier and name, for switching it on again.
        processor.setAuxSend (active, false);
        auxManager->sendChangeMessage();
        repaint();
        return;
    }

    // The proposal falls from the kept send's name to the track name and then to the fixed
    // default: without a kept send, a track called "Bass" proposes "Bass".
    auto proposal = getAuxSendName();

    if (proposal.isEmpty())
        proposal = processor.getTrackName();

    if (proposal.isEmpty())
        proposal = defaultAuxSendName;

    auxNameInputBox.show ("Enter Aux-Send (Track) Name", proposal, &auxSendButton, this, auxNameDoneCommand,
                          auxNameCancelCommand);
}

void StandardTopComponent::handleCommandMessage (int commandId)
{
    // A cancelled box leaves the sends as they were.
    if (commandId != auxNameDoneCommand)
        return;

    const auto text = auxNameInputBox.getEditor().getText();
    const auto active = processor.getActiveAuxSend();

    // A kept send is switched on again under its old identifier. A new identifier is allocated
    // only when the processor has neither a kept nor an active send.
    if (auto inactive = processor.getInactiveAuxSend())
        reactivateAuxSend (*inactive, text);
    else if (active == nullptr)
        activateNewAuxSend (text, auxManager->allocateSendId());

    repaint();
}

void StandardTopComponent::reactivateAuxSend (AuxSend<float>& send, const juce::String& name)
{
    send.setDisplayName (name);

    {
        // Receivers connected to the send take its new name.
        const juce::ScopedLock sl (auxManager->lock);
        auxManager->rebuildConnections();
    }

    auxManager->sendChangeMessage();
    // Listeners are told twice, once for the new name and once for the send being active.
    processor.setAuxSend (&send, true);
    auxManager->sendChangeMessage();
}

bool StandardTopComponent::activateNewAuxSend (const juce::String& name, juce::int64 id)
{
    const auto shape = processor.getAuxSendShape();
    AuxSend<float>::Ptr send = new AuxSend<float> (id, makeUniqueAuxSendName (name), shape.numChannels,
                                                   shape.capacity, shape.channelNames);
    // A null result means the identifier was refused; the processor then keeps the send it had.
    const bool registered = auxManager->addSend (send) != nullptr;

    if (registered)
        processor.setAuxSend (send, true);

    auxManager->sendChangeMessage();
    return registered;
}

juce::String StandardTopComponent::makeUniqueAuxSendName (const juce::String& base)
{
    const auto wanted = base.isEmpty() ? unnamedAuxSend : base;
    auto candidate = wanted;

    const juce::ScopedLock sl (auxManager->lock);
    // Sends that nobody refers to are dropped first, so their names are free again.
    auxManager->purgeUnreferenced();

    const auto isTaken = [this] (const juce::String& name)
    {
        for (auto* send : auxManager->sends)
            if (send->getDisplayName().equalsIgnoreCase (name))
                return true;

        return false;
    };

    // The number is appended to the wanted name, not to the last candidate: with "Bass" and "bass
    // (1)" registered, "Bass" becomes "Bass (2)".
    for (int number = 1; isTaken (candidate); ++number)
        candidate = wanted + " (" + juce::String (number) + ")";

    return candidate;
}

} // namespace VantLib
