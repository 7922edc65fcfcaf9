/*
 * Runs the installer from the command line to the closing box. The constructor loads and checks
 * the package, reads its metadata, creates the rows and shows the licence; the command message
 * posted on agreement then fills in the folders. Both flows plan first, ask for confirmation, work
 * through the rows in order and end in finishFlow or cancelFlow. Everything shares quitRequested:
 * a quit is only a request, so code keeps running after it, but no further box appears and the
 * first failure keeps its return value.
 */
#include "installer/MainContentComponent.h"

#include "installer/LibraryInstaller.h"
#include "installer/LicenseScreen.h"
#include "installer/MyLookAndFeel.h"
#include "installer/PluginBundleInstaller.h"
#include "installer/ProgressComponent.h"
#include "installer/SearchFileThread.h"
#include "shared/SystemInformation.h"

#include <juce_cryptography/juce_cryptography.h>

#include <sys/stat.h>

#include <vector>

using VantLib::Platform::FolderLocations;

namespace
{
// The settings of a run for all users live below the all-users root only; a run for one user
// keeps them with the user's own settings.
FolderLocations settingsLocations (const InstallerEnvironment& environment)
{
    if (environment.isForAllUsers())
        return {{}, {}, {}, environment.allUsersRoot};

    return environment.currentUserLocations;
}

void runMessageLoopBriefly()
{
    // The flows hold the message thread, so without this pause of 50 ms the progress display would
    // not be redrawn. Clicks can be delivered here too, which is why buttonClicked checks
    // flowRunning.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

// The item itself, links not followed.
std::optional<struct stat> statusOf (const juce::File& item)
{
    struct stat info
    {
    };

    // Any failure of lstat gives no value, so callers treat an item that cannot be examined like
    // one that does not exist.
    if (::lstat (item.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;

    return info;
}

// What an installation replaces: a file's size, or the sum of the regular files below a folder,
// found without following links. A link itself counts nothing.
juce::int64 sizeOfExisting (const juce::File& target)
{
    const auto status = statusOf (target);

    if (! status || S_ISLNK (status->st_mode))
        return 0;

    if (! S_ISDIR (status->st_mode))
        return status->st_size;

    juce::Array<juce::File> found;
    SearchFileThread::find (target, found, juce::File::findFiles, true, "*");
    juce::int64 total = 0;

    // Each file is examined again, so links found by the search, and files that vanished since,
    // add nothing. Two files of 300 and 200 bytes plus a link give 500.
    for (const auto& file : found)
        if (const auto fileStatus = statusOf (file); fileStatus && S_ISREG (fileStatus->st_mode))
            total += fileStatus->st_size;

    return total;
}

// JUCE's SVG parser decodes a picture element's data or linked file with its own picture
// readers, which no outside picture may reach: every one goes, at any depth, whatever its prefix.
void removePictureElements (juce::XmlElement& svg)
{
    // A list of elements still to visit replaces recursion, so deeply nested input cannot exhaust
    // the call stack.
    std::vector<juce::XmlElement*> toVisit{&svg};

    while (! toVisit.empty())
    {
        auto* parent = toVisit.back();
        toVisit.pop_back();

        for (auto* child = parent->getFirstChildElement(); child != nullptr;)
        {
            // The next sibling has to be fetched first, because removing the child with true also
            // deletes it. A removed element takes its descendants with it, so it is not visited.
            auto* next = child->getNextElement();

            if (child->getTagNameWithoutNamespace().equalsIgnoreCase ("image"))
                parent->removeChildElement (child, true);
            else
                toVisit.push_back (child);

            child = next;
        }
    }
}
} // namespace

MainContentComponent::MainContentComponent (const juce::String& commandLineText, MyLookAndFeel* laf,
                                            const InstallerEnvironment& runEnvironment)
    : environment (runEnvironment)
    , progressComponent (std::make_unique<ProgressComponent>())
    , commandLine (commandLineText)
    , properties (settingsLocations (runEnvironment))
    , lookAndFeel (laf)
    , locations (runEnvironment.currentUserLocations)
{
    jassert (environment.presenter != nullptr);

    // This may already show a box, so the presenter has to be in the environment by now. It also
    // settles the user and locations that the later steps use.
    readCommandLine();

    for (auto* button : {&cancelButton, &installButton, &uninstallButton})
        button->addListener (this);

    addAndMakeVisible (cancelButton);
    addAndMakeVisible (installButton);
    addChildComponent (uninstallButton);
    // Stays disabled until handleCommandMessage has looked for install records.
    uninstallButton.setEnabled (false);

    addChildComponent (logEditor);
    logWindow.setContentNonOwned (&logEditor, false);
    logEditor.setMultiLine (true, true);
    logEditor.setFont (juce::Font (12.0f));
    logWindow.setBounds (100, 100, 400, 400);
    logWindow.setResizable (true, true);

    // The order matters: the metadata is read from the package, and the rows use both the product
    // name and the list of entries. None of these steps stops the constructor on failure; they
    // request a quit and leave empty values behind.
    loadPackage();
    readMetadata();
    createRows();

    licenseText = readZipEntryAsString ("metaData/license.txt");

    if (licenseText.isEmpty())
        fail ("missing licenseTxt", 2003);

    licenseScreen = std::make_unique<LicenseScreen> (licenseText, *this);
    addAndMakeVisible (*licenseScreen);

    createLogo();

    addChildComponent (*progressComponent);
    // Setting the size calls resized, which uses licenseScreen and progressComponent without
    // testing them, so both must exist before this line.
    setSize (800, 600);
}

MainContentComponent::~MainContentComponent()
{
    // The window only refers to the editor, so it is detached before the members are destroyed.
    logWindow.clearContentComponent();
}

//==============================================================================
juce::StringArray MainContentComponent::splitCommandLine (const juce::String& text)
{
    juce::StringArray tokens;
    // Only double quotes hold a token together, and they remain part of it until the loop below
    // strips them: user "/home/my user" gives "user" and "/home/my user". Empty strings from
    // repeated separators are removed before the stripping, so an argument written as "" survives
    // as an empty token and the ones after it keep their positions.
    tokens.addTokens (text.trim(), " \n\r\t", "\"");
    tokens.removeEmptyStrings (false);

    for (auto& token : tokens)
    {
        if (token.startsWithChar ('"') || token.startsWithChar ('\''))
        {
            token = token.substring (1);

            if (token.endsWithChar ('"') || token.endsWithChar ('\''))
                token = token.dropLastCharacters (1);
        }
    }

    return tokens;
}

bool MainContentComponent::isPlainFileName (const juce::String& name)
{
    // The dot rules refuse "..", hidden names and any name with two dots in a row, such as "a..b";
    // the loop refuses path separators and control characters. "Piano 2" passes.
    if (name.isEmpty() || name.startsWithChar ('.') || name.startsWithChar ('~') || name.contains (".."))
        return false;

    for (auto character : name)
        if (character == '/' || character == '\\' || character < 0x20 || character == 0x7f)
            return false;

    return true;
}

void MainContentComponent::readCommandLine()
{
    if (! environment.isForAllUsers())
    {
        // A run for one user installs for the account running it, whatever the command line says.
        userName = environment.currentUserName;
        userHome = locations.getHomeFolder().getFullPathName();
        return;
    }

    const auto tokens = splitCommandLine (commandLine);
    // The first token is the user's name and the second the home folder. Reading past the end of a
    // StringArray gives an empty string, so missing arguments reach the checks below as empty
    // values.
    userName = tokens[0];
    userHome = tokens[1];

    // This may clear userHome, so it has to run before the locations are built from it.
    checkUserHome();

    if (userName.isEmpty())
        fail ("Couldn't detect username. Please contact support.", 1001);
    else
        ownerAccount = UserAccount::find (userName);

    // The command line tells the folders of that user; the running account's variables do not.
    locations = FolderLocations (userHome.isEmpty() ? juce::File() : juce::File (userHome), {}, {},
                                 environment.allUsersRoot);
}

void MainContentComponent::checkUserHome()
{
    // The leading slash is tested first because juce::File expects an absolute path.
    if (userHome.startsWithChar ('/') && juce::File (userHome).isDirectory())
        return;

    const auto answer = showBox ({juce::MessageBoxIconType::QuestionIcon,
                                  "Something went wrong",
                                  "Couldn't detect user directory: '" + userHome +
                                      "'. Please contact support.\nDo you want to continue the installation?",
                                  {"Yes", "No"}});

    // Answer 1 is "No", but it is also what showBox gives for this box once a quit was requested.
    // The second test keeps 1000 from replacing a return value set earlier.
    if (answer == 1 && ! quitRequested)
    {
        environment.setReturnValue (1000);
        quit();
    }

    // Without a home folder no owners are changed.
    userHome = {};
}

// The archive reads straight from packageData, because the stream is created with false and makes
// no copy. The block must therefore stay alive and unchanged for as long as package is used, and
// any reset has to happen before the stream is made.
void MainContentComponent::loadPackage()
{
    const auto packageFile = environment.bundleFolder.getChildFile ("Contents/Resources/data.zip");

    if (environment.bundleFolder == juce::File() || ! packageFile.existsAsFile())
        fail ("Can't locate resources", 1998);
    else if (! packageFile.loadFileAsData (packageData))
        packageData.reset();

    // A missing or unreadable file arrives here as empty data and is caught by the comparison
    // below. For a missing file the quit is already requested, so the second failure is silent and
    // the return value stays 1998; an unreadable one ends with 1999.
    const auto expected = environment.expectedDigest;
    const auto computed = juce::SHA256 (packageData).toHexString();

    // Bytes that are not the shipped package are never parsed: the start-up goes on over an
    // empty archive.
    if (computed != expected)
    {
        fail ("Checksum Error\n" + expected + "\n" + computed, 1999);
        packageData.reset();
    }

    package = std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (packageData, false), true);

    for (int i = 0; i < package->getNumEntries(); ++i)
        logText << package->getEntry (i)->filename << "\n";
}

void MainContentComponent::readMetadata()
{
    // The text is used exactly as stored. A line break at the end of this entry would make
    // isPlainFileName refuse the name, since it counts as a control character.
    productName = readZipEntryAsString ("metaData/productName.txt");

    if (productName.isEmpty())
    {
        fail ("missing productName", 2000);
    }
    else if (! isPlainFileName (productName))
    {
        // The name becomes part of folder names: never use one that could lead elsewhere.
        productName = {};
        fail ("invalid productName", 2000);
    }

    fullName = readZipEntryAsString ("metaData/FullName.txt");

    // The full name is optional and falls back to the product name, whereas the other entries read
    // here end the run when empty.
    if (fullName.isEmpty())
        fullName = productName;

    productNameAdd = readZipEntryAsString ("metaData/productNameAdd.txt");

    if (productNameAdd.isEmpty())
        fail ("missing productNameAdd", 2001);

    version = readZipEntryAsString ("metaData/version.txt");

    if (version.isEmpty())
        fail ("missing version", 2002);

    logText << "username:'" << userName << "'\n"
            << "Version: " << version << "\n"
            << "ProductName: " << productName << "\n"
            << "FullName: " << fullName << "\n"
            << "ProductNameAdd: " << productNameAdd << "\n";

    if (environment.isForAllUsers() && userName.isNotEmpty() && ! ownerAccount)
        logText << "unknown user:'" << userName << "', file owners stay unchanged\n";
}

void MainContentComponent::createRows()
{
    // The library and VST rows appear only when the package has entries for them; the other three
    // are always created. The order of adding also sets each row's place in the window and its
    // turn in both flows.
    const auto anyEntryBeginsWith = [this] (const juce::String& start)
    {
        for (int i = 0; i < package->getNumEntries(); ++i)
            if (package->getEntry (i)->filename.startsWith (start))
                return true;

        return false;
    };

    if (anyEntryBeginsWith ("ContentLibrary"))
        installers.add (new LibraryInstaller (*this));

    installers.add (new PlugLocationInstallerMAC_AudioUnit (*this));

    if (anyEntryBeginsWith ("VST/"))
        installers.add (new PlugLocationInstallerMAC_VST (*this));

    installers.add (new PlugLocationInstallerMAC_VST3 (*this));
    installers.add (new PlugLocationInstallerMAC_AAX (*this));

    for (auto* row : installers)
        addAndMakeVisible (row);
}

void MainContentComponent::createLogo()
{
    const auto index = package->getIndexOfFileName ("metaData/logo.svg");
    std::unique_ptr<juce::InputStream> stream (index >= 0 ? package->createStreamForEntry (index) : nullptr);

    // Read as SVG only, without its pictures: JUCE would hand any other bytes to its picture
    // readers (GIF among them), and a package comes from outside.
    if (stream != nullptr)
    {
        // Gives nothing unless the outermost element is "svg", so other content leads to the text
        // logo below.
        if (const auto svg = juce::parseXMLIfTagMatches (stream->readEntireStreamAsString(), "svg"))
        {
            removePictureElements (*svg);
            logo = juce::Drawable::createFromSVG (*svg);
        }
    }

    // The full name is drawn as an outline when the entry is missing, is not SVG or yields no
    // drawing, so there is something to paint in each case.
    if (logo == nullptr)
    {
        juce::GlyphArrangement glyphs;
        const auto font =
            lookAndFeel != nullptr ? juce::Font (lookAndFeel->getDisplayTypeface()) : juce::Font();
        glyphs.addLineOfText (font.withHeight (30.0f), fullName, 0.0f, 30.0f);

        juce::Path outline;
        glyphs.createPath (outline);

        auto fallback = std::make_unique<juce::DrawablePath>();
        fallback->setPath (outline);
        fallback->setFill (juce::Colour (0xffffffff));
        logo = std::move (fallback);
    }

    // Tests the stream and not the logo: only an entry that could not be opened ends the run,
    // while one that was opened but gave no drawing merely shows the name as text.
    if (stream == nullptr)
        fail ("missing logo", 2004);
}

juce::String MainContentComponent::readZipEntryAsString (const juce::String& entryName) const
{
    if (package == nullptr)
        return {};

    for (int i = 0; i < package->getNumEntries(); ++i)
    {
        // The name must match exactly, and the first match decides even if it cannot be opened.
        // Missing, unreadable and empty entries all give an empty string, which the callers handle
        // alike.
        if (package->getEntry (i)->filename != entryName)
            continue;

        if (std::unique_ptr<juce::InputStream> stream (package->createStreamForEntry (i)); stream != nullptr)
            return stream->readEntireStreamAsString();

        return {};
    }

    return {};
}

//==============================================================================
int MainContentComponent::showBox (const MessagePresenter::Box& box)
{
    // After a quit the last button counts as the answer without a box being shown. For {"Install
    // Now!", "Cancel"} that is 1, so a flow that was about to ask takes the declining path.
    if (quitRequested)
        return box.buttons.size() - 1;

    return environment.presenter->show (box);
}

void MainContentComponent::quit()
{
    // The flag is set here and not by the environment, so everything still running on the way back
    // to the message loop sees it at once.
    quitRequested = true;
    environment.quit();
}

void MainContentComponent::fail (const juce::String& message, int exitCode, const juce::String& title)
{
    if (quitRequested)
        return;

    // The box has to come before quit, because showBox shows nothing once quitRequested is set.
    showBox ({juce::MessageBoxIconType::InfoIcon, title, message, {"OK"}});
    environment.setReturnValue (exitCode);
    quit();
}

//==============================================================================
void MainContentComponent::addLogLine (const juce::String& line)
{
    if (logEditor.isVisible())
    {
        logEditor.setText (logEditor.getText() + line + "\n", true);
        logEditor.moveCaretToEnd();
    }

    // A repeated line changes nothing on screen, so it also skips the 50 ms that a redraw costs.
    if (line != progressComponent->statusText)
    {
        progressComponent->statusText = line;
        progressComponent->repaint();
        runMessageLoopBriefly();
    }
}

void MainContentComponent::showProgressStep (int row, int numRows)
{
    // The value marks the start of a row: with four rows it runs 0, 0.25, 0.5, 0.75, and
    // showProgressEnd sets the full 1. numRows must not be 0, which holds for the callers because
    // they call this from inside their loops over the rows.
    const auto value = (float) row / (float) numRows;
    progressComponent->setVisible (value < 1.0f);
    progressComponent->progress = value;
    progressComponent->repaint();
    runMessageLoopBriefly();
}

void MainContentComponent::showProgressEnd()
{
    progressComponent->setVisible (false);
    progressComponent->progress = 1.0f;
    progressComponent->repaint();
    runMessageLoopBriefly();
}

//==============================================================================
void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff001f36));

    g.setFont (juce::Font (16.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    g.drawFittedText (productNameAdd + " " + version, 0, 80, 800, 20, juce::Justification::centred, -1, 0.0f);

    if (logo != nullptr)
        logo->drawWithin (g, {100.0f, 20.0f, 600.0f, 50.0f}, juce::RectanglePlacement::centred, 1.0f);
}

void MainContentComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto top = juce::jmin (h, 100);

    licenseScreen->setBounds (0, top, w, h - top);
    cancelButton.setBounds (10, h - 90, w / 2 - 15, 80);
    installButton.setBounds (w / 2 + 5, h - 90, w / 2 - 15, 80);
    uninstallButton.setBounds (w - 100, 80, 90, 20);

    // At a height of 600 the pitch is 133, so the three lines of rows start at 110, 243 and 376
    // and end by 499, above the buttons at 510. That leaves room for six rows, and createRows adds
    // at most five.
    const auto rowPitch = (h - 200) / 3;

    // Even indexes go left and odd ones right, so two neighbouring rows share a line.
    for (int i = 0; i < installers.size(); ++i)
        installers[i]->setBounds (i % 2 == 0 ? 10 : w / 2 + 5, 110 + (i / 2) * rowPitch, w / 2 - 15,
                                  rowPitch - 10);

    progressComponent->setBounds (juce::Rectangle<int> (400, 100).withCentre ({w / 2, h / 2}));
}

