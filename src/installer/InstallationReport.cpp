/*
 * Turns plain lists and byte counts into the texts for the message boxes, without reading the
 * disk. Each volume's bytes are first rounded to whole megabytes, and those figures decide both
 * the wording of its line and whether it is marked as short of space.
 */
#include "installer/InstallationReport.h"

namespace InstallationReport
{
namespace
{
constexpr juce::int64 bytesPerMegabyte = 1000000;
constexpr juce::int64 largestMegabyteFigure = 999000000;

// Rounds a positive figure up to the next whole megabyte; integer division truncates toward zero,
// so a negative one is rounded toward zero after the shift.
juce::int64 toMegabytes (juce::int64 bytes)
{
    // For example, 1 byte gives 1, 1,000,000 bytes give 1 and 1,000,001 bytes give 2. A free
    // figure of -1 gives 999,998 / 1,000,000 = 0.
    return (bytes + bytesPerMegabyte - 1) / bytesPerMegabyte;
}

juce::String sizeText (juce::int64 bytes, juce::int64 megabytes)
{
    // The unit is chosen by exact bytes, not by the rounded figure: 999,000,000 gives "999 MB",
    // while 999,000,001 rounds up to 1000 megabytes and gives "1.00 GB".
    if (bytes > largestMegabyteFigure)
        return juce::String ((double) megabytes / 1000.0, 2) + " GB";

    return juce::String (megabytes) + " MB";
}

juce::String block (const juce::String& heading, const juce::StringArray& lines)
{
    // joinLines already ends the last line, so the extra newline makes the empty line after the
    // block. An empty list yields nothing, heading included, which lets the caller simply add the
    // blocks together.
    return lines.isEmpty() ? juce::String() : heading + joinLines (lines) + "\n";
}
} // namespace

juce::String joinLines (const juce::StringArray& lines)
{
    juce::String text;

    for (const auto& line : lines)
        text << line << "\n";

    return text;
}

juce::String getListingText (const juce::StringArray& foldersToCreate,
                             const juce::StringArray& targetsToCreate,
                             const juce::StringArray& targetsToReplace)
{
    return block ("The following directories will be created:\n", foldersToCreate) +
           block ("The following files will be created:\n", targetsToCreate) +
           block ("The following files will be replaced:\n", targetsToReplace);
}

SpaceReport getSpaceReport (const SpaceFigures& figures)
{
    SpaceReport report;

    for (const auto& [volume, space] : figures)
    {
        const auto requiredMegabytes = toMegabytes (space.required);
        const auto freeMegabytes = toMegabytes (space.free);

        if (requiredMegabytes < 0)
        {
            report.text << "Freed hard disk space on '" << volume << "': " << juce::String (requiredMegabytes)
                        << " MB\n";
            continue;
        }

        // Equal figures count as fitting. One short volume marks the whole report, and later
        // volumes do not clear the mark.
        if (requiredMegabytes > freeMegabytes)
        {
            report.isShortOfSpace = true;
            report.text << "Warning!:";
        }

        report.text << "Required additional space on '" << volume
                    << "': " << sizeText (space.required, requiredMegabytes)
                    << "   Free space on disk: " << sizeText (space.free, freeMegabytes) << "\n";
    }

    return report;
}
} // namespace InstallationReport
