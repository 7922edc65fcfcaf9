/*
 * Checks the diagnostics report as one exact string: a header, the system information, and then a
 * section for each registered provider. Entries are separate objects that feed one registry shared
 * by the whole process, so any living entry can build a report with the sections of all of them.
 * Each test creates its entries locally, registers providers under a name and an owner address,
 * and compares the text. Because the registry is shared, an entry that outlived its test would
 * change the reports expected by the others.
 */
#include "shared/Diagnostics.h"
#include "shared/SystemInformation.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using VantLib::Diagnostics;

namespace
{

// The made-up addresses serve only as keys and printed numbers, so a value such as 0x9 needs no
// object behind it.
const void* address (juce::pointer_sized_uint value)
{
    return reinterpret_cast<const void*> (value);
}

/** The report must be exactly the header, the system information, and then the sections. The
    system information holds the clock, so it is taken just before and just after the report. */
void expectReport (const Diagnostics& entry, const juce::String& sections)
{
    // The separator stands even when there are no sections. Callers pass each section as name,
    // space, address in hex, line break, provider text and a closing separator.
    const auto expectedWith = [&] (const juce::String& system)
    { return "Diagnostics Report:\n===================\n" + system + "\n\n" + "\n-------\n" + sections; };

    // If the clock moves on between these calls, the two texts differ. The report is built between
    // them, so with at most one such change it still equals one of the two.
    const auto before = VantLib::getSystemReport ("\r\n");
    const auto report = entry.buildReport();
    const auto after = VantLib::getSystemReport ("\r\n");

    EXPECT_TRUE (report == expectedWith (before) || report == expectedWith (after)) << report;
}

} // namespace

TEST (Diagnostics, reportWithoutProvidersIsHeaderSystemInformationAndOneSeparator)
{
    Diagnostics entry;
    expectReport (entry, {});
}

TEST (Diagnostics, sectionsAreOrderedByNameThenByOwnerAddressAsANumber)
{
    // Five entries for five providers, because an entry keeps only its first registration.
    Diagnostics pluginHigh, editorLow, pluginLow, editorHigh, editorTop;

    // Written as text, 0x10 would sort before 0x9, and the top address is negative as a signed value.
    pluginHigh.registerProvider ("Plugin", address (0x10), [] { return juce::String ("plugin 2\n"); });
    editorLow.registerProvider ("Editor", address (0x9), [] { return juce::String ("editor 1\n"); });
    pluginLow.registerProvider ("Plugin", address (0x9), [] { return juce::String ("plugin 1\n"); });
    editorHigh.registerProvider ("Editor", address (0xabc0), [] { return juce::String ("editor 2\n"); });
    // An empty text still gets its heading and separator. The sixteen digits expected below need
    // 64-bit pointers.
    editorTop.registerProvider ("Editor", address (~(juce::pointer_sized_uint) 0),
                                [] { return juce::String(); });

    // Names sort first, then 0x9 before 0xabc0 before the top address. The blank lines come from
    // the texts' own line break followed by the one that starts the separator.
    expectReport (pluginHigh, "Editor 9\neditor 1\n\n-------\n"
                              "Editor abc0\neditor 2\n\n-------\n"
                              "Editor ffffffffffffffff\n\n-------\n"
                              "Plugin 9\nplugin 1\n\n-------\n"
                              "Plugin 10\nplugin 2\n\n-------\n");
}

TEST (Diagnostics, providerTextIsInsertedAsReturnedWhenTheReportIsBuilt)
{
    Diagnostics entry;
    juce::String text ("  first  ");
    entry.registerProvider ("Plugin", address (0x1), [&text] { return text; });

    // The provider holds a reference to this variable, so the new text must appear, with its
    // spaces and line breaks untouched.
    text = "  \n later text \n\n";
    expectReport (entry, "Plugin 1\n  \n later text \n\n\n-------\n");
}

