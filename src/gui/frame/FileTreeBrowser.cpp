/*
 * Shows a folder tree under a box of places, with the listing done on a background thread. The
 * constructor and the box both change folder through setRoot, which keeps box, list and
 * currentRoot in step. Because a listing arrives bit by bit, refresh and restoreOpennessState
 * share one timer that applies the saved state of open folders several times. Selecting a deeply
 * nested file is also repeated, by separate timers that delete themselves and are registered in a
 * static list, through which the destructor deletes those of its own tree.
 */
#include "gui/frame/FileTreeBrowser.h"

#include "gui/looks/ColourHelpers.h"
#include "skins/SkinColourIds.h"

#include "GuiIcons.h"

namespace VantLib
{
namespace
{
const juce::Identifier treeBrowserCurrentRootKey ("CurrentRoot");

/** Our circular arrow as a 120 x 120 picture, white with the shape's own alpha. */
juce::Image createRefreshPicture()
{
    constexpr auto size = FileTreeBrowser::refreshPictureSize;
    juce::Image picture (juce::Image::ARGB, size, size, true);
    const auto drawable =
        juce::Drawable::createFromImageData (GuiIcons::Refresh_svg, (size_t) GuiIcons::Refresh_svgSize);

    // A picture that cannot be parsed leaves the image as created, fully transparent.
    if (drawable != nullptr)
    {
        juce::Graphics g (picture);
        drawable->drawWithin (g, picture.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            picture.setPixelAt (x, y, juce::Colours::white.withAlpha (picture.getPixelAt (x, y).getAlpha()));

    return picture;
}

// Shared by all browsers. It does not own the timers: each enters itself on construction and
// leaves on destruction.
juce::Array<FileTreeBrowser::SelectDeeplyNestedFileTimer*>& liveSelectionTimers()
{
    static juce::Array<FileTreeBrowser::SelectDeeplyNestedFileTimer*> timers;
    return timers;
}
} // namespace

//==============================================================================
FileTreeBrowser::FileTreeBrowser (const juce::String& wildcard, NamedRoots namedRoots,
                                  const Platform::VolumeFolderList& volumes)
    : treeLinesColour (SkinColourIds::FlatDesign_File_Tree_Lines)
    , treeTextColour (SkinColourIds::FlatDesign_File_Tree_Text)
    , comboBoxBackgroundColour (SkinColourIds::FlatDesign_Combo_Box_Background)
    , comboBoxButtonColour (SkinColourIds::FlatDesign_Combo_Box_Button)
    , comboBoxTextColour (SkinColourIds::FlatDesign_Combo_Box_Text)
    , comboBoxOutlineColour (SkinColourIds::FlatDesign_Combo_Box_Outline)
    , fileFilter (wildcard, "*", {})
    , refreshIcon (createRefreshPicture())
    , roots (std::move (namedRoots))
{
    scanThread = std::make_unique<juce::TimeSliceThread> ("threadFileBrowser");
    directoryList = std::make_unique<FolderContentsList> (&fileFilter, *scanThread);
    directoryList->setDirectory (juce::File ("/"), true, true);

    // Made while the list shows "/": the tree's hidden root item keeps that folder, so a file
    // anywhere can be selected through it whatever the list shows later.
    fileTree = std::make_unique<FolderTree> (*directoryList);
    addAndMakeVisible (*fileTree);

    // Folder reading runs a little below normal priority; JUCE 7 has no finer step than low (and
    // ignores the priority on Linux).
    scanThread->startThread (juce::Thread::Priority::low);

    fileTree->setDragAndDropDescription ("AudioFileTree");
    fileTree->setWantsKeyboardFocus (false);
    fileTree->setMultiSelectEnabled (true);

    pathBox = std::make_unique<juce::ComboBox> ("path");
    addAndMakeVisible (*pathBox);
    pathBox->setEditableText (false);
    pathBox->addListener (this);

    addPlaces (volumes);

    // Has to follow the creation of the tree, as applySkin writes colours to it.
    listener.addAndInvoke (store->getChangeBroadcaster(), [this] { applySkin(); });

    refreshButton = std::make_unique<juce::ImageButton>();
    // Half opaque at rest, and opaque with a white wash under the mouse; the final 0 makes the
    // whole area clickable, including the transparent parts of the arrow.
    refreshButton->setImages (false, true, true, refreshIcon, 0.5f, juce::Colours::transparentBlack,
                              refreshIcon, 1.0f, juce::Colours::white.withAlpha ((juce::uint8) 0x4c),
                              refreshIcon, 1.0f, juce::Colours::transparentBlack, 0.0f);
    addAndMakeVisible (*refreshButton);
    refreshButton->addListener (this);

    setRoot (juce::File ("/"));
}

FileTreeBrowser::~FileTreeBrowser()
{
    // Left alone, they would linger until their next tick finds the tree gone.
    if (fileTree != nullptr)
        SelectDeeplyNestedFileTimer::deleteTimersOf (*fileTree);

    listener.removeAllBroadcasters();
    stopTimer();
    // The reading under way is waited for, never killed; a listing ends at the request.
    scanThread->stopThread (-1);
    refreshButton->removeListener (this);
    pathBox->removeListener (this);
}

// Fills rootNames and rootPaths in parallel; the item at index i has the id i + 1, by which
// comboBoxChanged finds the path again. With two named roots, separators stand before indices 2
// and 5, ahead of the standard places and the volumes.
void FileTreeBrowser::addPlaces (const Platform::VolumeFolderList& volumes)
{
    juce::Array<int> separatorsBefore;

    for (const auto& [name, path] : roots)
    {
        rootNames.add (name);
        rootPaths.add (path);
    }

    separatorsBefore.add (rootNames.size());

    const std::pair<const char*, juce::File::SpecialLocationType> standardPlaces[] = {
        {"Home folder", juce::File::userHomeDirectory},
        {"Documents", juce::File::userDocumentsDirectory},
        {"Desktop", juce::File::userDesktopDirectory},
    };

    for (const auto& [name, location] : standardPlaces)
    {
        rootNames.add (name);
        rootPaths.add (juce::File::getSpecialLocation (location).getFullPathName());
    }

    separatorsBefore.add (rootNames.size());

    for (const auto& volume : volumes.getVolumeFolders())
    {
        rootNames.add (volume.getFileName());
        rootPaths.add (volume.getFullPathName());
    }

    pathBox->clear (juce::dontSendNotification);

    for (int i = 0; i < rootNames.size(); ++i)
    {
        if (separatorsBefore.contains (i))
            pathBox->addSeparator();

        pathBox->addItem (rootNames[i], i + 1);
    }

    // Shows only once setRoot appends a path behind it.
    pathBox->addSeparator();
}

void FileTreeBrowser::applySkin()
{
    fileTree->setColour (juce::TreeView::linesColourId, treeLinesColour.getColour());
    fileTree->setColour (juce::DirectoryContentsDisplayComponent::textColourId, treeTextColour.getColour());
    styleComboBoxesFromSkin (*store, *this, SkinColourIds::FlatDesign_Combo_Box_Background,
                             SkinColourIds::FlatDesign_Combo_Box_Button,
                             SkinColourIds::FlatDesign_Combo_Box_Text,
                             SkinColourIds::FlatDesign_Combo_Box_Outline);
}

//==============================================================================
void FileTreeBrowser::setRoot (const juce::File& folder)
{
    const auto fullPath = folder.getFullPathName();

    if (! fullPath.equalsIgnoreCase (currentRoot.getFullPathName()))
    {
        const auto path = fullPath.isEmpty() ? juce::String ("/") : fullPath;
        auto listed = rootPaths.contains (path, true);

        for (int i = pathBox->getNumItems(); --i >= 0 && ! listed;)
            listed = pathBox->getItemText (i).equalsIgnoreCase (path);

        // Ids of added paths skip past the places: with five places the first gets 7, so
        // comboBoxChanged looks up index 6, finds nothing and takes the item's text as the path.
        if (! listed)
            pathBox->addItem (path, pathBox->getNumItems() + 2);
    }

    currentRoot = folder;
    directoryList->setDirectory (folder, true, true);

    auto shown = fullPath;

    // Shows a place by its name instead of its path; when several share the path, the last one
    // counts.
    for (int i = 0; i < rootPaths.size(); ++i)
        if (rootPaths[i] == fullPath)
            shown = rootNames[i];

    // Silent, since a notification would come back through comboBoxChanged into setRoot.
    pathBox->setText (shown.isEmpty() ? juce::String ("/") : shown, juce::dontSendNotification);
}

void FileTreeBrowser::refresh()
{
    // During a restore the tree may be only partly open again, and saving that would lose the
    // folders still missing.
    if (restoreTicksLeft > 0)
        return;

    // Saved before the list is refreshed, while the tree still has its open folders.
    pendingOpennessState = fileTree->getOpennessState (true);
    directoryList->refresh();
    restoreTicksLeft = restoreTicks;
    startTimer (restoreIntervalMs);
}

juce::ValueTree FileTreeBrowser::getOpennessState()
{
    // Until the restore is over the tree may lack open folders, so the state being restored is the
    // better answer.
    if (isTimerRunning() && pendingOpennessState != nullptr)
        return juce::ValueTree::fromXml (*pendingOpennessState);

    const auto xml = fileTree->getOpennessState (true);

    if (xml == nullptr)
        return {};

    auto state = juce::ValueTree::fromXml (*xml);
    state.setProperty (treeBrowserCurrentRootKey, currentRoot.getFullPathName(), nullptr);
    return state;
}

void FileTreeBrowser::restoreOpennessState (std::unique_ptr<juce::XmlElement> state)
{
    // A state set here replaces any restore still running and gets the full number of ticks.
    stopTimer();
    pendingOpennessState = std::move (state);
    restoreTicksLeft = restoreTicks;
    startTimer (restoreIntervalMs);
}

void FileTreeBrowser::timerCallback()
{
    if (pendingOpennessState != nullptr)
        fileTree->restoreOpennessState (*pendingOpennessState, true);

    // A count of 3 gives three restores: 3 and 2 count down, 1 stops the timer. The zero lets
    // refresh work again.
    if (restoreTicksLeft-- <= 1)
    {
        restoreTicksLeft = 0;
        stopTimer();
    }
}

//==============================================================================
void FileTreeBrowser::comboBoxChanged (juce::ComboBox*)
{
    const auto text = pathBox->getText().trim().unquoted();

    if (text.isEmpty())
        return;

    // Text that matches no item has the id 0; the index -1 gives an empty string, just like an id
    // beyond the places.
    if (const auto rootPath = rootPaths[pathBox->getSelectedId() - 1]; rootPath.isNotEmpty())
    {
        setRoot (juce::File (rootPath));
        return;
    }

    // A text that is no absolute path would name a folder of the host's working directory.
    if (! juce::File::isAbsolutePath (text))
        return;

    // Climbs to the nearest existing folder, so the path of a file opens the folder it lies in.
    for (juce::File folder (text);; folder = folder.getParentDirectory())
    {
        if (folder.isDirectory())
        {
            setRoot (folder);
            return;
        }

        // The top folder is its own parent; without this check the loop would not end.
        if (folder.getParentDirectory() == folder)
            return;
    }
}

void FileTreeBrowser::buttonClicked (juce::Button*)
{
    refresh();
}

void FileTreeBrowser::resized()
{
    const auto width = getWidth();
    const auto rowHeight = pathBoxHeight + pathBoxGap;

    pathBox->setBounds (0, 0, width - refreshButtonSpace, pathBoxHeight);
    refreshButton->setBounds (width - refreshButtonWidth, 0, refreshButtonWidth, pathBoxHeight);
    fileTree->setBounds (0, rowHeight, width, getHeight() - rowHeight);
}

//==============================================================================
FileTreeBrowser::SelectDeeplyNestedFileTimer::SelectDeeplyNestedFileTimer (const juce::File& fileToSelect,
                                                                           FolderTree& treeToUse, int retries)
    : retriesLeft (retries)
    , target (fileToSelect)
    , tree (&treeToUse)
{
    // The timer is not started here. It must live on the heap, because it deletes itself.
    liveSelectionTimers().add (this);
}

FileTreeBrowser::SelectDeeplyNestedFileTimer::~SelectDeeplyNestedFileTimer()
{
    stopTimer();
    liveSelectionTimers().removeFirstMatchingValue (this);
}

const juce::Array<FileTreeBrowser::SelectDeeplyNestedFileTimer*>&
FileTreeBrowser::SelectDeeplyNestedFileTimer::getLiveTimers()
{
    return liveSelectionTimers();
}

void FileTreeBrowser::SelectDeeplyNestedFileTimer::deleteTimersOf (const FolderTree& treeGoing)
{
    auto& timers = liveSelectionTimers();

    // Backwards, because each delete takes the timer's entry out of this same array.
    for (int i = timers.size(); --i >= 0;)
    {
        auto* timer = timers.getUnchecked (i);
        const auto* tree = timer->tree.getComponent();

        if (tree == nullptr || tree == &treeGoing)
            delete timer;
    }
}

// Selects again on every tick, whether or not an earlier one succeeded, until the retries are used
// up. With 2 retries the count goes 2, 1, 0, -1 and the fourth tick deletes the timer.
void FileTreeBrowser::SelectDeeplyNestedFileTimer::timerCallback()
{
    if (tree == nullptr)
    {
        // Nothing may touch a member after this, hence the return.
        delete this;
        return;
    }

    tree->setSelectedFile (target);

    if (auto* item = tree->getSelectedItem (0))
    {
        if (! item->isOpen())
            item->setOpen (true);

        if (retriesLeft < 0)
        {
            delete this;
            return;
        }

        --retriesLeft;
        tree->scrollToKeepItemVisible (item);
        return;
    }

    if (retriesLeft >= 0)
        --retriesLeft;
    else
        delete this;
}

} // namespace VantLib