void MainContentComponent::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown() && event.mods.isAltDown())
        showLogWindow();
}

void MainContentComponent::showLogWindow()
{
    // The text is built anew each time from logText. Lines that addLogLine appended to the editor
    // are not in logText and disappear when the window is opened again.
    logEditor.setText (
        VantLib::getSystemReport ("\r\n") + "\n" + "CommandLine:" + commandLine + "\n" + logText, true);
    logEditor.moveCaretToEnd();
    logWindow.setVisible (true);
}

//==============================================================================
void MainContentComponent::handleCommandMessage (int)
{
    auto* settings = getRunSettings();

    for (int i = 0; i < installers.size(); ++i)
    {
        auto& row = *installers.getUnchecked (i);
        showProgressStep (i, installers.size());

        if (row.isLibrary())
            row.addAndMakeVisible (*row.hideSettingsComponent);

        row.storedLocation = settings->getValue (row.getInstallLocationKey());

        // The plain key is only a second choice, used when the row's own key holds no value.
        if (row.storedLocation.isEmpty())
            row.storedLocation = settings->getValue ("InstallLocation_" + row.getSettingsKeyId());

        const auto offer = row.findInstallFolder();
        // Only an absolute path is offered; any other text, the empty one included, gives the
        // chooser an empty file. Without dontSendNotification, filling it in would look like a
        // choice made by the user.
        row.folderChooser.setCurrentFile (offer.startsWithChar ('/') ? juce::File (offer) : juce::File(),
                                          true, juce::dontSendNotification);

        if (const auto name = row.getDisplayName(); row.enableToggle.getButtonText() != name)
            row.enableToggle.setButtonText (name);

        // Rows of kinds this system has no folder for take part in nothing.
        if (row.isEnabled() && ! packageHoldsFolder (row.getPackageFolder()))
        {
            // The message lists every entry name, so the actual content can be compared with the
            // folder that was expected. The loop continues after the failure, but further rows
            // show no box.
            juce::String entries;

            for (int e = 0; e < package->getNumEntries(); ++e)
                entries << package->getEntry (e)->filename << "\n";

            fail ("Please contact support:\n\npath not found:\n" + row.getPackageFolder() +
                      "\n\nzip content:\n" + entries,
                  3000, "Internal Error");
        }
    }

    showProgressEnd();

    // "Uninstall" is offered only for what this installer recorded.
    juce::StringArray foldersToCreate, targetsToCreate, removable;
    // With false the last list receives only enabled rows whose target is a real folder with an
    // install record. The other two lists are not used here.
    planInstallation (false, foldersToCreate, targetsToCreate, removable);
    uninstallButton.setVisible (true);
    uninstallButton.setEnabled (! removable.isEmpty());
}

