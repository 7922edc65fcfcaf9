#pragma once

// What the impulse browser tests share: a convolution model with a user folder and a content
// library, impulse files written into them, the browser over both, and waits for the tree to
// show what the folders hold.

#include "gui/frame/IRFileBrowser.h"
#include "platform/VolumeFolderList.h"

#include "gui/GuiTestSupport.h"
#include "kernel/ConvolutionTestProcessor.h"
#include "support/MessageLoop.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tovi::test::frame
{

/** Volumes a test lays out. */
struct ListedVolumes : public VantLib::Platform::VolumeFolderList
{
    juce::Array<juce::File> getVolumeFolders() const override { return folders; }

    juce::Array<juce::File> folders;
};

/** A mono impulse of 64 samples: a unit pulse at sample 0. */
inline juce::File writeImpulse (const juce::File& file)
{
    EXPECT_TRUE (writeFloatWave (file, 1, 64, 48000.0, [] (int, int i) { return i == 0 ? 1.0f : 0.0f; }))
        << file.getFullPathName();
    return file;
}

/** An empty file (parent folders made): enough for a listing. */
inline juce::File writeEmptyFile (const juce::File& file)
{
    EXPECT_TRUE (file.create().wasOk()) << file.getFullPathName();
    return file;
}

/** Whether a tree item shows what the folder named by its unique name holds: a closed item
    always does, an open folder item when its rows are the folder's folders and the files that
    pass the filter, and its open children do too. */
inline bool showsFolderContents (juce::TreeViewItem& item, const juce::File& folder,
                                 const juce::WildcardFileFilter& filter)
{
    if (! item.isOpen() || ! folder.isDirectory())
        return true;

    int expected = 0;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.isDirectory() || filter.isFileSuitable (entry.getFile()))
            ++expected;

    if (item.getNumSubItems() != expected)
        return false;

    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (auto* child = item.getSubItem (i);
            ! showsFolderContents (*child, juce::File (child->getUniqueName()), filter))
            return false;

    return true;
}

/** Runs the message loop until every open folder of the tree shows its contents. */
inline bool waitForListings (VantLib::FileTreeBrowser& browser, const juce::String& wildcard)
{
    const juce::WildcardFileFilter filter (wildcard, "*", {});

    return pumpMessagesUntil (
               [&]
               {
                   auto* root = browser.getFileTree().getRootItem();
                   return ! browser.getDirectoryList().isStillLoading() && root != nullptr &&
                          showsFolderContents (*root, browser.getRoot(), filter);
               },
               60000) &&
           drainPendingMessages();
}

/** The item of a file in the tree (searched through the rows there are), or null. */
inline juce::TreeViewItem* findItem (juce::TreeViewItem& parent, const juce::File& file)
{
    for (int i = 0; i < parent.getNumSubItems(); ++i)
    {
        auto* child = parent.getSubItem (i);

        if (child->getUniqueName() == file.getFullPathName())
            return child;

        if (auto* found = findItem (*child, file))
            return found;
    }

    return nullptr;
}

inline juce::TreeViewItem* findItem (VantLib::FileTreeBrowser& browser, const juce::File& file)
{
    auto* root = browser.getFileTree().getRootItem();
    return root != nullptr ? findItem (*root, file) : nullptr;
}

/** The full paths of the open items below parent, depth first. */
inline juce::StringArray openFolders (juce::TreeViewItem& parent)
{
    juce::StringArray open;

    for (int i = 0; i < parent.getNumSubItems(); ++i)
        if (auto* child = parent.getSubItem (i); child->isOpen() && child->mightContainSubItems())
        {
            open.add (child->getUniqueName());
            open.addArray (openFolders (*child));
        }

    return open;
}

/** A convolution model with its two folders, and a browser over them made on demand. */
struct BrowserOnModel
{
    BrowserOnModel() { EXPECT_TRUE (factory.createDirectory() && user.createDirectory()); }

    ~BrowserOnModel()
    {
        browser.reset();

        // Timers whose tree is gone end at their next tick.
        using Timer = VantLib::FileTreeBrowser::SelectDeeplyNestedFileTimer;

        for (auto* timer : juce::Array<Timer*> (Timer::getLiveTimers()))
            timer->timerCallback();

        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (drainPendingMessages());
    }

    VantLib::IRFileBrowser& makeBrowser (juce::Rectangle<int> bounds = {260, 446})
    {
        browser = std::make_unique<VantLib::IRFileBrowser> (
            mainData.getBrowserSettings(), mainData.getArrangement(), user, factory, mainData);
        browser->setBounds (bounds);
        return *browser;
    }

    VantLib::FileTreeBrowser& tree() { return *browser->getTreeBrowser(); }

    bool waitForListings() { return frame::waitForListings (tree(), browser->getWildcard()); }

    /** Loads files as the impulse and lets the arrangement's message arrive. */
    void load (const juce::Array<juce::File>& files)
    {
        juce::StringArray paths;

        for (const auto& file : files)
            paths.add (file.getFullPathName());

        mainData.loadImpulseFiles (paths);
        EXPECT_TRUE (drainPendingMessages());
    }

    /** The file of each item of the arrangement, in item order. */
    juce::StringArray arrangedFiles()
    {
        juce::StringArray files;
        auto& arrangement = mainData.getArrangement();

        for (int i = 0; i < arrangement.getNumChannels(); ++i)
            if (const auto item = arrangement.getItem (i))
                files.add (item->location.getFields().absolutePath);

        return files;
    }

    /** Ticks the selection timers alive until none is left (at most ticks times), letting the
        listings they wait for arrive in between. */
    bool runSelectionTimers (int ticks = 100)
    {
        using Timer = VantLib::FileTreeBrowser::SelectDeeplyNestedFileTimer;

        for (int tick = 0; tick < ticks && ! Timer::getLiveTimers().isEmpty(); ++tick)
        {
            for (auto* timer : juce::Array<Timer*> (Timer::getLiveTimers()))
                timer->timerCallback();

            if (! waitForListings())
                return false;
        }

        return Timer::getLiveTimers().isEmpty();
    }

    /** Ticks the tree's restore until it has ended, letting the listings arrive in between. */
    bool runRestore()
    {
        for (int tick = 0; tick < VantLib::FileTreeBrowser::restoreTicks && tree().isRestoring(); ++tick)
        {
            tree().timerCallback();

            if (! waitForListings())
                return false;
        }

        return ! tree().isRestoring();
    }

    SkinnedStore store;
    ConvolutionTestProcessor processor;
    VantLib::ConvolutionPluginV2_MainData& mainData = processor.mainData;
    juce::File user = processor.folder.getChildFile ("User");
    juce::File factory = processor.folder.getChildFile ("Library.Tovi3");
    std::unique_ptr<VantLib::IRFileBrowser> browser;
};

} // namespace tovi::test::frame
