/*
 * Shows the impulse folders as a tree, loads what the user clicks and carries the tree's state
 * over to the next browser. Construction has a fixed order: the look and the wildcard, then the
 * tree that needs both, then the stored state or else the impulse in use. A click passes through
 * the set search, which goes by file names beside the clicked file, and ends in one
 * loadImpulseFiles call. Clicks, key presses and selectCurrentImpulse set remembersState, after
 * which selection changes arm a one-shot timer that writes the tree's state to the settings.
 */
#include "gui/frame/IRFileBrowser.h"

#include "gui/frame/IRFileBrowserLook.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace VantLib
{
namespace
{
// "IRFileAutoSelect" holds Click to Load, not Auto L/R Select, which has the next key. With
// another text here a stored choice would no longer be found and the option would read as its
// default, on.
const juce::Identifier clickToLoadSettingKey ("IRFileAutoSelect");
const juce::Identifier setSelectSettingKey ("LRTrueStereoSelect");
const juce::Identifier browserCurrentRootKey ("CurrentRoot");

const char* const factoryRootName = "Tovi Factory Impulses";
const char* const userRootName = "Tovi User Impulses";

// The sets, in channel order. A four-file set is looked for under each of its own suffixes.
const juce::StringArray fourFileLetters ("L.L", "L.R", "R.L", "R.R");
const juce::StringArray fourFileDigits ("1.1", "1.2", "2.1", "2.2");
const juce::StringArray pairLetters ("L", "R");
const juce::StringArray pairChannelNumbers ("C.1", "C.2");

juce::String buildImpulseWildcard()
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return formats.getWildcardForAllFormats() + ";*.tovi;*.tovi3";
}

bool isSameFolderIgnoringCase (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
}

// Tries each suffix as the ending of the given file. For "Hall L.R.wav" the suffix "L.R" leaves
// the base "Hall ", and the files ending in L.L, L.R, R.L and R.R must all exist. They are added
// in the order of suffixes whichever one was clicked; set stays untouched when one is absent.
bool addFourFileSet (const juce::File& file, const juce::StringArray& suffixes, juce::Array<juce::File>& set)
{
    for (const auto& suffix : suffixes)
    {
        juce::Array<juce::File> members;

        for (const auto& replacement : suffixes)
            if (const auto member = IRFileBrowser::findSiblingWithSuffix (file, suffix, replacement);
                member != juce::File())
                members.add (member);

        if (members.size() == suffixes.size())
        {
            set.addArray (members);
            return true;
        }
    }

    return false;
}

// Takes the file as the left member first, then as the right one, and puts the left in front
// either way: clicking "Room R.wav" adds "Room L.wav", then "Room R.wav". Without a partner on
// disk nothing is added.
bool addStereoPair (const juce::File& file, const juce::StringArray& suffixes, juce::Array<juce::File>& set)
{
    const auto& left = suffixes[0];
    const auto& right = suffixes[1];

    if (const auto rightMember = IRFileBrowser::findSiblingWithSuffix (file, left, right);
        rightMember != juce::File())
    {
        set.add (file, rightMember);
        return true;
    }

    if (const auto leftMember = IRFileBrowser::findSiblingWithSuffix (file, right, left);
        leftMember != juce::File())
    {
        set.add (leftMember, file);
        return true;
    }

    return false;
}

/** A stored tree state that JUCE's tree can take back: its root is an open item. */
bool isOpennessState (const juce::ValueTree& state)
{
    return state.isValid() && state.hasType ("OPEN");
}
} // namespace

IRFileBrowser::IRFileBrowser (IRFileBrowserSettings& settingsToUse, AudioFileArrangement& arrangementToUse,
                              const juce::File& userFolder, const juce::File& factoryFolder,
                              ConvolutionPluginV2_MainData& mainDataToUse)
    : settings (settingsToUse)
    , arrangement (arrangementToUse)
    , mainData (mainDataToUse)
{
    look = std::make_unique<Look> (*this);
    wildcard = buildImpulseWildcard();
    setRootDirectories (userFolder, factoryFolder);

    if (! restoreRememberedState())
        showCurrentImpulse();

    // The lambda goes through the member, so a written file refreshes the tree in use at that
    // time, also after setRootDirectories has replaced it.
    listener.listenTo (mainData.impulseFileWritten, [this] { treeBrowser->refresh(); });
}

// The tree and the callbacks refer to this object, so they are cut off before the members go. A
// save still waiting for its second is dropped.
IRFileBrowser::~IRFileBrowser()
{
    listener.removeAllBroadcasters();
    treeBrowser->getFileTree().removeListener (this);
    stopTimer();
}