VantLib::SafePropertiesFile* MainContentComponent::getRunSettings()
{
    return properties.getSettingsFile (isForAllUsers() ? InstarroProperties::Scope::allUsers
                                                       : InstarroProperties::Scope::currentUser);
}

bool MainContentComponent::packageHoldsFolder (const juce::String& folder) const
{
    // A matching start is enough, because an archive may hold files below a folder without an
    // entry for the folder itself.
    for (int i = 0; i < package->getNumEntries(); ++i)
        if (package->getEntry (i)->filename.startsWith (folder))
            return true;

    return false;
}

//==============================================================================
InstallationReport::SpaceFigures MainContentComponent::planInstallation (bool install,
                                                                         juce::StringArray& foldersToCreate,
                                                                         juce::StringArray& targetsToCreate,
                                                                         juce::StringArray& targetsToReplace)
{
    InstallationReport::SpaceFigures figures;

    for (int i = 0; i < installers.size(); ++i)
    {
        auto& row = *installers.getUnchecked (i);
        showProgressStep (i, installers.size());
        const auto chosen = row.getChosenFolder();

        // A row without a folder installs and removes nothing.
        if (! row.enableToggle.getToggleState() || chosen == juce::File())
            continue;

        if (! chosen.isDirectory())
            foldersToCreate.add (chosen.getFullPathName());

        const auto target = row.getTargetFolder();
        const auto path = target.getFullPathName();
        const auto status = statusOf (target);
        // Rows on the same volume share one entry, so their needs add up. The entry is created on
        // first use, with required at 0 and free at -1.
        auto& space = figures[nameVolumeOf (target)];

        if (! status)
            targetsToCreate.add (path);

        if (! install)
        {
            // Removal lists a target only if it is a folder, not a link to one, and has a readable
            // install record. No sizes are gathered in this mode.
            if (status && S_ISDIR (status->st_mode) && row.readInstallRecord().record)
                targetsToReplace.add (path);

            continue;
        }

        // A negative value means not yet measured. measureFreeSpace does not return less than 0,
        // so each volume is measured once, even when it is full.
        if (space.free < 0)
            space.free = measureFreeSpace (target);

        space.required += row.getPackageBytes();

        if (status)
        {
            targetsToReplace.add (path);
            // What is replaced counts as room gained: a package of 300 MB over an existing 200 MB
            // requires 100 MB, and a smaller package can make the sum negative.
            space.required -= sizeOfExisting (target);
        }
    }

    showProgressEnd();
    return figures;
}

