// The installer on the package that this build makes of the plug-in and the content library
// (package/CMakeLists.txt), and the installed plug-in played by the headless host.

#include "FlowDriver.h"
#include "InstallerViewTestAccess.h"
#include "shared/InstarroProperties.h"

#include "support/FileSizeLimit.h"
#include "support/ProgramRun.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
using tovi::test::InstallerTestRun;
using Access = InstallerViewTestAccess;
using RunKind = InstallerEnvironment::RunKind;

// Built in, or named by the environment for a package made elsewhere.
juce::File builtOrNamed (const char* builtIn, const char* variable)
{
    // A value in the environment wins over the built-in path. An empty or relative path gives an
    // empty File, which does not exist as a file, so the skip macro below catches it.
    const auto named = juce::SystemStats::getEnvironmentVariable (variable, {});
    const auto path = named.isNotEmpty() ? named : juce::String (builtIn);
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

juce::File packageFile()
{
#ifdef TOVI_INSTALLER_PACKAGE
    return builtOrNamed (TOVI_INSTALLER_PACKAGE, "TOVI_TEST_INSTALLER_PACKAGE");
#else
    return builtOrNamed ("", "TOVI_TEST_INSTALLER_PACKAGE");
#endif
}

juce::File hostProgram()
{
#ifdef TOVI_HOST_PROGRAM
    return builtOrNamed (TOVI_HOST_PROGRAM, "TOVI_TEST_HOST_PROGRAM");
#else
    return builtOrNamed ("", "TOVI_TEST_HOST_PROGRAM");
#endif
}

const char* const noPackage = "this build has no plug-in targets or content tool, so no installer package";

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test's body, ahead
// of the first use of the package or the host. The caller's semicolon ends the last statement.
#define SKIP_WITHOUT_PACKAGE()                                                                               \
    if (! packageFile().existsAsFile())                                                                      \
        GTEST_SKIP() << noPackage;                                                                           \
    else if (! hostProgram().existsAsFile())                                                                 \
    GTEST_SKIP() << "no headless host program"

juce::MemoryBlock shippedPackage()
{
    juce::MemoryBlock bytes;
    packageFile().loadFileAsData (bytes);
    return bytes;
}

// A click 10 ms into a tenth of a second of stereo silence.
juce::File writeClick (const juce::File& folder)
{
    const auto file = folder.getChildFile ("click.wav");
    juce::AudioBuffer<float> click (2, 4800);
    click.clear();
    click.setSample (0, 480, 0.5f);
    click.setSample (1, 480, 0.5f);

    // The writer takes over the stream and completes the file when it is destroyed, which happens
    // on return, before the caller hands the path to the host.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (click, 0, click.getNumSamples());
    return file;
}

// The RMS level of the output between 0.3 s and 0.8 s, long after the click; -1 when the host
// failed.
double renderTail (const juce::File& plugin, const juce::File& home, const juce::File& configHome,
                   const juce::File& dataHome)
{
    const auto folder = tovi::test::makeTemporaryFolder ("render");
    const auto output = folder.getChildFile ("out.wav");

    // The host finds the settings through these variables, which it inherits from this process.
    // They are therefore changed here for the length of one run, and the earlier values are read
    // first.
    const juce::StringArray variables{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    juce::StringArray previous;

    for (const auto& variable : variables)
        previous.add (juce::SystemStats::getEnvironmentVariable (variable, {}));

    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    const auto host = tovi::test::runProgram (
        {hostProgram().getFullPathName(), "--plugin", plugin.getFullPathName(), "--input",
         writeClick (folder).getFullPathName(), "--output", output.getFullPathName(), "--tail", "1"},
        120000);
    const auto& log = host.output;
    // A host that did not start or ran into the two-minute limit counts as failed with -1,
    // whatever its exitCode field holds.
    const auto exitCode = host.started && ! host.timedOut ? host.exitCode : -1;

    for (int i = 0; i < variables.size(); ++i)
        ::setenv (variables[i].toRawUTF8(), previous[i].toRawUTF8(), 1);

    EXPECT_EQ (exitCode, 0) << log;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (output), true));

    // The check of the exit code above only records a failure and continues, so the failure has to
    // be turned into -1 here before the reader is used.
    if (exitCode != 0 || reader == nullptr)
        return -1.0;

    juce::AudioBuffer<float> rendered ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&rendered, 0, rendered.getNumSamples(), 0, true, true);
    // At 48000 Hz the window starts at sample 14400 and is 24000 samples long, so the output needs
    // at least 38400 samples; a shorter one gives -1 as well.
    const auto start = (int) (0.3 * reader->sampleRate), length = (int) (0.5 * reader->sampleRate);

    if (rendered.getNumSamples() < start + length)
        return -1.0;

    double sum = 0.0;

    for (int c = 0; c < rendered.getNumChannels(); ++c)
        for (int i = start; i < start + length; ++i)
            sum += (double) rendered.getSample (c, i) * rendered.getSample (c, i);

    // The squares of all channels go into one sum, so the divisor is the window's length times the
    // number of channels and the result is a single level for the whole output.
    return std::sqrt (sum / (double) (length * rendered.getNumChannels()));
}

