/*
 * Collects facts about the machine and the process into one SystemInformation and prints them as
 * labelled text. The static read() fills the fields, partly through the replaceable Sources (a
 * root folder and three functions) and partly straight from JUCE, and toText() then formats the
 * stored fields without reading the machine again. Small helpers parse the system files and the
 * locale, and mostly return an empty string on failure, so a missing file leaves a blank value and
 * does not stop the report. Values and labels are matched by array index alone, so their orders
 * must change together.
 */
#include "shared/SystemInformation.h"

#include "shared/ToviBuildTime.h"

#include <cstdlib>
#include <iterator>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace VantLib
{
namespace
{
// /proc files report a size of 0, so they are read to their end, not by size.
juce::String readTextFile (const juce::File& file)
{
    juce::FileInputStream stream (file);
    juce::MemoryBlock bytes;

    // A file that is missing or unreadable gives an empty string, which the callers take as "try
    // the next source" or "unknown".
    if (! stream.openedOk())
        return {};

    stream.readIntoMemoryBlock (bytes);
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

/** A value of an os-release file: KEY=value, the value optionally quoted, with backslash
    escapes inside double quotes. */
juce::String readOsReleaseValue (const juce::String& text, const juce::String& key)
{
    for (const auto& rawLine : juce::StringArray::fromLines (text))
    {
        const auto line = rawLine.trim();

        // The whole text before the first "=" must equal the key, so a longer key that merely
        // starts with it does not match.
        if (line.upToFirstOccurrenceOf ("=", false, false) != key)
            continue;

        auto value = line.fromFirstOccurrenceOf ("=", false, false);

        // The length check keeps a lone quote character from counting as both the opening and the
        // closing one.
        if (value.length() >= 2 && value.startsWithChar ('\'') && value.endsWithChar ('\''))
            return value.substring (1, value.length() - 1);

        if (value.length() >= 2 && value.startsWithChar ('"') && value.endsWithChar ('"'))
        {
            juce::String unescaped;
            const auto inner = value.substring (1, value.length() - 1);

            for (int i = 0; i < inner.length(); ++i)
            {
                // Skips the backslash so that the character after it is taken literally: a\"b
                // becomes a"b. A backslash at the very end has nothing to escape and is kept.
                if (inner[i] == '\\' && i + 1 < inner.length())
                    ++i;

                unescaped += inner[i];
            }

            return unescaped;
        }

        return value;
    }

    return {};
}

juce::String readOperatingSystem (const juce::File& root)
{
    // The second file is tried only when the first one gives no text, not when it merely lacks the
    // key. If no name is found, the result is just "Linux ".
    auto text = readTextFile (root.getChildFile ("etc/os-release"));

    if (text.isEmpty())
        text = readTextFile (root.getChildFile ("usr/lib/os-release"));

    return "Linux " + readOsReleaseValue (text, "PRETTY_NAME");
}

/** The first processor's value of a "key : value" line of /proc/cpuinfo. */
juce::String readCpuInfoValue (const juce::String& cpuInfo, const juce::String& key)
{
    // The key is trimmed because /proc/cpuinfo pads it with tabs before the colon. Returning at
    // the first match gives the first processor's value, and cutting at the first colon keeps
    // later colons in the value.
    for (const auto& line : juce::StringArray::fromLines (cpuInfo))
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (key))
            return line.fromFirstOccurrenceOf (":", false, false).trim();

    return {};
}

juce::String readDeviceType (const juce::File& root)
{
    // PCs name their model in the firmware tables, boards in the device tree.
    auto type = readTextFile (root.getChildFile ("sys/class/dmi/id/product_name")).trim();

    if (type.isEmpty())
        type = readTextFile (root.getChildFile ("proc/device-tree/model")).trim();

    return type;
}

juce::String withoutLocalDomain (const juce::String& hostName)
{
    // Upper and lower case are treated alike: "studio.local" and "studio.LOCAL" both give
    // "studio". A name without the suffix comes back whole.
    return hostName.upToLastOccurrenceOf (".local", false, true);
}

/** The locale that decides the language of messages, as POSIX resolves it. */
juce::String getMessagesLocale (const SystemInformation::Sources& sources)
{
    // The order is the precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. A variable
    // set to an empty string counts as unset, so the search goes on.
    for (auto* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const auto value = sources.getEnvironmentVariable (name);

        if (value.isNotEmpty())
            return value;
    }

    return {};
}

/** "de_AT.UTF-8@euro" gives { "de", "AT" }; the C and POSIX locales name no language. */
std::pair<juce::String, juce::String> splitLocale (const juce::String& locale)
{
    // The two cuts work independently, so "sr_RS@latin", which has no dot, still loses its
    // modifier, and "C.UTF-8" becomes "C" before the comparison below.
    const auto name =
        locale.upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false);

    if (name.isEmpty() || name == "C" || name == "POSIX")
        return {};

    // Without an underscore the first part is the whole name and the second is empty: "de" gives {
    // "de", "" }.
    return {name.upToFirstOccurrenceOf ("_", false, false), name.fromFirstOccurrenceOf ("_", false, false)};
}

juce::String getPreferredLanguage (const SystemInformation::Sources& sources,
                                   const std::pair<juce::String, juce::String>& locale)
{
    // LANGUAGE is a colon-separated priority list, of which only the first entry is used: "de:en"
    // gives "de". If that entry is empty, the locale decides.
    const auto preferred =
        sources.getEnvironmentVariable ("LANGUAGE").upToFirstOccurrenceOf (":", false, false);

    if (preferred.isNotEmpty())
        return preferred;

    // Avoids a trailing underscore when the region is unknown; with the C locale both parts are
    // empty and so is the result.
    if (locale.second.isEmpty())
        return locale.first;

    return locale.first + "_" + locale.second;
}

juce::Time getCompilationTime()
{
    const auto built = getToviBuildTime();
    // juce::Time counts months from 0, so December, 12 in the build time, is passed as 11. The
    // final true marks the fields as local time, not UTC.
    return juce::Time (built.year, built.month - 1, built.day, built.hour, built.minute, 0, 0, true);
}

juce::String getEnvironmentVariableOfThisProcess (const char* name)
{
    const auto* value = std::getenv (name);
    // getenv returns null for an unset variable, which becomes an empty string here, so callers
    // need only one test.
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

juce::String getHostNameOfThisMachine()
{
    // gethostname may leave a truncated name without a terminator. The zeroed buffer and the
    // length of 255 keep the last byte zero, so the name always ends inside the buffer.
    char name[256] = {};

    if (gethostname (name, sizeof (name) - 1) != 0)
        return {};

    return juce::String::fromUTF8 (name);
}

SystemInformation::UserAccount getUserAccountOfThisProcess()
{
    // sysconf returns -1 when the system states no size, hence the fallback of 16384 bytes.
    const auto suggested = sysconf (_SC_GETPW_R_SIZE_MAX);
    // The strings of the passwd entry point into this buffer, so it must live until they have been
    // copied into the returned account.
    std::vector<char> buffer ((size_t) (suggested > 0 ? suggested : 16384));
    passwd entry{};
    passwd* found = nullptr;

    // A user id without an account is not an error for getpwuid_r: it returns 0 and leaves found
    // null, so both have to be checked.
    if (getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};

    // The comment field holds the full name first, then optional office and phone fields.
    const auto comment = juce::String::fromUTF8 (found->pw_gecos != nullptr ? found->pw_gecos : "");
    return {juce::String::fromUTF8 (found->pw_name), comment.upToFirstOccurrenceOf (",", false, false)};
}

std::array<bool, SystemInformation::numCpuFeatures> readCpuFeatures()
{
    using S = juce::SystemStats;
    // The order must match cpuFeatureLabels. Swapping two calls still compiles but prints the
    // answers beside the wrong labels.
    return {S::hasMMX(),   S::hasSSE(),   S::hasSSE2(), S::hasSSE3(), S::hasSSSE3(), S::hasSSE41(),
            S::hasSSE42(), S::has3DNow(), S::hasAVX(),  S::hasAVX2(), S::hasNeon()};
}

std::array<juce::String, SystemInformation::numFolders> readFolders()
{
    std::array<juce::String, SystemInformation::numFolders> folders;
    // The working directory is not one of JUCE's special locations, so it takes slot 0 and
    // locations[i] goes to folders[i + 1].
    folders[0] = juce::File::getCurrentWorkingDirectory().getFullPathName();

    using F = juce::File;
    const F::SpecialLocationType locations[] = {F::currentApplicationFile,
                                                F::currentExecutableFile,
                                                F::invokedExecutableFile,
                                                F::userHomeDirectory,
                                                F::userDesktopDirectory,
                                                F::userDocumentsDirectory,
                                                F::userApplicationDataDirectory,
                                                F::userMusicDirectory,
                                                F::userMoviesDirectory,
                                                F::userPicturesDirectory,
                                                F::commonApplicationDataDirectory,
                                                F::commonDocumentsDirectory,
                                                F::tempDirectory};
    // 13 special locations and the working directory make 14; a location added without raising
    // numFolders stops the build here.
    static_assert (std::size (locations) == SystemInformation::numFolders - 1);

    for (size_t i = 0; i < std::size (locations); ++i)
        folders[i + 1] = F::getSpecialLocation (locations[i]).getFullPathName();

    return folders;
}

const char* const cpuFeatureLabels[] = {
    "CPU has MMX:",   "CPU has SSE:",    "CPU has SSE2:",   "CPU has SSE3:",
    "CPU has SSSE3:", "CPU has SSE4.1:", "CPU has SSE4.2:", "CPU has 3DNOW:",
    "CPU has AVX:",   "CPU has AVX2:",   "CPU has Neon:"};

const char* const folderLabels[] = {"Current working directory:", "Current application file:",
                                    "Current executable file:",   "Invoked executable file:",
                                    "User home folder:",          "User desktop folder:",
                                    "User documents folder:",     "User application data folder:",
                                    "User music folder:",         "User movies folder:",
                                    "User pictures folder:",      "Common application data folder:",
                                    "Common documents folder:",   "Local temp folder:"};

// These checks catch a missing or surplus label, but not labels in the wrong order.
static_assert (std::size (cpuFeatureLabels) == SystemInformation::numCpuFeatures);
static_assert (std::size (folderLabels) == SystemInformation::numFolders);

// Index of the last folder line of the executable group.
constexpr size_t lastExecutableFolder = 3;
} // namespace

SystemInformation::Sources::Sources()
    : getEnvironmentVariable (getEnvironmentVariableOfThisProcess)
    , getHostName (getHostNameOfThisMachine)
    , getUserAccount (getUserAccountOfThisProcess)
{
}

SystemInformation SystemInformation::read (const Sources& sources)
{
    // Only the values taken through sources follow a fake root or function. The clock, build time,
    // processor counts and features, memory size and folders come from this process and machine
    // whatever is passed in.
    SystemInformation info;

    info.currentTime = juce::Time::getCurrentTime();
    info.upTimeMilliseconds = (juce::int64) juce::Time::getMillisecondCounterHiRes();
    info.compilationTime = getCompilationTime();

    info.operatingSystem = readOperatingSystem (sources.root);
    info.hostName = withoutLocalDomain (sources.getHostName());
    info.deviceType = readDeviceType (sources.root);

    // Looked up once, so that both names come from the same account entry.
    const auto account = sources.getUserAccount();
    info.userLogonName = account.logonName;
    info.fullUserName = account.fullName;

    const auto locale = splitLocale (getMessagesLocale (sources));
    info.userLanguage = locale.first;
    info.userRegion = locale.second;
    info.displayLanguage = getPreferredLanguage (sources, locale);

    info.numLogicalCpus = juce::SystemStats::getNumCpus();
    info.numPhysicalCpus = juce::SystemStats::getNumPhysicalCpus();
    // The cast widens before the multiplication; in 32-bit int, 2048 MB times 1048576 would
    // already overflow.
    info.memoryBytes = (juce::int64) juce::SystemStats::getMemorySizeInMegabytes() * 1048576;

    const auto cpuInfo = readTextFile (sources.root.getChildFile ("proc/cpuinfo"));
    info.cpuVendor = readCpuInfoValue (cpuInfo, "vendor_id");
    info.cpuModel = readCpuInfoValue (cpuInfo, "model name");
    // The fraction is cut off, not rounded: "3599.998" gives 3599. A missing line reads as an
    // empty string and gives 0.
    info.cpuSpeedMegahertz = juce::jmax (0, (int) readCpuInfoValue (cpuInfo, "cpu MHz").getDoubleValue());
    info.cpuFeatures = readCpuFeatures();

    info.folders = readFolders();
    return info;
}

juce::String SystemInformation::toText (const juce::String& lineBreak) const
{
    juce::String text (lineBreak);

    // No blank is put between label and value, so a host called studio prints as "Host
    // name:studio".
    const auto line = [&] (const char* label, const juce::String& value)
    { text << label << value << lineBreak; };
    const auto endGroup = [&] { text << lineBreak; };
    const auto yesNo = [] (bool b) { return juce::String (b ? "yes" : "no"); };

    // The last argument selects the 12-hour clock.
    line ("Time and date:", currentTime.toString (true, true, true, false));
    // "0" is the text used when the duration is zero.
    line ("System up-time:", juce::RelativeTime::milliseconds (upTimeMilliseconds).getDescription ("0"));
    line ("Compilation date:", compilationTime.toString (true, false));
    endGroup();

    line ("Operating system:", operatingSystem);
    line ("Host name:", hostName);
    line ("Device type:", deviceType);
    line ("User logon name:", userLogonName);
    line ("Full user name:", fullUserName);
    line ("User region:", userRegion);
    line ("User language:", userLanguage);
    line ("Display language:", displayLanguage);
    endGroup();

    line ("Number of logical CPUs:", juce::String (numLogicalCpus));
    line ("Number of physical CPUs:", juce::String (numPhysicalCpus));
    line ("Memory size:", juce::String (memoryBytes / 1048576) + " MB");
    line ("CPU vendor:", cpuVendor);
    line ("CPU model:", cpuModel);
    line ("CPU speed:", juce::String (cpuSpeedMegahertz) + " MHz");

    for (size_t i = 0; i < numCpuFeatures; ++i)
        line (cpuFeatureLabels[i], yesNo (cpuFeatures[i]));

    endGroup();

    for (size_t i = 0; i < numFolders; ++i)
    {
        line (folderLabels[i], folders[i]);

        // Splits the folders into two groups: a blank line follows index 3, the invoked
        // executable, and index 13, the last folder.
        if (i == lastExecutableFolder || i == numFolders - 1)
            endGroup();
    }

    return text;
}

juce::String getSystemReport (const juce::String& lineBreak)
{
    return SystemInformation::read().toText (lineBreak);
}

} // namespace VantLib