juce::String MainContentComponent::nameVolumeOf (const juce::File& item) const
{
    // The target often does not exist yet, so the nearest existing folder above it names the
    // volume. The root is its own parent, which ends the search with an empty name.
    for (auto folder = item;; folder = folder.getParentDirectory())
    {
        if (folder.exists())
            return environment.volumes->getVolumeName (folder);

        if (folder.getParentDirectory() == folder)
            return {};
    }
}

juce::int64 MainContentComponent::measureFreeSpace (const juce::File& item) const
{
    auto folder = item;

    // Climbs at most five levels to find an existing folder to measure.
    for (int step = 0; step < 5 && ! folder.exists(); ++step)
        folder = folder.getParentDirectory();

    // A volume that cannot be measured counts as having no space. The limit at 0 also covers a
    // nearly full disk: 5 MiB available less the reserve of 10 MiB gives 0, not -5 MiB.
    const auto available = environment.volumes->getAvailableBytes (folder).value_or (0);
    return juce::jmax ((juce::int64) 0, available - reservedBytes);
}

void MainContentComponent::buttonClicked (juce::Button* button)
{
    if (flowRunning)
        return;

    if (button == &cancelButton)
    {
        quit();
        return;
    }

    // Saved because all three buttons are switched off for the flow. If the user declines,
    // uninstalling must become available again only if it was before.
    const auto uninstallWasEnabled = uninstallButton.isEnabled();
    flowRunning = true;

    for (auto* b : {&cancelButton, &installButton, &uninstallButton})
        b->setEnabled (false);

    if (button == &installButton)
        runInstallFlow();
    else if (button == &uninstallButton)
        runUninstallFlow();

    flowRunning = false;

    // Back to idle, unless the flow ended the program.
    if (! quitRequested)
    {
        cancelButton.setEnabled (true);
        installButton.setEnabled (true);
        uninstallButton.setEnabled (uninstallWasEnabled);
    }
}