//==============================================================================
TEST (InstallationEndToEnd, BothRunsInstallTheShippedPackageForThePlugInThenReplaceAndRemoveIt)
{
    SKIP_WITHOUT_PACKAGE();
    const auto package = shippedPackage();

    for (const auto runKind : {RunKind::allUsers, RunKind::currentUser})
    {
        const auto forAllUsers = runKind == RunKind::allUsers;
        SCOPED_TRACE (forAllUsers ? "for all users" : "for the running user");
        InstallerTestRun run (runKind, package);
        // The volumes are replaced after the run was constructed, so the restart has to follow
        // before the installation is used.
        run.installation.environment.volumes = tovi::test::oneRoomyVolume();
        run.restart();
        auto& installation = run.installation;

        // Handed to checkInstallReinstallUninstall below as its check of the installed state. It
        // captures by reference, so it must not outlive this pass of the loop.
        const auto afterInstall = [&]
        {
            // What the plug-in reads to find its library.
            const VantLib::Platform::FolderLocations locations (installation.home, installation.configHome,
                                                                installation.dataHome, installation.root);
            const auto library =
                juce::File (InstarroProperties::readContentLibraryLocation ("Tovi3", locations))
                    .getChildFile ("Library.Tovi3");
            const auto expected = forAllUsers
                                      ? installation.root.getChildFile ("var/lib/Kelvarn/Tovi3/Library.Tovi3")
                                      : run.row ("ContentLibrary").getTargetFolder();
            // The path that the settings lead to is compared with where the files should be: a
            // fixed folder below the root for all users, or the folder chosen in the library's row
            // for one user.
            EXPECT_EQ (library, expected);
            EXPECT_TRUE (library.getChildFile ("Church true stereo.tovi3").existsAsFile());

            if (forAllUsers)
                return;

            // The installed VST 2 and VST3 plug-ins in the user's home, played with and without
            // the settings that lead them to the library: its default impulse makes the tail.
            const auto binary =
                run.row ("VST").getTargetFolder().getChildFile ("Contents/x86_64-linux/Tovi3.so");
            // A fatal failure inside a lambda leaves only the lambda; the surrounding test goes
            // on.
            ASSERT_TRUE (binary.existsAsFile());
            // 0111 selects the three execute bits, for owner, group and others, and all of them
            // have to be set.
            EXPECT_EQ (tovi::test::permissionsOf (binary) & 0111u, 0111u) << "runnable";
            const auto emptyHome = tovi::test::makeTemporaryFolder ("home without a library");

            // The VST 2 plug-in is given to the host as its shared object, the VST3 plug-in as its
            // whole bundle folder.
            for (const auto& plugin : {binary, run.row ("VST3").getTargetFolder()})
            {
                SCOPED_TRACE (plugin.getFullPathName());
                // Both renderings use the same plug-in and the same click; only the home and
                // settings folders differ, so a difference in the tail comes from what those
                // folders hold.
                const auto wet =
                    renderTail (plugin, installation.home, installation.configHome, installation.dataHome);
                const auto dry = renderTail (plugin, emptyHome, emptyHome.getChildFile ("config"),
                                             emptyHome.getChildFile ("data"));

                EXPECT_GT (wet, 1.0e-4) << "a reverberant tail";
                // Without this check a failed rendering would pass the next one, since -1 is also
                // below the limit.
                EXPECT_GE (dry, 0.0);
                EXPECT_LT (dry, 1.0e-6) << "without the library the plug-in has no impulse and stays dry";
            }
        };

        const auto targets = tovi::test::checkInstallReinstallUninstall (run, package, afterInstall);
        EXPECT_EQ (targets.size(), 3) << "the library, the VST and the VST3 bundle";
    }
}

