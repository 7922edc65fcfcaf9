/*
 * Keeps one row's sub-items in step with the list of its folder. Opening a folder row creates its
 * list, whose change messages lead to takeEntries(), which matches the published entries with the
 * rows already there. selectFile() goes down the same rows, opening folders on the way and trying
 * again by timer while a listing runs. Clicks, selection and drawing are handed to the owning
 * tree. A sub-item points to its parent's list, so sub-items are deleted before that list.
 */
#include "gui/frame/FolderTreeItem.h"

#include "gui/frame/FolderTree.h"

#include <map>

namespace VantLib
{

FolderTreeItem::FolderTreeItem (FolderTree& tree, FolderContentsList* parentListToUse,
                                const juce::File& fileToShow, const FolderContentsList::Entry& entry)
    : file (fileToShow)
    , owner (tree)
    , parentList (parentListToUse)
    , isFolder (parentListToUse == nullptr || entry.isDirectory)
{
    if (parentList != nullptr)
    {
        sizeText = juce::File::descriptionOfSizeInBytes (entry.fileSize);
        timeText = entry.modificationTime.formatted ("%d %b '%y %H:%M");
    }
}

FolderTreeItem::~FolderTreeItem()
{
    // The timer holds a reference to this row and must stop first. The listener is removed in the
    // body because ownList is destroyed only after it, and the root's list lives on without this
    // row.
    pendingSelection.reset();
    clearSubItems();
    stopShowing();
}

void FolderTreeItem::showContentsOf (FolderContentsList& list)
{
    // Leaves the list shown so far, so that a row never listens to two lists.
    stopShowing();
    contents = &list;
    contents->addChangeListener (this);
}

void FolderTreeItem::stopShowing()
{
    if (contents != nullptr)
        contents->removeChangeListener (this);

    contents = nullptr;
}

int FolderTreeItem::getItemHeight() const
{
    return owner.getItemHeight();
}

juce::var FolderTreeItem::getDragSourceDescription()
{
    return owner.getDragAndDropDescription();
}

void FolderTreeItem::itemOpennessChanged (bool isNowOpen)
{
    if (! isNowOpen)
        return;

    // The entry may be out of date: what was a folder when listed can be a file or gone by now, so
    // the disk is asked again.
    isFolder = file.isDirectory();

    if (! isFolder)
    {
        clearSubItems();
        return;
    }

    // The root has no parent list and keeps the one given to showContentsOf(). A row opened a
    // second time finds contents set and uses its earlier list again without a new scan.
    if (contents == nullptr && parentList != nullptr)
    {
        ownList =
            std::make_unique<FolderContentsList> (parentList->getFilter(), parentList->getTimeSliceThread());
        ownList->setDirectory (file, parentList->isFindingDirectories(), parentList->isFindingFiles());
        showContentsOf (*ownList);
    }

    // Shows what is published by now, which may be nothing for a new list; later batches come
    // through changeListenerCallback().
    takeEntries();
}

void FolderTreeItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    takeEntries();
}

void FolderTreeItem::takeEntries()
{
    // A closed row drops its sub-items at the next change message and builds them again from the
    // list when opened.
    if (! isOpen() || contents == nullptr)
    {
        clearSubItems();
        return;
    }

    // A new listing of the folder: the rows and what they opened are made again.
    if (shownGeneration != contents->getGeneration())
    {
        clearSubItems();
        shownGeneration = contents->getGeneration();
    }

    // The shared pointer keeps this batch alive and unchanged even if the listing thread publishes
    // a longer one during the loops below.
    const auto entries = contents->getEntries();
    const auto& folder = contents->getDirectory();

    // Nothing new: the rows stay as they are.
    if (getNumSubItems() == (int) entries->size())
    {
        auto same = true;

        for (int i = 0; same && i < getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<FolderTreeItem*> (getSubItem (i)))
                same = item->file == folder.getChildFile ((*entries)[(size_t) i].filename);

        if (same)
            return;
    }

    // The rows there are, taken out (from the end: no shifting) and found again by name.
    std::map<juce::String, std::unique_ptr<FolderTreeItem>> shown;

    for (int i = getNumSubItems(); --i >= 0;)
    {
        auto* item = dynamic_cast<FolderTreeItem*> (getSubItem (i));
        // A row of the expected type is taken out without being deleted, since the map owns it
        // from here on.
        removeSubItem (i, item == nullptr);

        if (item != nullptr)
            shown[item->file.getFileName()].reset (item);
    }

    // Adding in entry order keeps the list's sorting: with rows a and c shown and entries a, b, c,
    // the rows a and c go back in and only b is made. Rows left in the map have no entry any more
    // and are deleted with it.
    for (const auto& entry : *entries)
    {
        const auto found = shown.find (entry.filename);

        // A name that changed from file to folder, or back, gets a new row, because its texts and
        // kind were set for the old entry.
        if (found != shown.end() && found->second->isFolder == entry.isDirectory &&
            found->second->parentList == contents)
        {
            addSubItem (found->second.release());
            shown.erase (found);
            continue;
        }

        addSubItem (new FolderTreeItem (owner, contents, folder.getChildFile (entry.filename), entry));
    }
}

void FolderTreeItem::selectFile (const juce::File& target)
{
    if (file == target)
    {
        setSelected (true, true);
        return;
    }

    // Rows may still be missing while the list loads, so the target is tried again later. A new
    // target replaces the one waited for.
    if (contents != nullptr && contents->isStillLoading())
    {
        pendingSelection.emplace (*this, target);
        return;
    }

    pendingSelection.reset();

    if (! target.isAChildOf (file))
        return;

    setOpen (true);

    // Rows that do not lead to the target open nothing, as they fail the isAChildOf() test above.
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<FolderTreeItem*> (getSubItem (i)))
            item->selectFile (target);
}

void FolderTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    owner.getLookAndFeel().drawFileBrowserRow (g, width, height, file, file.getFileName(), &icon, sizeText,
                                               timeText, isFolder, isSelected(), getIndexInParent(), owner);
}

void FolderTreeItem::itemClicked (const juce::MouseEvent& event)
{
    owner.sendMouseClickMessage (file, event);
}

void FolderTreeItem::itemDoubleClicked (const juce::MouseEvent& event)
{
    // The base class opens or closes a folder row first, so the listeners meet the tree in its new
    // state.
    juce::TreeViewItem::itemDoubleClicked (event);
    owner.sendDoubleClickMessage (file);
}

void FolderTreeItem::itemSelectionChanged (bool)
{
    owner.sendSelectionChangeMessage();
}

//==============================================================================
FolderTreeItem::PendingSelection::PendingSelection (FolderTreeItem& itemToSelectFrom,
                                                    const juce::File& fileToSelect)
    : item (itemToSelectFrom)
    , target (fileToSelect)
{
    startTimer (10);
}

FolderTreeItem::PendingSelection::~PendingSelection()
{
    stopTimer();
}

void FolderTreeItem::PendingSelection::timerCallback()
{
    // The call may end this object: the file is copied first.
    item.selectFile (juce::File (target));
}

} // namespace VantLib