void MainContentComponent::runInstallFlow()
{
    using Icon = juce::MessageBoxIconType;
    juce::StringArray foldersToCreate, targetsToCreate, targetsToReplace;
    // Planning comes before any change, so the listing describes the disk as the user knows it and
    // the space check can still stop the flow.
    const auto figures = planInstallation (true, foldersToCreate, targetsToCreate, targetsToReplace);
    const auto listing =
        InstallationReport::getListingText (foldersToCreate, targetsToCreate, targetsToReplace);
    const auto space = InstallationReport::getSpaceReport (figures);

    // Too little space ends the flow but not the program: nothing was written, and the user can
    // choose other folders and try again.
    if (space.isShortOfSpace)
    {
        showBox ({Icon::InfoIcon, "Not Enough Space!", space.text + "\n" + listing, {"OK"}});
        return;
    }

    if (showBox ({Icon::QuestionIcon,
                  "Please confirm the installation settings:",
                  listing + "\n" + space.text + "\n",
                  {"Install Now!", "Cancel"}}) != 0)
        return;

    for (int i = 0; i < installers.size(); ++i)
    {
        showProgressStep (i, installers.size());

        // A false result stops the whole run, and nothing here undoes the rows already installed.
        // Errors that should not stop the others are kept in finishedWithErrors and reported by
        // finishFlow.
        if (! installers[i]->installFromPackage())
        {
            cancelFlow ("Installation canceled!", 4000);
            return;
        }

        // The empty line clears the status, so the next row's first message counts as new even if
        // it repeats the last one.
        addLogLine ({});
    }

    finishFlow ("Installation has finished!", 4000);
}

