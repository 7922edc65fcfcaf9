#pragma once

#include "gui/impulse/AudioFileArrangementFileSelector.h"
#include "shared/NestedTimer.h"

#include <atomic>
#include <memory>

namespace VantLib
{

/** The chooser of a new place for one file: a file browser over the disk with "Use" for a file
    and "Search in" for a folder, which looks through the folder's tree on the thread "FileSearch"
    for a file of exactly the missing file's name and selects the first one found.

    The search follows links but enters each folder once, so a link cycle ends; it stops at the
    next entry when asked, so the destructor never has to kill it. It shares only the status text
    with the message thread, under statusLock; its results come back through the async update and
    two delayed actions, timers of the dialog that go with it.
*/
class AudioFileArrangementFileSelector::ChooseFileDialog : public juce::Component,
                                                           public juce::FileBrowserListener,
                                                           public juce::Thread,
                                                           public juce::AsyncUpdater
{
public:
    static constexpr int stopWaitMs = 1000;
    static constexpr int restartWaitMs = 2000;
    static constexpr int resultDelayMs = 100;
    static constexpr const char* finishedText = "Search finished";

    ChooseFileDialog (AudioFileArrangementFileSelector& owner, const juce::File& startFolder,
                      const MultiPlatformFileLocation& locationToReplace);
    ~ChooseFileDialog() override;

    /** The search. */
    void run() override;

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}

    void handleAsyncUpdate() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Stops a running search and starts one in the selected folder. */
    void startSearch();

    /** The entry the browser has selected; none (a default file) when it has none. */
    juce::File getSelectedEntry() const;

    juce::FileBrowserComponent& getBrowser() noexcept { return *browser; }
    juce::TextButton& getOpenButton() noexcept { return openButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::TextButton& getSearchButton() noexcept { return searchButton; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }

    /** Selects the file the search found, a moment after it ended. */
    VantLib::NestedTimer& getFoundAction() noexcept { return foundAction; }

    /** Empties the status, a moment after the search ended. */
    VantLib::NestedTimer& getClearAction() noexcept { return clearAction; }
    const juce::String& getTitleText() const noexcept { return titleText; }

private:
    void createBrowser (const juce::File& initialEntry);
    void useSelectedFile();
    void stopSearch (int waitMs);
    void setStatus (const juce::String& text);
    void searchFolderTree (const juce::File& root, int number);
    void foundFile (const juce::File& file);
    void applySkin();

    juce::String searchFolder;
    juce::String searchName;
    juce::CriticalSection statusLock;
    juce::String statusText;
    juce::Rectangle<int> titleArea, browserArea, bottomArea, labelArea;
    juce::String titleText;
    std::unique_ptr<juce::FileBrowserComponent> browser;
    juce::TextButton openButton{"Open"};
    juce::TextButton cancelButton{"Cancel"};
    juce::TextButton searchButton{"Button"};
    juce::Label statusLabel;
    AudioFileArrangementFileSelector& selector;
    const MultiPlatformFileLocation location;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skin;
    ScopedChangeListener skinListener{"ChooseFileDialog"};
    juce::File foundEntry;

    // Counts the searches started, so that the results of a stopped one are dropped.
    std::atomic<int> searchRun{0};
    NestedTimer foundAction, clearAction;

    // Copied by the search thread to reach the delayed actions; made on the message thread.
    const juce::Component::SafePointer<ChooseFileDialog> weakThis{this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChooseFileDialog)
};

} // namespace VantLib
