/*
 * Checks a system report in two halves: read() fills a SystemInformation from replaceable sources,
 * and toText() turns its fields into labelled lines. The reading tests put small copies of Linux
 * system files under a temporary root and pass fake functions for environment, host name and
 * account, so the checked values do not depend on the machine. The text tests set the fields by
 * hand and compare the lines literally. The last test runs the real report and checks its labels
 * and the few values it can get from JUCE itself.
 */
#include "shared/SystemInformation.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <map>

using VantLib::SystemInformation;

namespace
{

// The functions keep their own copies of environment and hostName, so the result stays usable
// after the arguments are gone. No file is created here: a test writes the ones it needs below
// root, and the rest count as unreadable.
SystemInformation::Sources fakeSources (const juce::File& root,
                                        std::map<juce::String, juce::String> environment = {},
                                        const juce::String& hostName = "studio")
{
    SystemInformation::Sources sources;
    sources.root = root;
    sources.getEnvironmentVariable = [environment] (const char* name)
    {
        // A variable that is not in the map reads as an empty string, the same as one set to
        // nothing.
        const auto found = environment.find (name);
        return found != environment.end() ? found->second : juce::String();
    };
    sources.getHostName = [hostName] { return hostName; };
    sources.getUserAccount = [] { return SystemInformation::UserAccount{"jane", "Jane Doe"}; };
    return sources;
}

// A failed ASSERT leaves only this function and not the calling test, which then goes on without
// the file and may fail a second time further down.
void writeFile (const juce::File& root, const juce::String& path, const juce::String& text)
{
    const auto file = root.getChildFile (path);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text));
}

// The order is part of the check, since the result of labelsOf() is compared with this list as a
// whole. A report line that is added, moved or renamed has to be changed here and in the expected
// text of the first test.
const char* const allLabels[] = {"Time and date:",
                                 "System up-time:",
                                 "Compilation date:",
                                 "Operating system:",
                                 "Host name:",
                                 "Device type:",
                                 "User logon name:",
                                 "Full user name:",
                                 "User region:",
                                 "User language:",
                                 "Display language:",
                                 "Number of logical CPUs:",
                                 "Number of physical CPUs:",
                                 "Memory size:",
                                 "CPU vendor:",
                                 "CPU model:",
                                 "CPU speed:",
                                 "CPU has MMX:",
                                 "CPU has SSE:",
                                 "CPU has SSE2:",
                                 "CPU has SSE3:",
                                 "CPU has SSSE3:",
                                 "CPU has SSE4.1:",
                                 "CPU has SSE4.2:",
                                 "CPU has 3DNOW:",
                                 "CPU has AVX:",
                                 "CPU has AVX2:",
                                 "CPU has Neon:",
                                 "Current working directory:",
                                 "Current application file:",
                                 "Current executable file:",
                                 "Invoked executable file:",
                                 "User home folder:",
                                 "User desktop folder:",
                                 "User documents folder:",
                                 "User application data folder:",
                                 "User music folder:",
                                 "User movies folder:",
                                 "User pictures folder:",
                                 "Common application data folder:",
                                 "Common documents folder:",
                                 "Local temp folder:"};

/** The labels in the order the lines of text show them. */
juce::StringArray labelsOf (const juce::String& text)
{
    juce::StringArray labels;

    // The blank lines between the groups are skipped. The cut is made after the first colon, so
    // colons in a value do no harm: a line with the time 1:07:09pm still yields just its label.
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.isNotEmpty())
            labels.add (line.upToFirstOccurrenceOf (":", true, false));

    return labels;
}

} // namespace