void MainContentComponent::runUninstallFlow()
{
    using Icon = juce::MessageBoxIconType;
    juce::StringArray foldersToCreate, targetsToCreate, targetsToRemove;
    planInstallation (false, foldersToCreate, targetsToCreate, targetsToRemove);

    // With nothing to remove the question is still asked, only with an empty text.
    const auto text = targetsToRemove.isEmpty() ? juce::String()
                                                : "The following files will be removed:\n" +
                                                      InstallationReport::joinLines (targetsToRemove) + "\n";

    if (showBox ({Icon::QuestionIcon, "Uninstalling: ", text, {"Uninstall Now!", "Cancel"}}) != 0)
        return;

    for (int i = 0; i < installers.size(); ++i)
    {
        auto& row = *installers.getUnchecked (i);
        showProgressStep (i, installers.size());

        if (row.enableToggle.getToggleState())
        {
            // A name as short as "" or ".." could lead to the chosen folder itself or the one
            // above it, so the flow stops before this row removes anything. Rows handled earlier
            // stay removed.
            if (const auto bundleName = row.getBundleName(); bundleName.length() <= 2)
            {
                showBox ({Icon::InfoIcon,
                          "Internal Error",
                          "Please contact support: Error Number: 28654\n" + bundleName,
                          {"OK"}});
                cancelFlow ("Uninstallation canceled!", 4001);
                return;
            }

            if (! row.removeInstalledFiles())
            {
                cancelFlow ("Uninstallation canceled!", 4001);
                return;
            }

            // Reached only when the removal ran to its end; single errors show in the row's status
            // and do not keep the next rows from being handled.
            row.statusText = row.finishedWithErrors ? "finished with errors" : "finished";
            row.repaint();
        }

        addLogLine ({});
    }

    finishFlow ("Uninstallation has finished!", 4001);
}

void MainContentComponent::finishFlow (const juce::String& title, int errorReturnValue)
{
    showProgressEnd();
    installButton.setEnabled (false);
    uninstallButton.setEnabled (false);

    juce::String failedRows;

    // One row with errors is enough to set the caller's value, 4000 for installing or 4001 for
    // uninstalling. Without any, the return value is left as it is.
    for (auto* row : installers)
        if (row->finishedWithErrors)
            failedRows << row->getDisplayName() << "\n";

    const auto text = failedRows.isEmpty() ? juce::String() : "Errors occurred:\n" + failedRows;
    showBox ({juce::MessageBoxIconType::InfoIcon, title, text, {"OK"}});

    // A run that could not write everything must not look like a success to whoever started it.
    if (failedRows.isNotEmpty())
        environment.setReturnValue (errorReturnValue);

    quit();
}

void MainContentComponent::cancelFlow (const juce::String& title, int returnValue)
{
    showProgressEnd();
    // The box comes before quit, which would silence it. Unlike finishFlow, this sets the return
    // value in every case, since a canceled run does not count as success even when no row
    // reported errors.
    showBox ({juce::MessageBoxIconType::InfoIcon, title, {}, {"OK"}});
    environment.setReturnValue (returnValue);
    quit();
}
