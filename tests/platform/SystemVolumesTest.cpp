#include "platform/SystemVolumes.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{
using VantLib::Platform::SystemVolumes;

// A mountinfo text as Linux writes it: a root file system, a data disk, a bind mount of a folder
// of it, a folder with a blank in its name and a mount that hides an earlier one at /mnt.
const char* const mountInfo = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                              "30 22 8:17 / /data rw,relatime shared:2 - ext4 /dev/sdb1 rw\n"
                              "31 22 8:17 /music /home/player/Music rw shared:2 - ext4 /dev/sdb1 rw\n"
                              "32 22 8:33 / /media/My\\040Disk rw - vfat /dev/sdc1 rw\n"
                              "40 22 0:50 / /mnt rw - tmpfs tmpfs rw\n"
                              "41 40 0:51 / /mnt rw - tmpfs tmpfs rw\n"
                              "42 22 0:52 / /data2 rw - tmpfs tmpfs rw\n";

TEST (SystemVolumes, MountPointIsTheLongestOneOfTheDeviceThatHoldsThePath)
{
    struct Case
    {
        unsigned major, minor;
        const char* path;
        const char* mountPoint;
    };

    const Case cases[] = {
        {8, 1, "/usr/local/lib/vst3", "/"},
        {8, 1, "/", "/"},
        {8, 17, "/data/Library.Tovi3", "/data"},
        {8, 17, "/data", "/data"},
        {8, 17, "/home/player/Music/Impulses", "/home/player/Music"},
        {8, 33, "/media/My Disk/Plug-Ins", "/media/My Disk"},
        {0, 51, "/mnt/x", "/mnt"},
        {0, 50, "/mnt/x", "/mnt"},
        {0, 52, "/data2/x", "/data2"},
        {8, 17, "/data2/x", ""}, // "/data" is no parent folder of "/data2"
        {8, 1, "/data/x", "/"},  // a folder of the root device below another mount's path
        {9, 9, "/data/x", ""},   // a device that mountinfo does not list
    };

    for (const auto& c : cases)
        EXPECT_EQ (SystemVolumes::findMountPoint (mountInfo, c.major, c.minor, c.path), c.mountPoint)
            << c.major << ":" << c.minor << " " << c.path;
}

TEST (SystemVolumes, ProcessFileSystemIsNamedByItsMountPoint)
{
    // /proc is mounted at /proc on every Linux system and holds no ordinary files.
    const SystemVolumes volumes;
    EXPECT_EQ (volumes.getVolumeName (juce::File ("/proc/self")), "/proc");
    EXPECT_EQ (volumes.getAvailableBytes (juce::File ("/proc/self")), 0);
    EXPECT_EQ (volumes.getVolumeName (juce::File ("/nowhere/at/all")), "");
    EXPECT_EQ (volumes.getAvailableBytes (juce::File ("/nowhere/at/all")), std::nullopt);
}

TEST (SystemVolumes, FolderIsNamedByAMountPointAboveItOnItsOwnDevice)
{
    const auto folder = tovi::test::makeTemporaryFolder ("volume");
    const SystemVolumes volumes;
    const auto name = volumes.getVolumeName (folder);

    ASSERT_TRUE (name.startsWithChar ('/'));

    const auto canonical =
        juce::String (std::filesystem::canonical (folder.getFullPathName().toStdString()).string());
    EXPECT_TRUE (name == "/" || canonical == name || canonical.startsWith (name + "/")) << name;

    struct stat atFolder
    {
    }, atMount{};

    ASSERT_EQ (::stat (folder.getFullPathName().toRawUTF8(), &atFolder), 0);
    ASSERT_EQ (::stat (name.toRawUTF8(), &atMount), 0);
    EXPECT_EQ (atMount.st_dev, atFolder.st_dev);

    // The figure an ordinary user may write, as the standard library reads it; other programs
    // write on the same disk meanwhile.
    const auto spaceNow = [&folder]
    { return (juce::int64) std::filesystem::space (folder.getFullPathName().toStdString()).available; };
    const auto before = spaceNow();
    const auto available = volumes.getAvailableBytes (folder);
    const auto after = spaceNow();
    constexpr juce::int64 tolerance = 256 * 1024 * 1024;

    ASSERT_TRUE (available.has_value());
    EXPECT_GE (*available, juce::jmin (before, after) - tolerance);
    EXPECT_LE (*available, juce::jmax (before, after) + tolerance);
}

} // namespace
