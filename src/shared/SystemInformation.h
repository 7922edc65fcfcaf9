#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

namespace VantLib
{

/** The description of the machine and the running process that heads every diagnostics report
    (and the installer's): clock, build date, operating system, host, user and locale, processor
    and memory, and the standard folders.

    Only people read it, but its lines, labels and their order are fixed so that reports from
    different machines compare line by line. A value that cannot be read is left empty (or 0);
    its line is always written.
*/
class SystemInformation
{
public:
    /** The account the process runs as. */
    struct UserAccount
    {
        juce::String logonName, fullName;
    };

    /** Where the machine's values are read from. The defaults read this machine; tests point
        them at fakes. */
    struct Sources
    {
        Sources();

        /** Folder that holds etc/os-release, proc/cpuinfo and the device files. */
        juce::File root{"/"};
        std::function<juce::String (const char* name)> getEnvironmentVariable;
        std::function<juce::String()> getHostName;
        std::function<UserAccount()> getUserAccount;
    };

    /** Number of "CPU has" lines; cpuFeatures follows their order: MMX, SSE, SSE2, SSE3, SSSE3,
        SSE4.1, SSE4.2, 3DNOW, AVX, AVX2, Neon. */
    static constexpr size_t numCpuFeatures = 11;

    /** Number of path lines; folders follows their order: current working directory, current
        application file, current executable file, invoked executable file, then the user's home,
        desktop, documents, application data, music, movies and pictures folders, the common
        application data and documents folders and the temporary folder. */
    static constexpr size_t numFolders = 14;

    /** Gathers every value now. */
    static SystemInformation read (const Sources& sources = {});

    /** The report text: a leading line break, then one line per value, each ended by lineBreak,
        with one more line break after each of the five groups. */
    juce::String toText (const juce::String& lineBreak) const;

    juce::Time currentTime, compilationTime;
    juce::int64 upTimeMilliseconds = 0;

    juce::String operatingSystem, hostName, deviceType;
    juce::String userLogonName, fullUserName, userRegion, userLanguage, displayLanguage;

    int numLogicalCpus = 0, numPhysicalCpus = 0;
    juce::int64 memoryBytes = 0;
    juce::String cpuVendor, cpuModel;
    int cpuSpeedMegahertz = 0;
    std::array<bool, numCpuFeatures> cpuFeatures{};

    std::array<juce::String, numFolders> folders;
};

/** The system information text of this machine, each line ended by lineBreak. */
juce::String getSystemReport (const juce::String& lineBreak);

} // namespace VantLib