TEST (SystemInformation, writesEveryLineWithItsLabelInFiveGroups)
{
    SystemInformation info;
    // Months count from 0, so this is 5 January, and the 10 in the compilation time is November.
    // The final true asks for local time, which lets the expected text hold in whatever time zone
    // the test runs. Hour 13 must come out as 1 with pm.
    info.currentTime = juce::Time (2024, 0, 5, 13, 7, 9, 0, true);
    // 50 hours, which the report splits into 2 days and 2 hrs. The product is 180,000,000 and fits
    // an int.
    info.upTimeMilliseconds = 50 * 3600 * 1000;
    info.compilationTime = juce::Time (2023, 10, 30, 9, 15, 0, 0, true);
    info.operatingSystem = "Linux Debian GNU/Linux 12 (bookworm)";
    info.hostName = "studio";
    info.deviceType = "Workstation 7";
    info.userLogonName = "jane";
    info.fullUserName = "Jane Doe";
    info.userRegion = "AT";
    info.userLanguage = "de";
    info.displayLanguage = "de_AT";
    info.numLogicalCpus = 16;
    info.numPhysicalCpus = 8;
    // The cast comes first so that the whole product is computed in 64 bits; 17,179,869,184 bytes
    // would overflow an int. Divided by 1024 twice, this gives the 16384 MB expected below.
    info.memoryBytes = (juce::int64) 16 * 1024 * 1024 * 1024;
    info.cpuVendor = "GenuineIntel";
    info.cpuModel = "Some CPU @ 3.00GHz";
    info.cpuSpeedMegahertz = 2995;
    // In the order of the feature lines, MMX first and Neon last. 3DNOW is off between two
    // features that are on, so a list shifted by one place would show in the text.
    info.cpuFeatures = {true, true, true, true, true, true, true, false, true, false, false};

    // Each folder is named after its index, so two swapped folders would be noticed. Indexes 0 to
    // 3 fill the fourth group of the report and 4 to 13 the fifth.
    for (size_t i = 0; i < info.folders.size(); ++i)
        info.folders[i] = "/f" + juce::String ((int) i);

    // An empty line opens the text and another closes it, besides those between the groups. No
    // space follows a colon. The compilation time shows its date only, although the field was set
    // to 9:15.
    const juce::String expected = "\r\n"
                                  "Time and date:5 Jan 2024 1:07:09pm\r\n"
                                  "System up-time:2 days 2 hrs\r\n"
                                  "Compilation date:30 Nov 2023\r\n"
                                  "\r\n"
                                  "Operating system:Linux Debian GNU/Linux 12 (bookworm)\r\n"
                                  "Host name:studio\r\n"
                                  "Device type:Workstation 7\r\n"
                                  "User logon name:jane\r\n"
                                  "Full user name:Jane Doe\r\n"
                                  "User region:AT\r\n"
                                  "User language:de\r\n"
                                  "Display language:de_AT\r\n"
                                  "\r\n"
                                  "Number of logical CPUs:16\r\n"
                                  "Number of physical CPUs:8\r\n"
                                  "Memory size:16384 MB\r\n"
                                  "CPU vendor:GenuineIntel\r\n"
                                  "CPU model:Some CPU @ 3.00GHz\r\n"
                                  "CPU speed:2995 MHz\r\n"
                                  "CPU has MMX:yes\r\n"
                                  "CPU has SSE:yes\r\n"
                                  "CPU has SSE2:yes\r\n"
                                  "CPU has SSE3:yes\r\n"
                                  "CPU has SSSE3:yes\r\n"
                                  "CPU has SSE4.1:yes\r\n"
                                  "CPU has SSE4.2:yes\r\n"
                                  "CPU has 3DNOW:no\r\n"
                                  "CPU has AVX:yes\r\n"
                                  "CPU has AVX2:no\r\n"
                                  "CPU has Neon:no\r\n"
                                  "\r\n"
                                  "Current working directory:/f0\r\n"
                                  "Current application file:/f1\r\n"
                                  "Current executable file:/f2\r\n"
                                  "Invoked executable file:/f3\r\n"
                                  "\r\n"
                                  "User home folder:/f4\r\n"
                                  "User desktop folder:/f5\r\n"
                                  "User documents folder:/f6\r\n"
                                  "User application data folder:/f7\r\n"
                                  "User music folder:/f8\r\n"
                                  "User movies folder:/f9\r\n"
                                  "User pictures folder:/f10\r\n"
                                  "Common application data folder:/f11\r\n"
                                  "Common documents folder:/f12\r\n"
                                  "Local temp folder:/f13\r\n"
                                  "\r\n";

    EXPECT_EQ (info.toText ("\r\n"), expected);
}

