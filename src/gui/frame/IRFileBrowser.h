#pragma once

#include "gui/frame/FileTreeBrowser.h"
#include "gui/frame/FoldableComponentContent.h"
#include "kernel/ConvolutionPluginV2_MainData.h"

#include <memory>

namespace VantLib
{

/** The impulse browser: a folder tree over the factory impulses (the content library) and the
    user's impulse folder.

    A click on an impulse file loads it at once ("Click to Load"); with "Auto L/R Select" the
    other files of its stereo or true-stereo set, found by the ends of their names beside it, load
    with it in channel order. The open folders and the selection are kept in the main data's
    browser settings, a second after the selection last changed, and come back with the next
    browser; without them it opens the folder of the impulse in use and selects its file. The
    settings, the arrangement and the main data outlive the browser. Message thread only; the
    folders are read on the tree's own thread.
*/
class IRFileBrowser : public FoldableComponentContent, public juce::FileBrowserListener, public juce::Timer
{
public:
    class Look;

    static constexpr int saveDelayMs = 1000;
    static constexpr int pathBoxHeight = 30;
    static constexpr int pathBoxGap = 5;

    /** Ids of the options menu's items. */
    enum OptionsMenuItem
    {
        clickToLoadItem = 1,
        clickToLoadNoteItem = 2,
        dragNoteItem = 3,
        autoSelectItem = 10,
        autoSelectNoteItem = 11
    };

    IRFileBrowser (IRFileBrowserSettings& settingsToUse, AudioFileArrangement& arrangementToUse,
                   const juce::File& userFolder, const juce::File& factoryFolder,
                   ConvolutionPluginV2_MainData& mainDataToUse);
    ~IRFileBrowser() override;

    /** Builds the tree anew over these roots, showing the user folder; nothing happens when both
        are the folders in use (compared ignoring case). */
    void setRootDirectories (const juce::File& userFolder, const juce::File& factoryFolder);

    /** Shows the folder of the first impulse file in use: the user folder when the file lies
        there, else its library's folder when that exists, else the factory folder. */
    void openFolderOfCurrentImpulse();

    /** openFolderOfCurrentImpulse, then selects the first impulse file once its folders have
        been listed; from then on the tree's state is remembered. */
    void selectCurrentImpulse();

    /** The options menu, ticked from the settings. */
    juce::PopupMenu createOptionsMenu();

    /** The options menu at the button, shown asynchronously; a choice made after the browser has
        gone changes nothing. */
    void showOptionsMenu (juce::Button& button);

    /** What choosing an item of the options menu does (0: the menu was dismissed). */
    void optionsMenuItemChosen (int itemId);

    /** Appends the files of the stereo or true-stereo set that file belongs to, in channel order;
        nothing when it belongs to none. */
    static void findTrueStereoSet (const juce::File& file, juce::Array<juce::File>& set);

    /** The existing file beside file whose name (without extension) ends with replacement instead
        of suffix (compared ignoring case), tried in upper and then lower case; an empty file
        when there is none. */
    static juce::File findSiblingWithSuffix (const juce::File& file, const juce::String& suffix,
                                             const juce::String& replacement);

    FileTreeBrowser* getTreeBrowser() noexcept { return treeBrowser.get(); }
    AudioFileArrangement& getArrangement() noexcept { return arrangement; }
    const juce::File& getUserDirectory() const noexcept { return userDirectory; }
    const juce::File& getFactoryDirectory() const noexcept { return factoryDirectory; }

    /** The patterns of the files the tree lists: the audio formats JUCE reads, then the impulse
        files. */
    const juce::String& getWildcard() const noexcept { return wildcard; }

    Look& getLook() noexcept { return *look; }

    //==============================================================================
    void resized() override;

    /** (Re)arms the one-second save of the tree's state once it is remembered: the state the
        browser opens with (restored, or showing the impulse in use) is not stored until the user
        clicks an item or selects one with the keys, or the plug-in selects its impulse anew. */
    void selectionChanged() override;

    /** Stores the tree's state in the settings. */
    void timerCallback() override;

    /** Loads the clicked file (and its set) when "Click to Load" is on; arms the save. */
    void fileClicked (const juce::File& file, const juce::MouseEvent& event) override;

    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}

private:
    bool restoreRememberedState();
    void showCurrentImpulse();

    std::unique_ptr<Look> look;
    juce::File userDirectory;
    juce::File factoryDirectory;
    juce::String wildcard;
    IRFileBrowserSettings& settings;
    AudioFileArrangement& arrangement;
    ConvolutionPluginV2_MainData& mainData;
    std::unique_ptr<FileTreeBrowser> treeBrowser;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> store;
    ScopedChangeListener listener{"IRFileBrowser"};
    bool remembersState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRFileBrowser)
};

} // namespace VantLib