bool IRFileBrowser::restoreRememberedState()
{
    const auto state = settings.getFileBrowserOpennessState();

    if (! isOpennessState (state))
        return false;

    // Sets a root to fall back on: it stays when the stored one is empty, relative or no longer a
    // folder.
    openFolderOfCurrentImpulse();

    const auto storedRoot = state.getProperty (browserCurrentRootKey).toString();

    if (juce::File::isAbsolutePath (storedRoot) && juce::File (storedRoot).isDirectory())
        treeBrowser->setRoot (juce::File (storedRoot));

    treeBrowser->restoreOpennessState (state.createXml());
    return true;
}

//==============================================================================
void IRFileBrowser::setRootDirectories (const juce::File& userFolder, const juce::File& factoryFolder)
{
    // The first call always builds the tree, also over two empty folders.
    if (treeBrowser != nullptr && isSameFolderIgnoringCase (userFolder, userDirectory) &&
        isSameFolderIgnoringCase (factoryFolder, factoryDirectory))
        return;

    userDirectory = userFolder;
    factoryDirectory = factoryFolder;

    // The old tree tells nothing more while it goes.
    if (treeBrowser != nullptr)
        treeBrowser->getFileTree().removeListener (this);

    // The new tree is complete before the assignment destroys the old one. It has none of its
    // predecessor's listener, look or bounds, so all are given again below; this component's own
    // size has not changed, so resized has to be called by hand.
    treeBrowser = std::make_unique<FileTreeBrowser> (
        wildcard, FileTreeBrowser::NamedRoots{{factoryRootName, factoryFolder.getFullPathName()},
                                              {userRootName, userFolder.getFullPathName()}});
    treeBrowser->pathBoxHeight = pathBoxHeight;
    treeBrowser->pathBoxGap = pathBoxGap;
    treeBrowser->setRoot (userFolder);

    treeBrowser->getFileTree().addListener (this);
    treeBrowser->getFileTree().setLookAndFeel (look.get());

    addAndMakeVisible (*treeBrowser);
    resized();
}

void IRFileBrowser::openFolderOfCurrentImpulse()
{
    const auto item = arrangement.getItem (0);

    if (item == nullptr)
    {
        treeBrowser->setRoot (factoryDirectory);
        return;
    }

    const auto& location = item->location;
    juce::String errorText;
    const auto resolved = location.resolveFile (errorText);

    if (userDirectory != juce::File() && juce::File::isAbsolutePath (resolved) &&
        juce::File (resolved).isAChildOf (userDirectory))
    {
        treeBrowser->setRoot (userDirectory);
        return;
    }

    auto* library = location.getFields().referenceCallback;
    const auto libraryPath = library != nullptr ? library->getBaseDirectoryPath() : juce::String();

    if (juce::File::isAbsolutePath (libraryPath) && juce::File (libraryPath).isDirectory())
        treeBrowser->setRoot (juce::File (libraryPath));
    else
        treeBrowser->setRoot (factoryDirectory);
}

void IRFileBrowser::selectCurrentImpulse()
{
    remembersState = true;
    showCurrentImpulse();
}

// Leaves remembersState alone, so that the constructor can call it without causing the opening
// state to be stored.
void IRFileBrowser::showCurrentImpulse()
{
    openFolderOfCurrentImpulse();

    const auto paths = arrangement.getDistinctFilePaths();

    if (paths.isEmpty() || ! juce::File::isAbsolutePath (paths[0]))
        return;

    // One retry per path token: each tick can open one more folder on the way.
    juce::StringArray tokens;
    // "/ir/Halls/Big.wav" gives 4 tokens, as the empty text before the first slash counts too.
    tokens.addTokens (paths[0], "/", {});

    auto* timer = new FileTreeBrowser::SelectDeeplyNestedFileTimer (
        juce::File (paths[0]), treeBrowser->getFileTree(), tokens.size());
    timer->startTimer (FileTreeBrowser::SelectDeeplyNestedFileTimer::intervalMs);
}

