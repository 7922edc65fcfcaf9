/*
 * Connects the generic patch bay to the convolution main data, which supplies the routing, the
 * channel counts and the impulse files. Routing and arrangement changes both go through
 * layoutRead, which runs rebuild when the arrangement can be read. Exporting takes several
 * asynchronous steps: the menu action opens the file name box, the box answers with a command, and
 * the command handler starts the export. A drop replaces the arrangement's files directly.
 */
#include "gui/impulse/ConvolutionLayoutPatchbay.h"

#include "kernel/ChannelMixLayout.h"

namespace VantLib
{
namespace
{
// Ids start at 1 because a JUCE menu reports 0 when it is dismissed without a choice.
enum PatchbayMenuItem
{
    saveAsNewImpulseItem = 1,
    showReferencedFilesItem = 2
};
} // namespace

// The initialiser of layoutRead reads mainData, so mainData has to stay declared before it.
ConvolutionLayoutPatchbay::ConvolutionLayoutPatchbay (ConvolutionPluginV2_MainData& mainDataToEdit)
    : mainData (mainDataToEdit)
{
    changeListener.listenTo (mainData.getParameters().routingBroadcaster, [this] { layoutRead.run(); });
    changeListener.listenTo (mainData.getArrangement(), [this] { layoutRead.run(); });
    // The first build happens here because the base constructor cannot do it: the getters that
    // rebuild calls are still pure virtual there.
    layoutRead.run();
}

ConvolutionLayoutPatchbay::~ConvolutionLayoutPatchbay()
{
    // changeListener belongs to the base class and outlives layoutRead, which its callbacks use.
    // They have to go before this class's members do.
    changeListener.removeAllBroadcasters();
}

//==============================================================================
int ConvolutionLayoutPatchbay::getNumInputChannels()
{
    return mainData.getProcessor().getTotalNumInputChannels();
}

int ConvolutionLayoutPatchbay::getNumOutputChannels()
{
    return mainData.getProcessor().getTotalNumOutputChannels();
}

ConvolutionRouting ConvolutionLayoutPatchbay::getRouting()
{
    return mainData.getParameters().getRouting();
}

AudioFileArrangement& ConvolutionLayoutPatchbay::getArrangement()
{
    return mainData.getArrangement();
}

void ConvolutionLayoutPatchbay::setRouting (const ConvolutionRouting& entries)
{
    mainData.getParameters().setInterconnectionLayout (writeChannelMixLayout (entries));
}

//==============================================================================
void ConvolutionLayoutPatchbay::mouseDownNoHit (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown() && ! e.mods.isCtrlDown())
        return;

    // The actions run after the menu has gone, perhaps after this patch bay.
    const juce::Component::SafePointer<ConvolutionLayoutPatchbay> patchBay (this);
    const auto addItem = [&patchBay] (juce::PopupMenu& menu, int id, const juce::String& text,
                                      void (ConvolutionLayoutPatchbay::*action)())
    {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        // Captures copies, since the outer lambda's reference to patchBay ends with mouseDownNoHit
        // while the action runs later.
        item.action = [patchBay, action]
        {
            if (patchBay != nullptr)
                (patchBay.getComponent()->*action)();
        };
        menu.addItem (std::move (item));
    };

    juce::PopupMenu menu;
    addItem (menu, saveAsNewImpulseItem, "Save as new impulse file",
             &ConvolutionLayoutPatchbay::askForFileName);

    if (showReferencedFiles != nullptr)
        addItem (menu, showReferencedFilesItem, "Show referenced files",
                 &ConvolutionLayoutPatchbay::runShowReferencedFiles);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition());
}

void ConvolutionLayoutPatchbay::runShowReferencedFiles()
{
    // Checked again because the callback may have been cleared while the menu was open.
    if (showReferencedFiles != nullptr)
        showReferencedFiles();
}

void ConvolutionLayoutPatchbay::askForFileName()
{
    // The suggestion depends on the files in use: "Hall L.wav" and "Hall R.wav" give "Hall true
    // stereo.tovi3".
    filenameBox.show ("Enter Filename:", suggestFileName (getArrangement().getDistinctFilePaths()), this,
                      this, exportCommand, cancelCommand);
}

void ConvolutionLayoutPatchbay::handleCommandMessage (int commandId)
{
    // The text is read only now, so it includes what the user typed over the suggestion.
    if (commandId == exportCommand)
        exportImpulseFile (filenameBox.getEditor().getText());
}

//==============================================================================
bool ConvolutionLayoutPatchbay::isInterestedInDragSource (const SourceDetails& details)
{
    return dynamic_cast<juce::FileTreeComponent*> (details.sourceComponent.get()) != nullptr;
}

void ConvolutionLayoutPatchbay::itemDropped (const SourceDetails& details)
{
    auto* tree = dynamic_cast<juce::FileTreeComponent*> (details.sourceComponent.get());

    // The source component is held by a weak reference, so the tree may have gone since the drag
    // began.
    if (tree == nullptr)
        return;

    juce::StringArray paths;

    for (int i = 0; i < tree->getNumSelectedFiles(); ++i)
        paths.add (tree->getSelectedFile (i).getFullPathName());

    // Replacing the impulse by nothing would lose it.
    if (paths.isEmpty())
        return;

    // The dropped files become the impulse; the view follows the arrangement's change message.
    juce::String errorText;
    getArrangement().setFiles (paths, true, &errorText);

    // An empty text means success, which is why errorText starts out empty.
    if (errorText.isNotEmpty())
        mainData.getProcessor().addErrorMessage (errorText);
}

} // namespace VantLib