TEST (SystemInformation, writesTimesOnTheTwelveHourClockAndDurationsInTheirTwoLargestUnits)
{
    struct Case
    {
        juce::Time time;
        juce::int64 upTimeMs;
        const char* timeLine;
        const char* upTimeLine;
    };

    // The times sit at the edges of the 12-hour clock: 0:05 is written as 12:05:00am, 12:00:59
    // keeps its 12 and gets pm, and 23:59:01 becomes 11:59:01pm. Among the durations, 0 is a bare
    // 0 without a unit, 90,000 ms is 1 min 30 secs, and 450 ms stays in milliseconds because it is
    // below a second. The dates include the last month index, 11, and a leap day.
    const Case cases[] = {
        {juce::Time (2024, 6, 1, 0, 5, 0, 0, true), 0, "Time and date:1 Jul 2024 12:05:00am",
         "System up-time:0"},
        {juce::Time (2024, 11, 31, 12, 0, 59, 0, true), 90 * 1000, "Time and date:31 Dec 2024 12:00:59pm",
         "System up-time:1 min 30 secs"},
        {juce::Time (2024, 1, 29, 23, 59, 1, 0, true), 450, "Time and date:29 Feb 2024 11:59:01pm",
         "System up-time:450 ms"},
    };

    for (const auto& c : cases)
    {
        SystemInformation info;
        info.currentTime = c.time;
        info.upTimeMilliseconds = c.upTimeMs;

        const auto lines = juce::StringArray::fromLines (info.toText ("\n"));
        // Index 0 is the empty line that the report starts with.
        EXPECT_EQ (lines[1], c.timeLine);
        EXPECT_EQ (lines[2], c.upTimeLine);
    }
}

