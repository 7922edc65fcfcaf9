/*
 * Puts a root FolderTreeItem over the given FolderContentsList in place of the root JUCE's tree
 * makes, and turns selection calls and row clicks into work on those items. Rows call back into
 * the two send methods, which reach the listeners. The list is held by reference and must outlive
 * the tree.
 */
#include "gui/frame/FolderTree.h"

#include "gui/frame/FolderTreeItem.h"

namespace VantLib
{

FolderTree::FolderTree (FolderContentsList& listToShow)
    : detail::UnusedJuceContentsList (listToShow.getTimeSliceThread())
    , juce::FileTreeComponent (unusedList)
    , contents (listToShow)
{
    // JUCE's tree made a root item over the unused list; ours takes its place.
    deleteRootItem();
    auto* root = new FolderTreeItem (*this, nullptr, contents.getDirectory(), {});
    root->showContentsOf (contents);
    setRootItem (root);
}

FolderTree::~FolderTree()
{
    // The items refer to this tree and its list, so they go before the tree's own members do.
    deleteRootItem();
}

juce::File FolderTree::getSelectedFile (int index) const
{
    if (auto* item = dynamic_cast<const FolderTreeItem*> (getSelectedItem (index)))
        return item->file;

    return {};
}

void FolderTree::setSelectedFile (const juce::File& file)
{
    if (auto* root = dynamic_cast<FolderTreeItem*> (getRootItem()))
        root->selectFile (file);
}

bool FolderTree::keyPressed (const juce::KeyPress& key)
{
    const juce::ScopedValueSetter<bool> pressing (handlingKeyPress, true);
    return juce::FileTreeComponent::keyPressed (key);
}

void FolderTree::sendMouseClickMessage (const juce::File& file, const juce::MouseEvent& event)
{
    if (! contents.getDirectory().exists())
        return;

    // A listener may delete this tree; the checker then stops the calls to the remaining ones.
    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [&] (juce::FileBrowserListener& l) { l.fileClicked (file, event); });
}

void FolderTree::sendDoubleClickMessage (const juce::File& file)
{
    if (! contents.getDirectory().exists())
        return;

    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [&] (juce::FileBrowserListener& l) { l.fileDoubleClicked (file); });
}

} // namespace VantLib
