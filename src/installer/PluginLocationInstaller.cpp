#include "installer/PluginLocationInstaller.h"

#include "installer/SearchFileThread.h"

namespace
{
constexpr const char* makerFolderName = "Kelvarn";

// A path text that is not empty and names an existing directory. Only absolute paths count: a
// relative one would depend on the program's working directory.
bool isExistingFolder (const juce::File& folder)
{
    return folder != juce::File() && folder.isDirectory();
}

juce::File folderFromText (const juce::String& path)
{
    return path.startsWithChar ('/') ? juce::File (path) : juce::File();
}
} // namespace

MainContentComponent::PluginLocationInstaller::PluginLocationInstaller (MainContentComponent& view)
    : owner (view)
    , hideSettingsComponent (std::make_unique<HideSettingsComponent> (view))
{
    addAndMakeVisible (folderChooser);
    addAndMakeVisible (enableToggle);

    enableToggle.setWantsKeyboardFocus (false);
    enableToggle.setToggleState (true, juce::dontSendNotification);
    enableToggle.setColour (juce::ToggleButton::textColourId, juce::Colour (0xffffffff));
}

MainContentComponent::PluginLocationInstaller::~PluginLocationInstaller() = default;

juce::String MainContentComponent::PluginLocationInstaller::getDisplayName() const
{
    return getFormatName() + (is64Bit() ? " 64bit" : " 32bit") + (isEnabled() ? "" : " (not enabled)");
}

juce::String MainContentComponent::PluginLocationInstaller::getSettingsKeyId() const
{
    return getFormatName() + (is64Bit() ? "_64" : "_32");
}

juce::String MainContentComponent::PluginLocationInstaller::getPackageFolder() const
{
    return getFormatName() + (is64Bit() ? " 64bit" : " 32bit") + "/" + getBundleName();
}

juce::File MainContentComponent::PluginLocationInstaller::getTargetFolder() const
{
    // Without a folder the chooser would answer the working directory.
    if (! folderChooser.getCurrentFileText().startsWithChar ('/'))
        return {};

    return folderChooser.getCurrentFile().getChildFile (getBundleName());
}

juce::String MainContentComponent::PluginLocationInstaller::getInstallLocationKey() const
{
    return "InstallLocation_" + owner.productName + "_" + getSettingsKeyId();
}

void MainContentComponent::PluginLocationInstaller::disable()
{
    setEnabled (false);
    enableToggle.setToggleState (false, juce::dontSendNotification);
}

juce::File MainContentComponent::PluginLocationInstaller::getFolderForRun (
    VantLib::Platform::FolderLocations::Kind allUsersKind,
    VantLib::Platform::FolderLocations::Kind userKind) const
{
    return owner.getLocations().getFolder (owner.isForAllUsers() ? allUsersKind : userKind);
}

juce::String MainContentComponent::PluginLocationInstaller::searchBundleParent (const juce::File& folder)
{
    juce::Array<juce::File> found;
    SearchFileThread::find (folder, found, juce::File::findDirectories, true, getBundleName());
    return found.isEmpty() ? juce::String() : found.getFirst().getParentDirectory().getFullPathName();
}

juce::String MainContentComponent::PluginLocationInstaller::findPluginFolder (const juce::File& systemFolder,
                                                                              const juce::File& userFolder,
                                                                              bool useMakerSubFolder)
{
    const auto stored = folderFromText (storedLocation);
    const auto storedExists = isExistingFolder (stored);

    if (storedExists && stored.getChildFile (getBundleName()).isDirectory())
    {
        owner.addLogLine ("File found in old location");
        return stored.getFullPathName();
    }

    // In a run for one user the system folder is the user's own: it is searched once.
    const auto userIsSeparate = userFolder != systemFolder;

    for (const auto& folder :
         {storedExists ? stored : juce::File(), systemFolder, userIsSeparate ? userFolder : juce::File()})
        if (isExistingFolder (folder))
            if (const auto parent = searchBundleParent (folder); parent.isNotEmpty())
                return parent;

    if (storedExists)
        return stored.getFullPathName();

    const auto systemMaker = systemFolder.getChildFile (makerFolderName);
    const auto userMaker =
        userFolder == juce::File() ? juce::File() : userFolder.getChildFile (makerFolderName);

    if (! useMakerSubFolder)
    {
        if (isExistingFolder (systemFolder))
            return systemFolder.getFullPathName();

        if (isExistingFolder (userFolder))
            return userFolder.getFullPathName();

        return systemFolder.getFullPathName();
    }

    // The maker's folder of the system, else the user's: first where that folder exists, then
    // where its parent does.
    for (const auto& [candidate, condition] :
         {std::pair{systemMaker, systemMaker}, std::pair{userMaker, userMaker},
          std::pair{systemMaker, systemFolder}, std::pair{userMaker, userFolder}})
        if (isExistingFolder (condition))
            return candidate.getFullPathName();

    return systemMaker.getFullPathName();
}

void MainContentComponent::PluginLocationInstaller::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (! isEnabled())
        g.beginTransparencyLayer (0.5f);

    g.fillAll (juce::Colour (0x40ffffff));

    g.setColour (juce::Colour (0xffffffff));
    g.drawFittedText (statusText, juce::jmin (w, 30) + 5, h / 3 + 5,
                      juce::jmax (0, w - juce::jmin (w, 30) - 10), juce::jmax (0, h - 2 * (h / 3) - 10),
                      juce::Justification::centredLeft, 1, 1.0f);

    if (! isEnabled())
        g.endTransparencyLayer();
}

void MainContentComponent::PluginLocationInstaller::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto t = (2 * h) / 3;

    folderChooser.setBounds (5, t + 5, juce::jmax (0, w - 10), juce::jmax (0, h - t - 10));
    enableToggle.setBounds (juce::jmin (w, 5), 0, w - juce::jmin (w, 5), juce::jmax (0, h - t));
    hideSettingsComponent->setBounds (folderChooser.getBounds());
}

//==============================================================================
MainContentComponent::PluginLocationInstaller::HideSettingsComponent::HideSettingsComponent (
    MainContentComponent& view)
    : owner (&view)
{
}

void MainContentComponent::PluginLocationInstaller::HideSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x4c));
}

void MainContentComponent::PluginLocationInstaller::HideSettingsComponent::mouseDown (const juce::MouseEvent&)
{
    owner->showBox ({juce::MessageBoxIconType::InfoIcon,
                     "Please note:",
                     "It's not recommended to change the default installation folder.",
                     {"OK"}});

    owner->animator.fadeOut (this, 250);
}