TEST (InstallationEndToEnd, DamagedAndHostilePackagesNeverEndWithZeroNorWriteOutsideTheTargets)
{
    SKIP_WITHOUT_PACKAGE();

    // The shipped package's entries, each file cut to its first 256 KiB (more than the full disk
    // below lets a file grow): the faults do not depend on the files' sizes, and the sanitized
    // build's plug-ins are hundreds of megabytes to unpack and hash again for each case.
    auto items = tovi::test::zipItemsOf (shippedPackage(), 256 * 1024);
    const auto package = tovi::test::writeZip (items);

    // With an entry that climbs out of the library, packed again (its digest then matches).
    items.push_back (tovi::test::ZipItem::file ("ContentLibrary/../../../../escaped.txt", "outside"));
    const auto hostile = tovi::test::writeZip (items);

    {
        SCOPED_TRACE ("one byte changed, or cut in half");

        juce::MemoryBlock changed (package);
        // Flipping the lowest bit of the middle byte keeps the size, so only the content tells the
        // changed package from the good one.
        static_cast<char*> (changed.getData())[changed.getSize() / 2] ^= 0x01;
        const juce::MemoryBlock cut (package.getData(), package.getSize() / 2);

        // The two damages have to be caught at different steps. The changed bytes overwrite the
        // package file directly and leave the digest of the intact package in force, giving 1999.
        // The cut bytes go through installPackage, so their digest fits and the failure comes
        // later, as 2000.
        for (const auto& [bytes, digestOfBytes, firstCode] :
             {std::tuple{changed, false, 1999}, std::tuple{cut, true, 2000}})
        {
            tovi::test::TestInstallation installation (RunKind::allUsers);
            installation.installPackage (package);

            if (digestOfBytes)
                installation.installPackage (bytes);
            else
                installation.getPackageFile().replaceWithData (bytes.getData(), bytes.getSize());

            // Taken after the damaged package is in place and before the start, so the comparison
            // below covers only what the program itself does.
            const auto before = tovi::test::wholeDisk (installation);
            auto view = installation.start ("root \"" + installation.home.getFullPathName() + "\"");

            ASSERT_FALSE (installation.returnValues.empty());
            EXPECT_EQ (installation.returnValues.front(), firstCode);
            EXPECT_GE (installation.quitRequests, 1);
            EXPECT_EQ (tovi::test::wholeDisk (installation), before);
        }
    }

    {
        SCOPED_TRACE ("an entry that leads outside");
        InstallerTestRun run (RunKind::allUsers, hostile);
        run.installation.environment.volumes = tovi::test::oneRoomyVolume();
        run.restart();
        // Dropping the boxes of the start makes the confirmation number 0 and the internal error
        // number 1 in the checks below.
        run.installation.presenter.boxes.clear();
        const auto before = tovi::test::wholeDisk (run.installation);

        run.installation.presenter.answers = {"Install Now!"};
        tovi::test::click (Access::installButton (*run.view));

        EXPECT_EQ (run.boxTitles(), juce::StringArray ({"Please confirm the installation settings:",
                                                        "Internal Error", "Installation canceled!"}));
        EXPECT_TRUE (run.installation.presenter.boxes[1].message.startsWith (
            "Please contact support: Error Number: 70411\n"));
        // Exactly one return value is expected, and it is not zero although the user had confirmed
        // the installation.
        EXPECT_EQ (run.installation.returnValues, std::vector<int>{4000});
        EXPECT_EQ (tovi::test::wholeDisk (run.installation), before);
    }

    {
        SCOPED_TRACE ("a full disk during the library row");
        InstallerTestRun run (RunKind::allUsers, package);
        run.installation.environment.volumes = tovi::test::oneRoomyVolume();
        run.restart();
        run.installation.presenter.answers = {"Install Now!"};
        tovi::test::click (Access::installButton (*run.view));
        ASSERT_TRUE (run.installation.returnValues.empty());
        // The first installation, without a limit, supplies the old files. Their listing is what
        // the failing second one must leave as it is.
        const auto library = run.row ("ContentLibrary").getTargetFolder();
        const auto installed = tovi::test::listingOf (library);

        run.restart();
        run.installation.presenter.boxes.clear();
        // 65536 bytes is a quarter of the 256 KiB to which the entries were cut, so an entry of
        // full length cannot be written while the limit holds.
        std::optional<tovi::test::ScopedFileSizeLimit> limit (std::in_place, 65536);
        // The limit is lifted as soon as the error box appears, so the rows after the library can
        // write their files and the final box lists the library alone.
        run.installation.presenter.onShow = [&limit] (const MessagePresenter::Box& box, int)
        {
            if (box.title == "Error")
                limit.reset();
        };
        run.installation.presenter.answers = {"Install Now!"};
        tovi::test::click (Access::installButton (*run.view));
        // Lifts the limit even if no error box was shown; otherwise it would stay in force for the
        // checks that follow.
        limit.reset();

        EXPECT_EQ (run.boxTitles(), juce::StringArray ({"Please confirm the installation settings:", "Error",
                                                        "Installation has finished!"}));
        EXPECT_EQ (run.installation.presenter.boxes.back().message,
                   "Errors occurred:\nTovi3 Content Library\n");
        EXPECT_EQ (run.installation.returnValues, std::vector<int>{4000});
        EXPECT_EQ (tovi::test::listingOf (library), installed) << "the old files stay whole";
    }
}

} // namespace