TEST (SystemInformation, readsTheOperatingSystemProcessorAndDeviceFromTheirFiles)
{
    const auto root = tovi::test::makeTemporaryFolder ("system");
    // A comment and the NAME line come before the wanted one, so the key has to be matched as a
    // whole. Taking the first line that contains NAME= would lose the version.
    writeFile (
        root, "etc/os-release",
        "# comment\nNAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    // The two processors differ in every value that is checked, and the first block must win. The
    // fraction of 2995.999 is cut off and not rounded, hence 2995.
    writeFile (root, "proc/cpuinfo",
               "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: First CPU @ 3.00GHz\ncpu MHz\t\t: "
               "2995.999\n\n"
               "processor\t: 1\nvendor_id\t: Other\nmodel name\t: Second CPU\ncpu MHz\t\t: 800.000\n");
    // The line break at the end of the file must not reach deviceType.
    writeFile (root, "sys/class/dmi/id/product_name", "Workstation 7\n");

    const auto info = SystemInformation::read (fakeSources (root));

    EXPECT_EQ (info.operatingSystem, "Linux Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ (info.cpuVendor, "GenuineIntel");
    EXPECT_EQ (info.cpuModel, "First CPU @ 3.00GHz");
    EXPECT_EQ (info.cpuSpeedMegahertz, 2995);
    EXPECT_EQ (info.deviceType, "Workstation 7");
    EXPECT_EQ (info.userLogonName, "jane");
    EXPECT_EQ (info.fullUserName, "Jane Doe");
}

TEST (SystemInformation, readsOsReleaseQuotingAndFallsBackToTheVendorCopy)
{
    struct Case
    {
        const char* path;
        const char* line;
        const char* expected;
    };

    // A value may be bare, in single quotes or in double quotes, and the quotes are dropped.
    // Inside the double quotes of the third case a backslash is removed and the character after it
    // kept, so an escaped quote, backslash and dollar sign come out as themselves and $HOME is not
    // expanded.
    const Case cases[] = {
        {"etc/os-release", "PRETTY_NAME=Plain", "Linux Plain"},
        {"etc/os-release", "PRETTY_NAME='Single quoted'", "Linux Single quoted"},
        {"etc/os-release", "PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME\"", "Linux Say \"hi\" \\ $HOME"},
        {"usr/lib/os-release", "PRETTY_NAME=\"Vendor copy\"", "Linux Vendor copy"},
    };

    for (const auto& c : cases)
    {
        // The last case writes only the copy under usr/lib, so it needs a root that holds no
        // etc/os-release from the cases before it.
        const auto root = tovi::test::makeTemporaryFolder ("os");
        writeFile (root, c.path, juce::String ("ID=x\n") + c.line + "\n");

        EXPECT_EQ (SystemInformation::read (fakeSources (root)).operatingSystem, c.expected) << c.line;
    }
}

TEST (SystemInformation, valuesThatCannotBeReadAreEmptyOrZeroAndNoLineIsDropped)
{
    const auto root = tovi::test::makeTemporaryFolder ("empty");
    // No file is written below root, and the environment, host name and account are empty too, so
    // none of the replaced sources has anything to give.
    auto sources = fakeSources (root, {}, {});
    sources.getUserAccount = [] { return SystemInformation::UserAccount(); };

    const auto info = SystemInformation::read (sources);

    // The prefix and the space after it stay even when no name could be read.
    EXPECT_EQ (info.operatingSystem, "Linux ");
    EXPECT_EQ (info.hostName, "");
    EXPECT_EQ (info.deviceType, "");
    EXPECT_EQ (info.cpuVendor, "");
    EXPECT_EQ (info.cpuModel, "");
    EXPECT_EQ (info.cpuSpeedMegahertz, 0);
    EXPECT_EQ (info.userRegion, "");
    EXPECT_EQ (info.userLanguage, "");
    EXPECT_EQ (info.displayLanguage, "");

    EXPECT_EQ (labelsOf (info.toText ("\r\n")), juce::StringArray (allLabels, (int) std::size (allLabels)));
}

TEST (SystemInformation, hostNameLosesItsLocalDomain)
{
    const auto root = tovi::test::makeTemporaryFolder ("host");

    // Only a final .local is cut off, in upper or lower case, and the rest keeps its spelling:
    // Studio.LOCAL becomes Studio. Any other domain stays, as studio.example.org shows.
    for (auto [given, shown] :
         {std::pair ("studio.local", "studio"), std::pair ("Studio.LOCAL", "Studio"),
          std::pair ("studio", "studio"), std::pair ("studio.example.org", "studio.example.org")})
        EXPECT_EQ (SystemInformation::read (fakeSources (root, {}, given)).hostName, shown) << given;
}

TEST (SystemInformation, regionAndLanguagesComeFromTheLocaleEnvironment)
{
    using Environment = std::map<juce::String, juce::String>;

    struct Case
    {
        Environment environment;
        const char* region;
        const char* language;
        const char* displayLanguage;
    };

    // LC_ALL wins over LANG, and so does LC_MESSAGES. The part before the underscore is the
    // language and the part after it the region, while anything from a dot or an at sign on is
    // dropped: sr_RS@latin gives RS, sr and sr_RS. Without an underscore the region stays empty.
    // LANGUAGE changes the display language only, through its first entry, so pt_BR:en gives pt_BR
    // while region and language still follow LANG. C and POSIX name no language and leave all
    // three empty.
    const Case cases[] = {
        {{{"LANG", "en_US.UTF-8"}}, "US", "en", "en_US"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "fr_CA.UTF-8"}}, "CA", "fr", "fr_CA"},
        {{{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "DE", "de", "de_DE"},
        {{{"LANG", "sr_RS@latin"}}, "RS", "sr", "sr_RS"},
        {{{"LANG", "eo"}}, "", "eo", "eo"},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "pt_BR:en"}}, "US", "en", "pt_BR"},
        {{{"LANG", "C.UTF-8"}}, "", "", ""},
        {{{"LANG", "POSIX"}}, "", "", ""},
        {{}, "", "", ""},
    };

    // One empty root serves all cases, since they differ in their environment only.
    const auto root = tovi::test::makeTemporaryFolder ("locale");

    for (const auto& c : cases)
    {
        const auto info = SystemInformation::read (fakeSources (root, c.environment));
        const auto description = juce::String (c.region) + "/" + c.language;

        EXPECT_EQ (info.userRegion, c.region) << description;
        EXPECT_EQ (info.userLanguage, c.language) << description;
        EXPECT_EQ (info.displayLanguage, c.displayLanguage) << description;
    }
}

TEST (SystemInformation, reportOfThisMachineHasEveryLineAndItsLinuxSources)
{
    const auto text = VantLib::getSystemReport ("\r\n");

    EXPECT_TRUE (text.startsWith ("\r\n"));
    EXPECT_EQ (labelsOf (text), juce::StringArray (allLabels, (int) std::size (allLabels)));
    EXPECT_TRUE (text.contains ("\r\nOperating system:Linux "));
    // The line break in front ties the label to the start of a line, and the unit and line break
    // behind it make sure that the number is complete and not just the beginning of a longer one.
    EXPECT_TRUE (text.contains (
        "\r\nMemory size:" + juce::String (juce::SystemStats::getMemorySizeInMegabytes()) + " MB\r\n"));
    EXPECT_TRUE (text.contains (
        "\r\nUser home folder:" +
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() + "\r\n"));
    // The temp folder is the last entry, and the closing empty line follows it, hence the two line
    // breaks.
    EXPECT_TRUE (text.endsWith (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() +
                                "\r\n\r\n"));
}
