#pragma once

#include "gui/frame/FolderContentsList.h"
#include "gui/frame/FolderTree.h"
#include "platform/SystemVolumeFolders.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace VantLib
{

/** A folder tree with a path box above it: the box offers named roots, the user's home,
    documents and desktop folders and the mounted volumes, and a refresh button beside it rescans
    the folder shown. The folder listings are read on the thread "threadFileBrowser", each
    folder in one pass sorted batch by batch (FolderContentsList), so a large or slow folder never
    blocks the message thread; the tree fills in as the batches arrive.

    For the same reason an openness state (the open folders, the selection and the scroll
    position) is applied ten times, 100 ms apart, so that folders listed late still open. The
    tree is reachable for its owner, who registers listeners and a look on it. Message thread
    only.
*/
class FileTreeBrowser : public juce::Component,
                        public juce::ComboBox::Listener,
                        public juce::Button::Listener,
                        public juce::Timer
{
public:
    /** (display name, full path); an empty path stands for a folder that is not set. */
    using NamedRoots = std::vector<std::pair<juce::String, juce::String>>;

    /** Selects a file deep in a tree once the folders on its way have been listed: every 100 ms
        it selects the file again and opens and reveals the item, for retries + 1 ticks, then
        deletes itself, as it also does once the tree is gone. Create it with new and start it;
        it owns itself. */
    class SelectDeeplyNestedFileTimer : public juce::Timer
    {
    public:
        SelectDeeplyNestedFileTimer (const juce::File& fileToSelect, FolderTree& treeToUse, int retries);
        ~SelectDeeplyNestedFileTimer() override;

        void timerCallback() override;

        /** The timers alive now, oldest first. */
        static const juce::Array<SelectDeeplyNestedFileTimer*>& getLiveTimers();

        /** Deletes the timers that select in a tree that is going (and those whose tree is gone):
            the message loop may not run again to let them delete themselves. */
        static void deleteTimersOf (const FolderTree& treeGoing);

        static constexpr int intervalMs = 100;

    private:
        int retriesLeft;
        const juce::File target;
        const juce::Component::SafePointer<FolderTree> tree;

        JUCE_DECLARE_NON_COPYABLE (SelectDeeplyNestedFileTimer)
    };

    static constexpr int restoreTicks = 10;
    static constexpr int restoreIntervalMs = 100;
    static constexpr int refreshButtonWidth = 20;
    static constexpr int refreshButtonSpace = 25;
    static constexpr int refreshPictureSize = 120;

    /** Lists the folders and the files that match wildcard (patterns separated by ";"), starting
        at "/". The volumes are read once, here. */
    FileTreeBrowser (const juce::String& wildcard, NamedRoots namedRoots,
                     const Platform::VolumeFolderList& volumes = Platform::SystemVolumeFolders());
    ~FileTreeBrowser() override;

    /** Shows a folder (which need not exist). A folder that is none of the places joins the path
        box; the box shows the place's name when the path is exactly a place's path. */
    void setRoot (const juce::File& folder);
    const juce::File& getRoot() const noexcept { return currentRoot; }

    /** Rescans the folder shown and opens the same folders again; ignored while a restore runs. */
    void refresh();

    /** The tree's openness XML as a tree, with the folder shown as "CurrentRoot"; during a restore
        the state being restored as it is; invalid when the tree has nothing to report. */
    juce::ValueTree getOpennessState();

    /** Applies an openness state (as TreeView::getOpennessState gives it) over the next ten
        ticks, the stored selection included. */
    void restoreOpennessState (std::unique_ptr<juce::XmlElement> state);

    bool isRestoring() const noexcept { return restoreTicksLeft > 0; }

    FolderTree& getFileTree() noexcept { return *fileTree; }
    FolderContentsList& getDirectoryList() noexcept { return *directoryList; }
    juce::ComboBox& getPathBox() noexcept { return *pathBox; }
    juce::ImageButton& getRefreshButton() noexcept { return *refreshButton; }

    //==============================================================================
    void resized() override;

    /** A chosen place opens; any other text opens its nearest existing folder. */
    void comboBoxChanged (juce::ComboBox* box) override;

    /** The refresh button. */
    void buttonClicked (juce::Button* button) override;

    /** One restore tick. */
    void timerCallback() override;

    /** Height of the path box row, and the gap between it and the tree; the owner may set them. */
    int pathBoxHeight = 20;
    int pathBoxGap = 0;

private:
    void addPlaces (const Platform::VolumeFolderList& volumes);
    void applySkin();

    SkinColourReference treeLinesColour;
    SkinColourReference treeTextColour;
    SkinColourReference comboBoxBackgroundColour;
    SkinColourReference comboBoxButtonColour;
    SkinColourReference comboBoxTextColour;
    SkinColourReference comboBoxOutlineColour;

    juce::WildcardFileFilter fileFilter;
    std::unique_ptr<juce::TimeSliceThread> scanThread;
    std::unique_ptr<FolderContentsList> directoryList;
    std::unique_ptr<FolderTree> fileTree;
    std::unique_ptr<juce::ComboBox> pathBox;
    juce::Image refreshIcon;
    std::unique_ptr<juce::ImageButton> refreshButton;

    juce::File currentRoot;
    std::unique_ptr<juce::XmlElement> pendingOpennessState;
    int restoreTicksLeft = 0;
    juce::StringArray rootNames;
    juce::StringArray rootPaths;
    const NamedRoots roots;

    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> store;
    ScopedChangeListener listener{"FileTreeBrowser"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTreeBrowser)
};

} // namespace VantLib