//==============================================================================
juce::PopupMenu IRFileBrowser::createOptionsMenu()
{
    juce::PopupMenu menu;
    // The default, on, must be the same here, in optionsMenuItemChosen and in fileClicked, or the
    // tick, the toggle and the click would disagree while nothing is stored.
    menu.addItem (clickToLoadItem, "Click to Load", true,
                  settings.getBoolProperty (clickToLoadSettingKey, true));
    menu.addItem (clickToLoadNoteItem,
                  "If 'Click to Load' is enabled, the impulse will be automatically replaced.", false, false);
    menu.addItem (dragNoteItem,
                  "Otherwise you can drag files into the routing array, to stack multiply files.", false,
                  false);
    menu.addSeparator();
    menu.addItem (autoSelectItem, "Auto L/R Select", true,
                  settings.getBoolProperty (setSelectSettingKey, true));
    menu.addItem (autoSelectNoteItem,
                  "Automatically load 'true stereo' impulse sets like 'Room L.wav' 'Room R.wav'", false,
                  false);
    return menu;
}

void IRFileBrowser::showOptionsMenu (juce::Button& button)
{
    createOptionsMenu().showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&button),
        [browser = juce::Component::SafePointer<IRFileBrowser> (this)] (int result)
        {
            if (browser != nullptr)
                browser->optionsMenuItemChosen (result);
        });
}

void IRFileBrowser::optionsMenuItemChosen (int itemId)
{
    const auto toggle = [this] (const juce::Identifier& key)
    { settings.setBoolProperty (key, ! settings.getBoolProperty (key, true)); };

    if (itemId == clickToLoadItem)
        toggle (clickToLoadSettingKey);
    else if (itemId == autoSelectItem)
        toggle (setSelectSettingKey);
}

//==============================================================================
void IRFileBrowser::fileClicked (const juce::File& file, const juce::MouseEvent&)
{
    // The click has selected the item already.
    remembersState = true;
    // Comes before the early return, so a click on a folder, or with Click to Load off, also saves
    // the tree. Each call restarts the second, so quick clicks lead to one save.
    startTimer (saveDelayMs);

    if (! settings.getBoolProperty (clickToLoadSettingKey, true) || ! file.existsAsFile())
        return;

    juce::Array<juce::File> files;

    if (settings.getBoolProperty (setSelectSettingKey, true))
        findTrueStereoSet (file, files);

    if (files.isEmpty())
        files.add (file);

    juce::StringArray paths;

    for (const auto& member : files)
        paths.add (member.getFullPathName());

    mainData.loadImpulseFiles (paths);
}

// The first search that succeeds ends the chain, so at most one set is added. The four letters
// must go before the pair: "Hall L.R.wav" also ends in "R", and with "Hall L.L.wav" beside it the
// pair search would take those two and leave out the rest of the set.
void IRFileBrowser::findTrueStereoSet (const juce::File& file, juce::Array<juce::File>& set)
{
    addFourFileSet (file, fourFileLetters, set) || addStereoPair (file, pairLetters, set) ||
        addStereoPair (file, pairChannelNumbers, set) || addFourFileSet (file, fourFileDigits, set);
}

juce::File IRFileBrowser::findSiblingWithSuffix (const juce::File& file, const juce::String& suffix,
                                                 const juce::String& replacement)
{
    // A dot that begins the file name belongs to the name (juce::File would call it an extension).
    const auto fileName = file.getFileName();
    // For "Hall L.R.wav" the last dot splits off ".wav" and leaves "Hall L.R". A name without a
    // dot gives -1, stays whole and has an empty extension.
    const auto dot = fileName.lastIndexOfChar ('.');
    const auto name = dot > 0 ? fileName.substring (0, dot) : fileName;
    const auto extension = fileName.substring (name.length());

    if (! name.endsWithIgnoreCase (suffix))
        return {};

    // Counted in characters, not bytes.
    const auto base = name.dropLastCharacters (suffix.length());

    // The replacement is tried wholly in upper or wholly in lower case; the base and the extension
    // keep the given file's spelling.
    for (const auto& cased : {replacement.toUpperCase(), replacement.toLowerCase()})
        if (const auto candidate = file.getSiblingFile (base + cased + extension); candidate.existsAsFile())
            return candidate;

    return {};
}

//==============================================================================
void IRFileBrowser::selectionChanged()
{
    // The arrow keys choose as a click does.
    if (treeBrowser->getFileTree().isHandlingKeyPress())
        remembersState = true;

    if (remembersState)
        startTimer (saveDelayMs);
}

void IRFileBrowser::timerCallback()
{
    // A juce::Timer repeats until stopped, so this makes it fire once for each arming.
    stopTimer();
    settings.setFileBrowserOpennessState (treeBrowser->getOpennessState());
}

void IRFileBrowser::resized()
{
    if (treeBrowser != nullptr)
        treeBrowser->setBounds (getLocalBounds());
}

} // namespace VantLib
