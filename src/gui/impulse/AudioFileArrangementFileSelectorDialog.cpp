/*
 * Lets the user browse to a replacement for one file, or look for it by name in a folder tree. The
 * browser's selection decides whether the button to use a file or the one to search a folder
 * shows. The search thread hands over its status text under a lock, and its outcome as calls on
 * the message thread that carry the number of the run and start a timer if that run is still the
 * latest. A hit rebuilds the browser around the file found, which brings up the button to use it.
 */
#include "gui/impulse/AudioFileArrangementFileSelectorDialog.h"

#include <set>
#include <sys/stat.h>
#include <utility>

namespace VantLib
{

namespace
{
using ChooserFolderIdentity = std::pair<dev_t, ino_t>;

/** The device and inode of the folder a path leads to (links followed); false when unreadable. */
bool chooserFolderIdentity (const juce::File& folder, ChooserFolderIdentity& identity)
{
    struct stat info;

    // A folder that has vanished since it was listed fails here too, and the search passes over
    // it.
    if (stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;

    identity = {info.st_dev, info.st_ino};
    return true;
}

void setChooserButtonText (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
    {
        button.setButtonText (text);
        button.repaint();
    }
}

juce::String chooserQuoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
} // namespace

AudioFileArrangementFileSelector::ChooseFileDialog::ChooseFileDialog (
    AudioFileArrangementFileSelector& owner, const juce::File& startFolder,
    const MultiPlatformFileLocation& locationToReplace)
    : juce::Thread ("FileSearch")
    , titleText ("Select new file for " + chooserQuoted (locationToReplace.getFileName()))
    , selector (owner)
    , location (locationToReplace)
{
    for (auto* child :
         std::initializer_list<juce::Component*>{&openButton, &cancelButton, &searchButton, &statusLabel})
        addAndMakeVisible (child);

    searchButton.onClick = [this] { startSearch(); };
    openButton.onClick = [this] { useSelectedFile(); };
    // Only hides the dialog: the selector keeps it until another chooser takes its place or the
    // selector itself goes.
    cancelButton.onClick = [this] { setVisible (false); };

    skinListener.addAndInvoke (skin->getChangeBroadcaster(), [this] { applySkin(); });

    // The timer is stopped first, so each start leads to one call.
    foundAction.callback = [this]
    {
        foundAction.stopTimer();
        foundFile (foundEntry);
    };
    clearAction.callback = [this]
    {
        clearAction.stopTimer();
        setStatus ({});
    };

    // Comes last because it also lays out the dialog and sets the two buttons that share one
    // place, both made visible above.
    createBrowser (startFolder);
}

AudioFileArrangementFileSelector::ChooseFileDialog::~ChooseFileDialog()
{
    // The thread must end before anything else, since it uses the status lock, the texts and the
    // async update. Once it has, nothing can trigger an update after the pending one is cancelled.
    stopSearch (stopWaitMs);
    foundAction.stopTimer();
    clearAction.stopTimer();
    cancelPendingUpdate();
    skinListener.removeAllBroadcasters();

    if (browser != nullptr)
        browser->removeListener (this);
}

//==============================================================================
void AudioFileArrangementFileSelector::ChooseFileDialog::createBrowser (const juce::File& initialEntry)
{
    if (browser != nullptr)
        browser->removeListener (this);

    constexpr auto browserFlags = juce::FileBrowserComponent::openMode |
                                  juce::FileBrowserComponent::canSelectFiles |
                                  juce::FileBrowserComponent::canSelectDirectories;
    // Given a file, JUCE's browser opens the file's folder with that file chosen; given a folder,
    // it opens the folder.
    browser = std::make_unique<juce::FileBrowserComponent> (browserFlags, initialEntry, nullptr, nullptr);
    browser->addListener (this);
    addAndMakeVisible (*browser);
    resized();
    // The listener was added after the browser made its initial selection, so the buttons are
    // brought up to date by hand.
    selectionChanged();
}

juce::File AudioFileArrangementFileSelector::ChooseFileDialog::getSelectedEntry() const
{
    if (browser == nullptr || browser->getNumSelectedFiles() == 0)
        return {};

    return browser->getSelectedFile (0);
}

void AudioFileArrangementFileSelector::ChooseFileDialog::selectionChanged()
{
    const auto entry = getSelectedEntry();

    if (entry == juce::File())
    {
        searchButton.setVisible (false);
        openButton.setVisible (false);
        return;
    }

    // At most one of the two shows. A typed name that leads to nothing is neither a folder nor a
    // file and hides both.
    searchButton.setVisible (entry.isDirectory());
    openButton.setVisible (entry.existsAsFile());
    setChooserButtonText (searchButton, "Search in " + chooserQuoted (entry.getFileName()));
    setChooserButtonText (openButton, "Use " + chooserQuoted (entry.getFileName()));
}

void AudioFileArrangementFileSelector::ChooseFileDialog::useSelectedFile()
{
    // Only a file that is there now; a folder or a typed name of nothing changes nothing.
    if (const auto entry = getSelectedEntry(); entry.existsAsFile())
        selector.getArrangement().replaceLocation (location, entry.getFullPathName());

    setVisible (false);
}

//==============================================================================
void AudioFileArrangementFileSelector::ChooseFileDialog::startSearch()
{
    // The old run's timers are stopped as well, because their callbacks do not compare run
    // numbers.
    stopSearch (restartWaitMs);
    foundAction.stopTimer();
    clearAction.stopTimer();

    if (const auto entry = getSelectedEntry(); entry.isDirectory())
    {
        // The search thread reads these two strings without a lock, which works because they are
        // written only while no search runs. The raised number then voids messages still queued:
        // one sent by run 1 finds 2 here and does nothing.
        searchFolder = entry.getFullPathName();
        searchName = location.getFileName();
        ++searchRun;
        startThread();
    }
}

void AudioFileArrangementFileSelector::ChooseFileDialog::stopSearch (int waitMs)
{
    // The search looks for the request at every entry; it is waited for rather than killed, since
    // a killed thread may leave a lock held.
    signalThreadShouldExit();

    // A negative time waits without limit, so on return the thread has ended whatever waitMs was;
    // startSearch() and the destructor rely on that.
    if (! waitForThreadToExit (waitMs))
        waitForThreadToExit (-1);
}

// Called from both threads. Triggers that arrive before the message thread gets round to them
// merge into one update, so a fast search shows only its latest text.
void AudioFileArrangementFileSelector::ChooseFileDialog::setStatus (const juce::String& text)
{
    {
        const juce::ScopedLock sl (statusLock);
        statusText = text;
    }

    triggerAsyncUpdate();
}

void AudioFileArrangementFileSelector::ChooseFileDialog::run()
{
    const auto number = searchRun.load();
    searchFolderTree (juce::File (searchFolder), number);
    setStatus (finishedText);

    juce::MessageManager::callAsync (
        [dialog = weakThis, number]
        {
            // By the time this runs the dialog may be gone, which the pointer tells, or searching
            // anew, which the number tells.
            if (dialog != nullptr && dialog->searchRun == number)
                dialog->clearAction.startTimer (resultDelayMs);
        });
}

void AudioFileArrangementFileSelector::ChooseFileDialog::searchFolderTree (const juce::File& root, int number)
{
    std::set<ChooserFolderIdentity> visited;
    juce::Array<juce::File> folders{root};

    // Depth first, each folder entered once however many links lead to it.
    while (! folders.isEmpty())
    {
        // Taking from the end makes the array a stack, so no recursion is needed however deep the
        // tree is.
        const auto folder = folders.removeAndReturn (folders.size() - 1);
        ChooserFolderIdentity identity;

        if (! chooserFolderIdentity (folder, identity) || ! visited.insert (identity).second)
            continue;

        juce::Array<juce::File> subFolders;

        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            if (threadShouldExit())
            {
                setStatus ({});
                return;
            }

            const auto file = entry.getFile();

            // A folder is never a match, even when it bears the name searched for.
            if (entry.isDirectory())
            {
                subFolders.add (file);
                continue;
            }

            setStatus ("Search in: " + file.getFullPathName());

            // The comparison is case-sensitive: IR.wav does not match ir.wav.
            if (file.getFileName() == searchName)
            {
                juce::MessageManager::callAsync (
                    [dialog = weakThis, file, number]
                    {
                        if (dialog != nullptr && dialog->searchRun == number)
                        {
                            // Written on the message thread, which also reads it, so the entry
                            // needs no lock.
                            dialog->foundEntry = file;
                            dialog->foundAction.startTimer (resultDelayMs);
                        }
                    });
                return;
            }
        }

        // Added in reverse so that the first one listed is taken next: of a and b, b is added
        // first, and a's whole tree is searched before b.
        for (int i = subFolders.size(); --i >= 0;)
            folders.add (subFolders.getReference (i));
    }
}

// Waiting for the thread also puts the text set here after the finished text, which the thread
// writes as it ends. If the thread is still running after stopWaitMs, the result is dropped.
void AudioFileArrangementFileSelector::ChooseFileDialog::foundFile (const juce::File& file)
{
    // The search ends right after it found the file; its last steps need nothing of this thread.
    if (isThreadRunning() && ! waitForThreadToExit (stopWaitMs))
        return;

    setStatus (chooserQuoted (file.getFileName()) + " found in " +
               chooserQuoted (file.getParentDirectory().getFullPathName()));
    createBrowser (file);
}

//==============================================================================
void AudioFileArrangementFileSelector::ChooseFileDialog::handleAsyncUpdate()
{
    juce::String text;
    {
        // The lock covers only the copy, so the search is not held up while the label changes.
        const juce::ScopedLock sl (statusLock);
        text = statusText;
    }

    statusLabel.setText (text, juce::dontSendNotification);
}

void AudioFileArrangementFileSelector::ChooseFileDialog::applySkin()
{
    // The label keeps its own colour and must be given the new one, while paint() asks the
    // selector each time.
    statusLabel.setColour (juce::Label::textColourId, selector.getTextColour());
    repaint();
}

void AudioFileArrangementFileSelector::ChooseFileDialog::paint (juce::Graphics& g)
{
    g.fillAll (selector.getBackgroundColour());
    g.setColour (selector.getTextColour());
    g.drawText (titleText, titleArea, juce::Justification::centred, true);
}

void AudioFileArrangementFileSelector::ChooseFileDialog::resized()
{
    const auto w = getWidth();
    auto area = getLocalBounds();
    titleArea = area.removeFromTop (juce::jmin (area.getHeight(), 30));
    bottomArea = area.removeFromBottom (juce::jmin (area.getHeight(), 80));
    browserArea = area;

    if (browser != nullptr)
        browser->setBounds (browserArea);

    auto bottom = bottomArea;
    labelArea = bottom.removeFromTop (juce::jmin (bottom.getHeight(), 30)).reduced (15, 0);
    statusLabel.setBounds (labelArea);

    const auto rest = bottom.getHeight();
    // With 50 left below the label the buttons are 25 high; with 30 left they shrink to 15, 7
    // below the label.
    const auto buttonHeight = rest >= 40 ? 25 : rest - 15;
    const auto buttonY = bottom.getY() + (rest - buttonHeight) / 2;
    // Centred on the first and third quarter of the width: at 800, this one spans 100 to 300 and
    // the cancel button 550 to 650.
    openButton.setBounds (w / 4 - 100, buttonY, 200, buttonHeight);
    searchButton.setBounds (openButton.getBounds());
    cancelButton.setBounds (3 * w / 4 - 50, buttonY, 100, buttonHeight);
}

} // namespace VantLib
