/*
 * Runs the installer's test build as a separate process and checks how it ends. Each test lays out
 * an installation, and runProgram writes a JSON script with its folders and the answers to give,
 * passes the script's path in an environment variable and reads back a record of events, one JSON
 * object per line. The tests then compare the recorded return value, message boxes and loop entry
 * with the process's own exit status and output.
 */
#include "TestInstallation.h"

#include "support/ProgramRun.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using tovi::test::TestInstallation;
using RunKind = InstallerEnvironment::RunKind;

// The codes start at -1, which no test expects, so a program that did not start or recorded no
// return value fails the comparisons.
struct ScriptedRun
{
    int returnValue = -1;    ///< what main returned
    int exitCode = -1;       ///< the process's exit status: its low 8 bits
    juce::StringArray boxes; ///< the messages of the boxes shown
    bool loopEntered = false;
    juce::String output;
};

/** Runs the test build of the program on the installation with these arguments and answers,
    started through the launcher when one is given (a command that runs the rest of its line). */
ScriptedRun runProgram (const TestInstallation& installation, const juce::StringArray& arguments,
                        const juce::StringArray& answers, bool closeWindow,
                        const juce::StringArray& launcher = {})
{
    const auto folder = tovi::test::makeTemporaryFolder ("scripted run");
    const auto recordFile = folder.getChildFile ("record.jsonl");

    auto* script = new juce::DynamicObject();
    script->setProperty ("runKind", installation.environment.isForAllUsers() ? "allUsers" : "currentUser");
    script->setProperty ("root", installation.root.getFullPathName());
    script->setProperty ("bundle", installation.bundle.getFullPathName());
    script->setProperty ("digest", installation.environment.expectedDigest);
    script->setProperty ("user", installation.environment.currentUserName);
    script->setProperty ("home", installation.home.getFullPathName());
    script->setProperty ("configHome", installation.configHome.getFullPathName());
    script->setProperty ("dataHome", installation.dataHome.getFullPathName());
    script->setProperty ("record", recordFile.getFullPathName());
    script->setProperty ("closeWindow", closeWindow);
    juce::Array<juce::var> scriptedAnswers;

    for (const auto& answer : answers)
        scriptedAnswers.add (answer);

    script->setProperty ("answers", scriptedAnswers);

    // The var made here takes a reference to the script object and releases it after the text is
    // written, so the raw pointer must not be used afterwards. The child process inherits the
    // variable that names the script; it is removed again after the run so that it does not reach
    // later child processes.
    const auto scriptFile = folder.getChildFile ("script.json");
    scriptFile.replaceWithText (juce::JSON::toString (juce::var (script)));
    ::setenv ("TOVI_INSTARRO_SCRIPT", scriptFile.getFullPathName().toRawUTF8(), 1);

    ScriptedRun run;
    // The launcher's words come first, then the program, then its arguments, as in: /usr/bin/env
    // -u DISPLAY program root home.
    auto command = launcher;
    command.add (TOVI_INSTALLER_SCRIPTED_APP);
    command.addArray (arguments);

    // Read with a time limit: a program that hangs is killed, and the test fails on its exit code.
    const auto program = tovi::test::runProgram (command, 60000);
    EXPECT_FALSE (program.timedOut) << program.output;

    if (program.started)
    {
        run.output = program.output;
        run.exitCode = program.exitCode;
    }

    ::unsetenv ("TOVI_INSTARRO_SCRIPT");

    // The record is read only after the process has ended. Without any lines the defaults stay: no
    // boxes, no loop and a return value of -1.
    juce::StringArray lines;
    recordFile.readLines (lines);

    for (const auto& line : lines)
    {
        const auto event = juce::JSON::parse (line);

        if (event["event"] == "box")
            run.boxes.add (event["message"].toString());
        else if (event["event"] == "loop entered")
            run.loopEntered = true;
        else if (event["event"] == "return value")
            run.returnValue = event["value"];
    }

    return run;
}

TEST (InstallerProgram, ReturnsTheStartUpsCodeFromMainWithoutEnteringTheLoop)
{
    const juce::String question = "Couldn't detect user directory: ''. Please contact support.\nDo you want "
                                  "to continue the installation?";

    struct Case
    {
        const char* name;
        bool withPackage;
        juce::StringArray answers;
        juce::StringArray boxes;
        int exitCode;
    };

    // The last two cases expect the same boxes and code with and without a package, so the missing
    // user name has to end the program before the missing package is reported.
    const Case cases[] = {
        {"no arguments, No", true, {"No"}, {question}, 1000},
        {"no arguments, Yes",
         true,
         {"Yes"},
         {question, "Couldn't detect username. Please contact support."},
         1001},
        {"no package", false, {"Yes"}, {question, "Couldn't detect username. Please contact support."}, 1001},
    };

    for (const auto& c : cases)
    {
        TestInstallation installation (RunKind::allUsers);

        if (c.withPackage)
            installation.installPackage (tovi::test::soundPackage());

        const auto run = runProgram (installation, {}, c.answers, false);

        EXPECT_EQ (run.returnValue, c.exitCode) << c.name << "\n" << run.output;
        // An exit status keeps only the low 8 bits of what main returns: 1000 becomes 232 and 1001
        // becomes 233. That is why the full value is checked separately, from the record.
        EXPECT_EQ (run.exitCode, c.exitCode & 0xff) << c.name;
        EXPECT_EQ (run.boxes, c.boxes) << c.name;
        EXPECT_FALSE (run.loopEntered) << c.name;
    }
}

