#pragma once

#include "installer/InstallFolderChooser.h"
#include "installer/InstallRecord.h"
#include "installer/MainContentComponent.h"
#include "installer/RecordedFileRemover.h"

class PackageFolderContent;
class ZipDirectory;

/** One row of the installer: a kind of content that the package can put on the disk (a plug-in
    bundle or the content library), with its on/off toggle, its folder chooser and a status line.

    The flows learn everything that differs between the kinds through the operations below and
    never test a row's class. A row that is not enabled (a kind this system has no folder for)
    draws at half opacity, has its toggle off and no folder, and takes part in nothing.
*/
class MainContentComponent::PluginLocationInstaller : public juce::Component
{
public:
    class HideSettingsComponent;

    explicit PluginLocationInstaller (MainContentComponent& owner);
    ~PluginLocationInstaller() override;

    /** The row covers its folder chooser, so that the folder is not changed by accident. */
    virtual bool isLibrary() const { return false; }

    /** The text of the toggle: the format name and its width, " (not enabled)" when the row is
        not enabled. */
    virtual juce::String getDisplayName() const;

    virtual juce::String getFormatName() const = 0;
    virtual bool is64Bit() const = 0;

    /** The folder to offer in the chooser. */
    virtual juce::String findInstallFolder() = 0;

    /** The last part of the settings keys of this row ("VST3_64"). */
    virtual juce::String getSettingsKeyId() const;

    /** The row's content inside the package. */
    virtual juce::String getPackageFolder() const;

    /** True: the content is every entry whose name begins with getPackageFolder; false: the one
        entry of that name. */
    virtual bool isPackageFolder() const { return false; }

    /** Empty: removal deletes the whole target; else the file patterns it deletes inside it. */
    virtual juce::String getRemoveWildcard() const { return {}; }

    /** The bundle or folder the row installs inside the chosen folder. */
    virtual juce::String getBundleName() const = 0;

    /** The folder offer shared by the plug-in kinds: the stored folder when it holds the bundle,
        else the parent of the bundle found below the stored, system or user folder, else the
        stored folder, else the maker's sub-folder ("Kelvarn") of the system or user folder (or,
        without useMakerSubFolder, the folder itself). */
    juce::String findPluginFolder (const juce::File& systemFolder, const juce::File& userFolder,
                                   bool useMakerSubFolder);

    /** The folder chosen in folderChooser; none when the chooser holds no absolute path. */
    juce::File getChosenFolder() const;

    /** The chosen folder with getBundleName appended. */
    juce::File getTargetFolder() const;

    /** Where this row's installation is recorded: "<product>_<kind id>.installed" in the folder
        of the run's settings file. */
    juce::File getInstallRecordFile() const;

    /** The record of this row's installation at its current target, with the faults found in
        it; no record when there is none, it cannot be read, or it speaks of another target. */
    InstallRecord::Reading readInstallRecord() const;

    /** The bytes of the row's package content, every entry read out and counted (links and
        folders count nothing); 0 when the row is switched off. */
    juce::int64 getPackageBytes() const;

    /** Removes what the row's installation record lists at its target: recorded files and links
        that are still there, then recorded folders and the target when they became empty.
        Anything else stays. True when the flow may go on (also when nothing was installed here,
        or a failure was ignored); false when the user cancelled or the record lists more files
        than one removal deletes, in which case nothing is deleted. */
    bool removeInstalledFiles();

    /** The most files and links one removal deletes. */
    static constexpr int maxFilesPerRemoval = 150;

    /** Puts the row's content from the package below its target. True when the run goes on (the
        row was installed, perhaps with errors that were shown, or is switched off); false when it
        must end (refused package content, "Cancel Installation"). */
    bool installFromPackage();

    /** Gives the folder at path to the user named on the command line when this installation
        made it, with recursive also every item below it that this installation made (createdItems);
        logs the decision. Only a real folder (not a link) whose canonical location lies below the
        user's canonical home folder is considered, and only when the user is known; a recursive
        change also looks below a folder that already belongs to the user, since what was just
        written into it may not. */
    void fixOwnership (const juce::String& path, bool recursive);

    /** Gives a parent of a new folder to the user when the installer's own folder creation made
        it (it is among madeByCreation); an older parent stays as it is. */
    void fixOwnershipOfNewParent (const juce::Array<juce::File>& madeByCreation, const juce::File& folder);

    /** "InstallLocation_" + product + "_" + getSettingsKeyId(). */
    juce::String getInstallLocationKey() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String storedLocation;
    MainContentComponent& owner;
    std::unique_ptr<HideSettingsComponent> hideSettingsComponent;
    InstallFolderChooser folderChooser;
    juce::ToggleButton enableToggle;
    juce::String statusText;

    /** Set when the last installation of the row could not write everything, or its last
        removal left recorded files behind; the status then reads "finished with errors". */
    bool finishedWithErrors = false;

    /** What the row's last installation created, full paths: the folders it made and the files
        and links it wrote. Nothing else is ever handed to the user. */
    juce::StringArray createdItems;

protected:
    /** For the kinds this system has no folder for. */
    void disable();

    /** The first item named getBundleName below folder (any depth, letter case ignored), as its
        parent folder; empty when there is none. */
    juce::String searchBundleParent (const juce::File& folder);

    /** The plug-in folder of a kind for this run: for all users the system folder, else the
        user's. */
    juce::File getFolderForRun (VantLib::Platform::FolderLocations::Kind allUsersKind,
                                VantLib::Platform::FolderLocations::Kind userKind) const;

private:
    struct Written;

    /** Makes the folder with its missing parents, asking the user on failure; false for
        "Cancel Installation". */
    bool createFolder (const juce::File& folder, juce::Array<juce::File>& madeByCreation);

    Written writeContent (const PackageFolderContent& content, const ZipDirectory& directory);

    /** Removes what the old installation had and the new package has not; false for "Cancel
        Installation". */
    bool removeDroppedItems (const InstallRecord& old, const PackageFolderContent& content,
                             RecordedFileRemover& remover);

    RecordedFileRemover::Callbacks getRemovalCallbacks();
    void logProblems (const InstallRecord::Reading& reading);
    void showInternalError (const juce::String& details);
    void recordInstallLocation();

    JUCE_DECLARE_NON_COPYABLE (PluginLocationInstaller)
};

/** The cover over the library row's folder chooser: it dims the chooser and takes its clicks; the
    first click explains and fades the cover away for good. */
class MainContentComponent::PluginLocationInstaller::HideSettingsComponent : public juce::Component
{
public:
    explicit HideSettingsComponent (MainContentComponent& owner);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    MainContentComponent* owner;

    JUCE_DECLARE_NON_COPYABLE (HideSettingsComponent)
};
