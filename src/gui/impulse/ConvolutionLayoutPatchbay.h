#pragma once

#include "gui/impulse/ArrangementReadRetry.h"
#include "gui/impulse/ConvolutionLayoutPatchbayGeneric.h"
#include "gui/widgets/NonModalInputBox.h"
#include "kernel/ConvolutionPluginV2_MainData.h"

#include <functional>

namespace VantLib
{

/** The routing patch bay of the convolution main data: shows and edits the stored routing
    ("InterconnectionLayout"), saves the impulse as a new ".tovi3" file in the user impulse folder
    (right click or control-click off the pins), and takes impulse files dropped from the impulse
    browser's file tree as the new impulse. Results and failures become the processor's message
    lines. It is rebuilt when the routing or the impulse changes, as soon as the arrangement's lock
    is free (ArrangementReadRetry). Message thread only.
*/
class ConvolutionLayoutPatchbay : public ConvolutionLayoutPatchbayGeneric, public juce::DragAndDropTarget
{
public:
    enum Command
    {
        cancelCommand = -1,
        exportCommand = 1
    };

    explicit ConvolutionLayoutPatchbay (ConvolutionPluginV2_MainData& mainData);
    ~ConvolutionLayoutPatchbay() override;

    /** What "Show referenced files" does; the item is offered only while this is set. */
    std::function<void()> showReferencedFiles;

    /** The name offered for an impulse made of these files ("New Impulse.tovi3" unless a
        single file or a left/right pair names a better one). */
    static juce::String suggestFileName (const juce::StringArray& paths);

    NonModalInputBox& getFilenameBox() noexcept { return filenameBox; }

    int getNumInputChannels() override;
    int getNumOutputChannels() override;
    ConvolutionRouting getRouting() override;
    AudioFileArrangement& getArrangement() override;
    void setRouting (const ConvolutionRouting& entries) override;

    void mouseDownNoHit (const juce::MouseEvent& e) override;

    /** exportCommand ("Done" of the file name box) writes the file; other commands do nothing. */
    void handleCommandMessage (int commandId) override;

    /** Only the files of a file tree (the impulse browser's). */
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    void askForFileName();
    void runShowReferencedFiles();
    void exportImpulseFile (const juce::String& typedName);

    ConvolutionPluginV2_MainData& mainData;
    ArrangementReadRetry layoutRead{mainData.getArrangement(), [this] { rebuild(); }};
    NonModalInputBox filenameBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionLayoutPatchbay)
};

} // namespace VantLib