TEST (Diagnostics, registersOnlyOncePerEntry)
{
    Diagnostics entry;
    entry.registerProvider ("Plugin", address (0x1), [] { return juce::String ("first"); });
    entry.registerProvider ("Other", address (0x2), [] { return juce::String ("second"); });
    // The same key does not let an entry replace its own provider; only another entry can do that,
    // as a later test shows.
    entry.registerProvider ("Plugin", address (0x1), [] { return juce::String ("third"); });

    expectReport (entry, "Plugin 1\nfirst\n-------\n");
}

TEST (Diagnostics, emptyProviderIsRefusedAndTheEntryMayRegisterLater)
{
    Diagnostics entry;
    // The braces make an empty function. Refusing it must not use up the single registration of
    // the entry.
    entry.registerProvider ("Plugin", address (0x1), {});
    expectReport (entry, {});

    entry.registerProvider ("Plugin", address (0x1), [] { return juce::String ("text"); });
    expectReport (entry, "Plugin 1\ntext\n-------\n");
}

TEST (Diagnostics, reportListsTheSectionsOfEveryEntryAndDestroyedEntriesLeave)
{
    Diagnostics reporter;
    // Optionals let the test end the life of each entry at a chosen point.
    std::optional<Diagnostics> first, second;
    first.emplace();
    second.emplace();
    first->registerProvider ("A", address (0x1), [] { return juce::String ("a"); });
    second->registerProvider ("B", address (0x2), [] { return juce::String ("b"); });

    expectReport (reporter, "A 1\na\n-------\nB 2\nb\n-------\n");

    first.reset();
    expectReport (reporter, "B 2\nb\n-------\n");
}

TEST (Diagnostics, anEntryUnderTheSameKeyReplacesTheProviderAndTheFirstToGoRemovesIt)
{
    Diagnostics reporter;
    std::optional<Diagnostics> first, second;
    first.emplace();
    second.emplace();
    first->registerProvider ("Plugin", address (0x1), [] { return juce::String ("first"); });
    second->registerProvider ("Plugin", address (0x1), [] { return juce::String ("second"); });

    expectReport (reporter, "Plugin 1\nsecond\n-------\n");

    // Removal goes by key, not by who registered last, so the section of the second entry
    // disappears although that entry is still alive.
    first.reset();
    expectReport (reporter, {});
}

TEST (Diagnostics, lastEntryDeletesTheRegistryAndTheNextOneStartsEmpty)
{
    std::optional<Diagnostics> first, last;
    first.emplace();
    last.emplace();

    {
        tovi::test::AllocationCounter counter;
        // The other entry still shares the registry, so nothing may be freed here. This and the
        // next check hold only if no entry from elsewhere is alive.
        first.reset();
        EXPECT_EQ (counter.getDeallocations(), 0) << "registry deleted while still shared";
    }

    {
        tovi::test::AllocationCounter counter;
        last.reset();
        EXPECT_GT (counter.getDeallocations(), 0) << "registry kept after its last entry";

        last.emplace();
        EXPECT_GT (counter.getAllocations(), 0) << "no new registry for the next entry";
    }

    expectReport (*last, {});
}

TEST (Diagnostics, entriesComeAndGoOnSeveralThreadsWhileReportsAreBuilt)
{
    constexpr int numThreads = 8, rounds = 200;
    std::atomic<bool> start{false};
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back (
            [&start, t]
            {
                while (! start)
                    std::this_thread::yield();

                for (int i = 0; i < rounds; ++i)
                {
                    // Each round creates and destroys an entry, so the registry can be deleted and
                    // made anew while others use it. Its own address keeps the key distinct among
                    // living entries.
                    Diagnostics entry;
                    entry.registerProvider ("Thread", &entry, [t] { return juce::String (t); });
                }
            });

    start = true;

    for (int i = 0; i < 5; ++i)
    {
        Diagnostics reporter;
        // Which sections appear depends on timing, so only the header can be checked.
        EXPECT_TRUE (reporter.buildReport().startsWith ("Diagnostics Report:\n"));
    }

    for (auto& thread : threads)
        thread.join();

    Diagnostics afterwards;
    // With all threads joined, a section left here would belong to an entry that failed to remove
    // itself.
    expectReport (afterwards, {});
}
