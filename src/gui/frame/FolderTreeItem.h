#pragma once

#include "gui/frame/FolderContentsList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace VantLib
{

class FolderTree;

/** One row of a FolderTree: a file or a folder. An opened folder lists itself in a
    FolderContentsList of its own and shows each finished batch; rows it already shows are kept
    (with their openness and selection) and only new ones are made, until the list starts a new
    listing (a refresh), after which all are made again, as JUCE's tree does. Drawn by the tree's look
    (drawFileBrowserRow); clicks, double clicks and selection go to the tree's listeners.
    Message thread only.
*/
class FolderTreeItem : public juce::TreeViewItem, private juce::ChangeListener
{
public:
    /** A row of the entry of parentList (null for the root, which is a folder). */
    FolderTreeItem (FolderTree& tree, FolderContentsList* parentList, const juce::File& file,
                    const FolderContentsList::Entry& entry);
    ~FolderTreeItem() override;

    /** The list whose entries become the sub-items (the root's is the tree's; not owned). */
    void showContentsOf (FolderContentsList& list);

    /** Selects the file when it is this row, else opens the way to it, waiting for listings
        still under way. */
    void selectFile (const juce::File& target);

    const juce::File file;

    bool mightContainSubItems() override { return isFolder; }
    juce::String getUniqueName() const override { return file.getFullPathName(); }
    int getItemHeight() const override;
    juce::var getDragSourceDescription() override;
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    juce::String getAccessibilityName() override { return file.getFileName(); }
    void itemClicked (const juce::MouseEvent& event) override;
    void itemDoubleClicked (const juce::MouseEvent& event) override;
    void itemSelectionChanged (bool isNowSelected) override;

private:
    /** Retries a selection every 10 ms while the folder is still being listed. */
    class PendingSelection : private juce::Timer
    {
    public:
        PendingSelection (FolderTreeItem& itemToSelectFrom, const juce::File& fileToSelect);
        ~PendingSelection() override;

    private:
        void timerCallback() override;

        FolderTreeItem& item;
        const juce::File target;
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void takeEntries();
    void stopShowing();

    FolderTree& owner;
    FolderContentsList* const parentList;
    std::unique_ptr<FolderContentsList> ownList;
    FolderContentsList* contents = nullptr;
    int shownGeneration = -1;
    std::optional<PendingSelection> pendingSelection;

    bool isFolder;
    juce::String sizeText, timeText;
    juce::Image icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderTreeItem)
};

} // namespace VantLib
