/*
 * Drops files from a file tree onto the routing patch bay and checks which impulse the model holds
 * afterwards. FolderTree lists a real folder on a background thread and selects rows, a
 * SourceDetails object naming the tree stands for the drag, and the bay takes the selection from
 * that tree when itemDropped is called. Pending messages are drained before the results are read,
 * and itemFilesOf turns the arrangement into text that shows files, tracks and order at once.
 */
#include "PatchbayTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::impulse;
using VantLib::ConvolutionLayoutPatchbay;

namespace
{
/** A plain file tree over the user impulse folder, as the impulse browser shows it. */
struct FolderTree
{
    // The folder is scanned on the thread, so the tree is refreshed only once loading has ended.
    // The tests write their files first, so that this scan finds them. The two flags leave folders
    // out and take files in.
    explicit FolderTree (const juce::File& folder)
    {
        thread.startThread();
        list.setDirectory (folder, false, true);
        EXPECT_TRUE (pumpMessagesUntil ([this] { return ! list.isStillLoading(); }, 10000));
        tree.setMultiSelectEnabled (true);
        tree.refresh();
        EXPECT_TRUE (drainPendingMessages());
    }

    // Waits without a time limit, so the scanning thread has ended before the list and the tree
    // are destroyed.
    ~FolderTree() { thread.stopThread (-1); }

    /** Selects the files in this order, adding each to the selection. */
    void select (const juce::Array<juce::File>& files)
    {
        // Rows are matched by full path, and a file without a row is passed over silently. An
        // empty array just clears the selection.
        tree.clearSelectedItems();

        for (const auto& file : files)
            for (int row = 0; row < tree.getNumRowsInTree(); ++row)
                if (auto* item = tree.getItemOnRow (row); item->getUniqueName() == file.getFullPathName())
                    item->setSelected (true, false);
    }

    // The order matters: the list refers to the thread and the tree to the list, and members are
    // destroyed in reverse.
    juce::TimeSliceThread thread{"FolderTree"};
    juce::DirectoryContentsList list{nullptr, thread};
    juce::FileTreeComponent tree{list};
};

juce::StringArray itemFilesOf (const VantLib::AudioFileArrangement& arrangement)
{
    // Gives one "name:track" entry per channel, so a two-channel Hall_R.wav appears as
    // "Hall_R.wav:0" and "Hall_R.wav:1". Channels without an item are left out.
    juce::StringArray names;

    for (int i = 0; i < arrangement.getNumChannels(); ++i)
        if (const auto item = arrangement.getItem (i))
            names.add (item->location.getFileName() + ":" + juce::String (item->trackNumber));

    return names;
}
} // namespace

TEST (ImpulseDrop, filesSelectedInAFileTreeReplaceTheImpulseInTheirOrder)
{
    RoutingProduct product;
    product.loadImpulse ({product.writeWave ("Church.wav", 3).getFullPathName()});
    const auto left = product.writeWave ("Hall_L.wav", 1);
    const auto right = product.writeWave ("Hall_R.wav", 2);
    ConvolutionLayoutPatchbay bay (product.mainData);
    ASSERT_TRUE (drainPendingMessages());
    // The old impulse and the new one (1 + 2) both have three channels, so the count alone could
    // not show the replacement; the item names do.
    ASSERT_EQ (bay.getNumImpulseChannels(), 3);

    FolderTree folder (product.userFolder);
    folder.select ({left, right});
    ASSERT_EQ (folder.tree.getNumSelectedFiles(), 2);
    // Holds a pointer to the tree and no file names. The same object therefore serves all three
    // drops, each with the selection of that moment.
    const juce::DragAndDropTarget::SourceDetails drag ({}, &folder.tree, {10, 10});

    ASSERT_TRUE (bay.isInterestedInDragSource (drag));
    bay.itemDropped (drag);
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_EQ (itemFilesOf (product.mainData.getArrangement()),
               juce::StringArray ("Hall_L.wav:0", "Hall_R.wav:0", "Hall_R.wav:1"));
    EXPECT_EQ (bay.getNumImpulseChannels(), 3);
    ASSERT_EQ (bay.getImpulseBoxes().size(), 3);
    EXPECT_EQ (product.takeErrors(), juce::StringArray());

    // One file: the view follows the new channel count.
    folder.select ({left});
    bay.itemDropped (drag);
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (itemFilesOf (product.mainData.getArrangement()), juce::StringArray ("Hall_L.wav:0"));
    EXPECT_EQ (bay.getNumImpulseChannels(), 1);

    // Nothing selected: the impulse stays.
    folder.select ({});
    bay.itemDropped (drag);
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (itemFilesOf (product.mainData.getArrangement()), juce::StringArray ("Hall_L.wav:0"));
}

TEST (ImpulseDrop, otherSourcesAreIgnored)
{
    RoutingProduct product;
    product.loadImpulse ({product.writeWave ("Church.wav", 2).getFullPathName()});
    ConvolutionLayoutPatchbay bay (product.mainData);
    juce::Component plain;
    juce::TreeView treeView;

    // A component without files, a tree that is not a file tree, and no source at all. The drop is
    // made even though interest was refused, so itemDropped has to check the source for itself.
    for (auto* source : {static_cast<juce::Component*> (&plain), static_cast<juce::Component*> (&treeView),
                         static_cast<juce::Component*> (nullptr)})
    {
        const juce::DragAndDropTarget::SourceDetails drag ("files", source, {10, 10});
        EXPECT_FALSE (bay.isInterestedInDragSource (drag));
        bay.itemDropped (drag);
    }

    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (itemFilesOf (product.mainData.getArrangement()),
               juce::StringArray ("Church.wav:0", "Church.wav:1"));
    EXPECT_EQ (product.takeErrors(), juce::StringArray());
}

TEST (ImpulseDrop, aFileThatCannotBeReadLeavesTheImpulseAndReportsWhy)
{
    RoutingProduct product;
    product.loadImpulse ({product.writeWave ("Church.wav", 2).getFullPathName()});
    const auto left = product.writeWave ("Hall_L.wav", 1);
    const auto notes = product.userFolder.getChildFile ("Notes.wav");
    // The extension is that of a wave file, so the failure comes from reading the content.
    ASSERT_TRUE (notes.replaceWithText ("not audio"));
    ConvolutionLayoutPatchbay bay (product.mainData);

    FolderTree folder (product.userFolder);
    folder.select ({left, notes});
    bay.itemDropped ({{}, &folder.tree, {10, 10}});
    ASSERT_TRUE (drainPendingMessages());

    // One unreadable file rejects the whole drop: the readable Hall_L.wav is not taken either.
    EXPECT_EQ (itemFilesOf (product.mainData.getArrangement()),
               juce::StringArray ("Church.wav:0", "Church.wav:1"));
    const auto errors = product.takeErrors();
    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].endsWith ("Could not open file:" + notes.getFullPathName() + "\n")) << errors[0];
}