TEST (InstallerProgram, PackageFailuresEndTheProgramWithTheFirstCode)
{
    struct Case
    {
        const char* name;
        tovi::test::PackageEntries package;
        bool packageInstalled;
        const char* box;
        int exitCode;
    };

    // Each package lacks a single entry of the sound one, so the box and the code can be traced to
    // that entry. In the first case nothing is installed and the empty package is not used.
    const Case cases[] = {
        {"no package", {}, false, "Can't locate resources", 1998},
        {"no licence", tovi::test::without (tovi::test::soundPackage(), "metaData/license.txt"), true,
         "missing licenseTxt", 2003},
        {"no logo", tovi::test::without (tovi::test::soundPackage(), "metaData/logo.svg"), true,
         "missing logo", 2004},
    };

    for (const auto& c : cases)
    {
        TestInstallation installation (RunKind::allUsers);

        if (c.packageInstalled)
            installation.installPackage (c.package);

        // With a user name and an existing home folder as arguments no question is expected, so
        // there are no answers and the failure's box must be the only one.
        const auto run = runProgram (installation, {"root", installation.home.getFullPathName()}, {}, false);

        EXPECT_EQ (run.returnValue, c.exitCode) << c.name << "\n" << run.output;
        EXPECT_EQ (run.exitCode, c.exitCode & 0xff) << c.name;
        EXPECT_EQ (run.boxes, juce::StringArray (c.box)) << c.name;
        EXPECT_FALSE (run.loopEntered) << c.name;
    }
}

TEST (InstallerProgram, WithoutADisplayItSaysSoOnOneLineAndEndsWithItsStartUpCode)
{
    struct Case
    {
        juce::StringArray launcher;
        juce::String reason;
    };

    // Port 6000 + 65000 does not exist, and neither does the display's socket.
    ASSERT_FALSE (juce::File ("/tmp/.X11-unix/X65000").exists());

    // Both launchers change DISPLAY for the child alone: the first removes the variable, the
    // second names a display that cannot exist. The test process keeps its own.
    const Case cases[] = {
        {{"/usr/bin/env", "-u", "DISPLAY"}, "DISPLAY is not set (run it in a desktop session)"},
        {{"/usr/bin/env", "DISPLAY=:65000"}, "cannot open display :65000"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reason);
        TestInstallation installation (RunKind::allUsers);
        installation.installPackage (tovi::test::soundPackage());

        const auto run =
            runProgram (installation, {"root", installation.home.getFullPathName()}, {}, false, c.launcher);

        // The whole output is compared, so one more line from the program or a library would fail
        // the test. The return value must still reach the record, which means the script is
        // honoured even without a display.
        EXPECT_EQ (run.output, "Instarro needs a graphical display: " + c.reason + "\n");
        EXPECT_EQ (run.returnValue, 1997);
        EXPECT_EQ (run.exitCode, 1997 % 256);
        EXPECT_TRUE (run.boxes.isEmpty());
        EXPECT_FALSE (run.loopEntered);
        EXPECT_FALSE (installation.getSettingsFile (true).exists());
    }
}

TEST (InstallerProgram, ClosingTheWindowDuringTheLicenceAgreementEndsWithZeroAndWritesNothing)
{
    for (const auto runKind : {RunKind::allUsers, RunKind::currentUser})
    {
        TestInstallation installation (runKind);
        installation.installPackage (tovi::test::soundPackage());

        // The last argument asks the script to close the window; this is the one test here that
        // expects the loop to be entered.
        const auto run = runProgram (installation, {"root", installation.home.getFullPathName()}, {}, true);

        EXPECT_EQ (run.returnValue, 0) << run.output;
        EXPECT_EQ (run.exitCode, 0);
        EXPECT_TRUE (run.boxes.isEmpty());
        EXPECT_TRUE (run.loopEntered);
        // Both settings files are checked for both kinds of run, so a file written for the wrong
        // kind would be noticed too.
        EXPECT_FALSE (installation.getSettingsFile (true).exists());
        EXPECT_FALSE (installation.getSettingsFile (false).exists());
    }
}

} // namespace
