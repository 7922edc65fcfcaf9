/*
 * Runs the installer's start-up against temporary folders and checks what the user and the calling
 * process would see. Apart from the test that only splits command lines, each test builds a
 * TestInstallation, normally puts a package into its bundle, and calls start() with a command
 * line. The message boxes, return values and quit requests are then read from the installation,
 * and names, log, logo and rows from the view. Packages, expected digests and scripted answers
 * have to be in place before start(), because the checks and questions run while the view is being
 * built. Boxes and return values pile up in the installation, so table-driven tests make a new one
 * for each case.
 */
#include "TestInstallation.h"
#include "installer/PluginLocationInstaller.h"

#include "support/ProgramRun.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using tovi::test::PackageEntries;
using tovi::test::TestInstallation;
using RunKind = InstallerEnvironment::RunKind;
using Icon = juce::MessageBoxIconType;

// Reduces the boxes to their texts in the order shown, so that one comparison with a list checks
// wording, order and number together. Icons, titles and buttons are not covered and need checks of
// their own.
std::vector<juce::String> messagesOf (const tovi::test::ScriptedPresenter& presenter)
{
    std::vector<juce::String> messages;

    for (const auto& box : presenter.boxes)
        messages.push_back (box.message);

    return messages;
}

// A valid home on the command line, so that only the package decides.
juce::String commandLineFor (const TestInstallation& installation)
{
    // The quotes keep a home path with blanks together as one token. The name root matters too:
    // RootRunHandsFilesOverOnlyToAUserTheSystemKnows expects it to resolve to user id 0.
    return "root \"" + installation.home.getFullPathName() + "\"";
}

// Gets the digest from a separate program, so the expected text depends neither on the installer's
// own hashing nor on digestOf(). Any failure to run gives an empty string, which the caller
// catches by asking for a length of 64.
juce::String sha256sumOf (const juce::File& file)
{
    const auto tool = tovi::test::runProgram ({"/usr/bin/sha256sum", file.getFullPathName()}, 60000);

    if (! tool.started || tool.timedOut || tool.exitCode != 0)
        return {};

    // The tool prints the digest, a blank and then the file name, so everything from the first
    // blank on is cut off.
    return tool.output.upToFirstOccurrenceOf (" ", false, false);
}

// With no command line an all-users run knows neither home nor user. Answering No to the folder
// question ends with 1000. Answering Yes gets past it, but the missing user name then stops the
// run with a second box and 1001.
TEST (InstallerStartup, RootRunWithoutArgumentsEndsByTheAnswerToTheFolderQuestion)
{
    const juce::String question = "Couldn't detect user directory: ''. Please contact support.\nDo you want "
                                  "to continue the installation?";

    struct Case
    {
        const char* answer;
        std::vector<juce::String> messages;
        int returnValue;
    };

    const Case cases[] = {
        {"No", {question}, 1000},
        {"Yes", {question, "Couldn't detect username. Please contact support."}, 1001},
    };

    for (const auto& c : cases)
    {
        // A fresh installation for each answer keeps the first case's box and its 1000 out of the
        // second case's lists.
        TestInstallation installation (RunKind::allUsers);
        installation.installPackage (tovi::test::soundPackage());
        // One answer is enough for both cases: only the folder question offers a choice, and the
        // box about the user name follows it in the Yes case.
        installation.presenter.answers = {c.answer};

        const auto view = installation.start ("");

        EXPECT_EQ (messagesOf (installation.presenter), c.messages) << c.answer;
        // An assertion, not an expectation, because front() on an empty vector is undefined.
        ASSERT_FALSE (installation.presenter.boxes.empty());
        const auto& box = installation.presenter.boxes.front();
        EXPECT_EQ (box.icon, Icon::QuestionIcon);
        EXPECT_EQ (box.title, "Something went wrong");
        EXPECT_EQ (box.buttons, juce::StringArray ({"Yes", "No"}));

        EXPECT_EQ (installation.returnValues, std::vector<int>{c.returnValue}) << c.answer;
        // Only a lower bound: the test requires that quitting was asked for, not how often.
        EXPECT_GE (installation.quitRequests, 1);
    }
}

// A path that exists but is no folder is treated like a missing home. After Yes the home is
// emptied while the user name from the first token stays, and the start-up neither sets a return
// value nor asks to quit.
TEST (InstallerStartup, HomeThatIsAFileGoesOnWithoutHomeWhenTheUserSaysYes)
{
    TestInstallation installation (RunKind::allUsers);
    installation.installPackage (tovi::test::soundPackage());
    // The name contains blanks, so the path must also survive splitting as one quoted token before
    // the question can repeat it in full.
    const auto file = installation.home.getChildFile ("not a folder");
    ASSERT_TRUE (file.replaceWithText ("x"));
    installation.presenter.answers = {"Yes"};

    const auto view = installation.start ("root \"" + file.getFullPathName() + "\"");

    ASSERT_EQ (installation.presenter.boxes.size(), 1u);
    EXPECT_EQ (installation.presenter.boxes[0].message,
               "Couldn't detect user directory: '" + file.getFullPathName() +
                   "'. Please contact support.\nDo you want to continue the installation?");
    EXPECT_EQ (view->getUserHome(), "");
    EXPECT_EQ (view->getUserName(), "root");
    EXPECT_TRUE (installation.returnValues.empty());
    EXPECT_EQ (installation.quitRequests, 0);
}

// installPackage() is not called here, so the bundle folder exists but the package file does not.
TEST (InstallerStartup, MissingPackageShowsOneBoxAndKeepsItsCode)
{
    TestInstallation installation (RunKind::allUsers);
    // Set by hand because installPackage(), which otherwise fills in the digest, is skipped.
    installation.environment.expectedDigest = juce::String::repeatedString ("0", 64);

    const auto view = installation.start (commandLineFor (installation));

    // Every later check fails too, but the user answers the first box only.
    EXPECT_EQ (messagesOf (installation.presenter), std::vector<juce::String>{"Can't locate resources"});
    EXPECT_EQ (installation.presenter.boxes[0].icon, Icon::InfoIcon);
    EXPECT_EQ (installation.presenter.boxes[0].buttons, juce::StringArray ({"OK"}));
    // Exactly one value: the failures that follow must not replace or add to the code of the first
    // one.
    EXPECT_EQ (installation.returnValues, std::vector<int>{1998});
    EXPECT_TRUE (view->getInstallers().size() > 0) << "the start-up goes on with what it has";
}

// Damages the stored package after its digest has been recorded. The message has to name the
// expected digest first and the computed one second.
TEST (InstallerStartup, PackageWithOneByteChangedFailsItsChecksum)
{
    TestInstallation installation (RunKind::allUsers);
    installation.installPackage (tovi::test::soundPackage());
    // installPackage() recorded this digest for the undamaged file. The bytes below are written
    // directly to the file, so the recorded value stays as it was.
    const auto expected = installation.environment.expectedDigest;

    juce::MemoryBlock bytes;
    ASSERT_TRUE (installation.getPackageFile().loadFileAsData (bytes));
    // Flips the lowest bit of the middle byte, so 0x50 would become 0x51. The file keeps its
    // length, and only its content can give the change away.
    static_cast<char*> (bytes.getData())[bytes.getSize() / 2] ^= 0x01;
    ASSERT_TRUE (installation.getPackageFile().replaceWithData (bytes.getData(), bytes.getSize()));

    const auto computed = sha256sumOf (installation.getPackageFile());
    // These two checks protect the test itself: a failed tool run or an unchanged digest would
    // make the comparison of messages below meaningless.
    ASSERT_EQ (computed.length(), 64);
    ASSERT_NE (computed, expected);

    const auto view = installation.start (commandLineFor (installation));

    ASSERT_FALSE (installation.presenter.boxes.empty());
    EXPECT_EQ (installation.presenter.boxes[0].message, "Checksum Error\n" + expected + "\n" + computed);
    EXPECT_EQ (installation.returnValues, std::vector<int>{1999});
}

// The archive itself is well formed and only the expected digest differs, so any trace of its
// entries in the view would prove that it was opened before the checksum was settled.
TEST (InstallerStartup, PackageThatFailsItsChecksumIsNeverOpened)
{
    // Opened, this package would give a row for the library and one for VST, list its entries
    // in the log and fail every metadata check.
    const PackageEntries entries{{"ContentLibrary/Church true stereo.tovi3", "impulse"},
                                 {"VST/Tovi3.vst/Contents/x86_64-linux/Tovi3.so", "binary"}};
    TestInstallation installation (RunKind::allUsers);
    installation.installPackage (entries);
    // The true digest has to be copied before the next line overwrites it, because the message
    // must show both.
    const auto computed = installation.environment.expectedDigest;
    installation.environment.expectedDigest = juce::String::repeatedString ("0", 64);

    const auto view = installation.start (commandLineFor (installation));

    EXPECT_EQ (messagesOf (installation.presenter),
               std::vector<juce::String>{"Checksum Error\n" + juce::String::repeatedString ("0", 64) + "\n" +
                                         computed});
    EXPECT_EQ (installation.returnValues, std::vector<int>{1999});
    EXPECT_FALSE (view->getLogText().contains ("ContentLibrary")) << view->getLogText();
    EXPECT_FALSE (view->getLogText().contains ("VST/")) << view->getLogText();
    // The archive does hold this entry, so an empty result shows that the view has no access to
    // the package's contents even after start-up.
    EXPECT_TRUE (view->readZipEntryAsString ("ContentLibrary/Church true stereo.tovi3").isEmpty());

    juce::StringArray rows;

    for (const auto* row : view->getInstallers())
        rows.add (row->getFormatName());

    // Order counts in this comparison. A row for the library or for VST would come from the
    // package's entries and must not appear.
    EXPECT_EQ (rows, juce::StringArray ({"AudioUnit", "VST3", "AAX"})) << "only the rows every package has";
}

// A missing expected digest must count as a mismatch and not as permission to skip the check, even
// though the package is otherwise sound.
TEST (InstallerStartup, ProgramWithoutABuiltInDigestAcceptsNoPackage)
{
    TestInstallation installation (RunKind::currentUser);
    installation.installPackage (tovi::test::soundPackage());
    installation.environment.expectedDigest = {};

    // A current-user run takes name and home from the environment, so it reaches the package check
    // without a command line.
    const auto view = installation.start ({});

    ASSERT_EQ (installation.presenter.boxes.size(), 1u);
    EXPECT_EQ (installation.presenter.boxes[0].message,
               "Checksum Error\n\n" + tovi::test::digestOf (installation.getPackageFile()));
    EXPECT_EQ (installation.returnValues, std::vector<int>{1999});
}

// Each required entry has its own text and code. The four text entries are tried in three packages
// each and the logo in two, which makes 14 starts. FullName.txt has no case because a package
// without it still starts, as the fallback logo test shows.
TEST (InstallerStartup, EachMissingMetadataEntryFailsWithItsTextAndCode)
{
    struct Case
    {
        const char* entry;
        const char* message;
        int returnValue;
        bool emptyFails; // an empty logo entry opens, and only gets the fallback
    };

    const Case cases[] = {
        {"metaData/productName.txt", "missing productName", 2000, true},
        {"metaData/productNameAdd.txt", "missing productNameAdd", 2001, true},
        {"metaData/version.txt", "missing version", 2002, true},
        {"metaData/license.txt", "missing licenseTxt", 2003, true},
        {"metaData/logo.svg", "missing logo", 2004, false},
    };

    for (const auto& c : cases)
    {
        // Absent, present only under another letter case, or empty.
        const auto misspelt = juce::String (c.entry).replace ("metaData", "metadata");
        // The right entry is removed before the misspelt one is added; otherwise the package would
        // still be complete. For version.txt the second package holds only "metadata/version.txt",
        // which proves that lookups respect letter case.
        std::vector<PackageEntries> packages{
            tovi::test::without (tovi::test::soundPackage(), c.entry),
            tovi::test::with (tovi::test::without (tovi::test::soundPackage(), c.entry), misspelt, "text"),
        };

        if (c.emptyFails)
            packages.push_back (tovi::test::with (tovi::test::soundPackage(), c.entry, ""));

        for (const auto& package : packages)
        {
            TestInstallation installation (RunKind::allUsers);
            installation.installPackage (package);

            const auto view = installation.start (commandLineFor (installation));

            EXPECT_EQ (messagesOf (installation.presenter), std::vector<juce::String>{c.message}) << c.entry;
            EXPECT_EQ (installation.returnValues, std::vector<int>{c.returnValue}) << c.entry;
        }
    }
}

// A refused name ends with 2000, the same code as a missing one, but with its own text. The getter
// must stay empty so that nothing later can build a path from the name.
TEST (InstallerStartup, ProductNamesThatCouldLeadOutOfTheirFolderAreRefused)
{
    // Covers parent folders, both kinds of separator, a leading dot or tilde, and control
    // characters. Two dots are refused even in the middle of a name, as in "a..b".
    const char* const refused[] = {"../x",  "..",   "a/b",     "a\\b",     ".hidden",
                                   "~root", "a..b", "Tovi3\n", "tab\there"};

    for (const auto* name : refused)
    {
        TestInstallation installation (RunKind::allUsers);
        installation.installPackage (
            tovi::test::with (tovi::test::soundPackage(), "metaData/productName.txt", name));

        const auto view = installation.start (commandLineFor (installation));

        EXPECT_EQ (messagesOf (installation.presenter), std::vector<juce::String>{"invalid productName"})
            << name;
        EXPECT_EQ (installation.returnValues, std::vector<int>{2000}) << name;
        EXPECT_EQ (view->getProductName(), "") << name;
    }

    // The counterpart to the list above: blanks, brackets and letters outside ASCII must still be
    // accepted, so tightening the rule too far fails here.
    for (const auto* name : {"Tovi3", "Tovi 3 (x64)", "Tövi3"})
    {
        TestInstallation installation (RunKind::allUsers);
        // The wrapper makes JUCE read the bytes as UTF-8. Its plain constructor from a char
        // pointer expects ASCII and would not give "ö" as one character.
        installation.installPackage (tovi::test::with (tovi::test::soundPackage(), "metaData/productName.txt",
                                                       juce::CharPointer_UTF8 (name)));

        const auto view = installation.start (commandLineFor (installation));

        EXPECT_TRUE (installation.presenter.boxes.empty()) << name;
        EXPECT_EQ (view->getProductName(), juce::String (juce::CharPointer_UTF8 (name)));
    }
}

// The blanks around the version must survive, since metadata is shown as stored and not trimmed.
// That is why the log line below has two blanks after "Version:".
TEST (InstallerStartup, SoundPackageStartsWithoutABoxAndKeepsTheMetadataAsStored)
{
    TestInstallation installation (RunKind::allUsers);
    installation.installPackage (
        tovi::test::with (tovi::test::soundPackage(), "metaData/version.txt", " 1.1.38 "));

    // The last log line expects this name to be unknown, so the test needs a machine without an
    // account called alice.
    const auto view = installation.start ("alice \"" + installation.home.getFullPathName() + "\"");

    EXPECT_TRUE (installation.presenter.boxes.empty());
    EXPECT_TRUE (installation.returnValues.empty());
    EXPECT_EQ (installation.quitRequests, 0);
    EXPECT_EQ (view->getProductName(), "Tovi3");
    EXPECT_EQ (view->getFullName(), "Tovi3 Reverb");
    EXPECT_EQ (view->getProductNameAdd(), "Convolution Reverb");
    EXPECT_EQ (view->getVersion(), " 1.1.38 ");
    EXPECT_EQ (view->getLicenseText(), "Licence agreement\nof the test package.");
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (0, 0, 800, 600));

    // Compares the whole log, so order matters: the entries as they lie in the archive, then the
    // user, the metadata and the decision about file owners. Because with() replaces content in
    // place, version.txt keeps its fourth position.
    EXPECT_EQ (view->getLogText(), "metaData/productName.txt\n"
                                   "metaData/FullName.txt\n"
                                   "metaData/productNameAdd.txt\n"
                                   "metaData/version.txt\n"
                                   "metaData/license.txt\n"
                                   "metaData/logo.svg\n"
                                   "VST3/Tovi3.vst3/Contents/x86_64-linux/Tovi3.so\n"
                                   "username:'alice'\n"
                                   "Version:  1.1.38 \n"
                                   "ProductName: Tovi3\n"
                                   "FullName: Tovi3 Reverb\n"
                                   "ProductNameAdd: Convolution Reverb\n"
                                   "unknown user:'alice', file owners stay unchanged\n");
}

// The outline of text in DejaVu Sans Bold Oblique, read from the system's font file, as the
// fallback logo should draw it.
juce::Rectangle<float> outlineBoundsInSystemFont (const juce::String& text)
{
    // An unreadable font gives an empty rectangle. The caller asserts that the result is not
    // empty, so a machine without this font fails the test plainly.
    juce::MemoryBlock font;

    if (! juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf").loadFileAsData (font))
        return {};

    const auto typeface = juce::Typeface::createSystemTypefaceFor (font.getData(), font.getSize());
    juce::GlyphArrangement glyphs;
    // Height and baseline are both 30, and the outline has to be laid out like the fallback logo
    // for the bounds to match in position as well as size.
    glyphs.addLineOfText (juce::Font (typeface).withHeight (30.0f), text, 0.0f, 30.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path.getBounds();
}

// A logo entry that exists but cannot be drawn is no error, unlike a missing one, which ends with
// 2004. The view draws the full name instead, or the product name where the package has no full
// name.
TEST (InstallerStartup, LogoThatIsNoImageGetsTheFallbackWithoutABox)
{
    struct Case
    {
        const char* name;
        PackageEntries package;
        juce::String logoText;
    };

    const auto noImage =
        tovi::test::with (tovi::test::soundPackage(), "metaData/logo.svg", "no picture at all");

    const Case cases[] = {
        {"full name", noImage, "Tovi3 Reverb"},
        {"product name without a full name", tovi::test::without (noImage, "metaData/FullName.txt"), "Tovi3"},
    };

    for (const auto& c : cases)
    {
        TestInstallation installation (RunKind::allUsers);
        installation.installPackage (c.package);

        const auto view = installation.start (commandLineFor (installation));

        EXPECT_TRUE (installation.presenter.boxes.empty()) << c.name;
        EXPECT_EQ (installation.quitRequests, 0) << c.name;

        // The type tells the two outcomes apart: the fallback is a single path, while the SVG
        // logos in the tests below give another kind of drawable.
        const auto* logo = dynamic_cast<const juce::DrawablePath*> (view->getLogo());
        ASSERT_NE (logo, nullptr) << c.name;
        EXPECT_EQ (logo->getFill().colour, juce::Colour (0xffffffff));

        const auto expected = outlineBoundsInSystemFont (c.logoText);
        ASSERT_FALSE (expected.isEmpty());
        // Each rectangle, grown by 0.01 on every side, must contain the other, so every edge may
        // differ by about 0.01 at most. Left edges at 10.000 and 10.005 pass, while 10.000 and
        // 10.020 fail.
        EXPECT_TRUE (logo->getPath().getBounds().expanded (0.01f).contains (expected) &&
                     expected.expanded (0.01f).contains (logo->getPath().getBounds()))
            << c.name << ": " << logo->getPath().getBounds().toString() << " / " << expected.toString();
    }
}

// The bounds equal the 200 by 40 rectangle inside the test logo, which shows that the picture was
// neither scaled nor replaced by drawn text.
TEST (InstallerStartup, PictureLogoIsDrawnAsItIs)
{
    TestInstallation installation (RunKind::allUsers);
    installation.installPackage (tovi::test::soundPackage());

    const auto view = installation.start (commandLineFor (installation));

    ASSERT_NE (view->getLogo(), nullptr);
    EXPECT_EQ (dynamic_cast<const juce::DrawablePath*> (view->getLogo()), nullptr);
    EXPECT_EQ (view->getLogo()->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 40.0f));
}

namespace
{
// A GIF of one red pixel, which JUCE's GIF reader decodes (reading before its buffer as it
// starts, which the sanitizers stop).
const unsigned char redPixelGif[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                     0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0x2c, 0x00, 0x00, 0x00, 0x00,
                                     0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

// Counts the drawable itself and then goes down through its children, so an image nested in groups
// is found at any depth.
int countPictures (const juce::Component& drawable)
{
    auto count = dynamic_cast<const juce::DrawableImage*> (&drawable) != nullptr ? 1 : 0;

    for (const auto* child : drawable.getChildren())
        count += countPictures (*child);

    return count;
}
} // namespace

// Tries three routes by which an SVG can bring in a bitmap: embedded data, a link to a file, and a
// definition drawn through a reference. The rest of the logo must still be drawn.
TEST (InstallerStartup, PicturesInsideTheLogoAreLeftOut)
{
    const auto folder = tovi::test::makeTemporaryFolder ("logo-pictures");
    const auto gifFile = folder.getChildFile ("pixel.gif");
    // The linked file has to exist and hold a real picture. Otherwise that case would pass simply
    // because there was nothing to load.
    ASSERT_TRUE (gifFile.replaceWithData (redPixelGif, sizeof (redPixelGif)));

    // JUCE takes a data URI of PNG or JPEG only, then decodes whatever the bytes are.
    const auto dataUri =
        "data:image/png;base64," + juce::Base64::toBase64 (redPixelGif, sizeof (redPixelGif));
    // The blank at the end separates these attributes from the xlink:href that each case appends.
    const juce::String place = R"(x="0" y="0" width="20" height="20" )";

    struct Case
    {
        const char* name;
        juce::String picture;
    };

    const Case cases[] = {
        {"data URI", "<image " + place + "xlink:href=\"" + dataUri + "\"/>"},
        {"linked file in a group in a group",
         "<g><g><image " + place + "xlink:href=\"" + gifFile.getFullPathName() + "\"/></g></g>"},
        {"drawn through a use element", "<defs><image id=\"pixel\" " + place + "xlink:href=\"" + dataUri +
                                            "\"/></defs><use xlink:href=\"#pixel\"/>"},
    };

    for (const auto& c : cases)
    {
        // The red rectangle fills the whole logo, so something remains to draw once the picture is
        // gone. The picture would lie inside it and leave the bounds unchanged, which is why the
        // images are counted as well.
        const auto logo =
            juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                          R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="40">)"
                          R"(<rect x="0" y="0" width="200" height="40" fill="#ff0000"/>)") +
            c.picture + "</svg>";
        TestInstallation installation (RunKind::allUsers);
        installation.installPackage (
            tovi::test::with (tovi::test::soundPackage(), "metaData/logo.svg", logo));

        const auto view = installation.start (commandLineFor (installation));

        EXPECT_TRUE (installation.presenter.boxes.empty()) << c.name;
        ASSERT_NE (view->getLogo(), nullptr) << c.name;
        EXPECT_EQ (dynamic_cast<const juce::DrawablePath*> (view->getLogo()), nullptr) << c.name;
        EXPECT_EQ (view->getLogo()->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 40.0f))
            << c.name;
        EXPECT_EQ (countPictures (*view->getLogo()), 0) << c.name;
    }
}

// Calls the splitter directly, without an installation. Blanks, tabs and line breaks separate
// tokens, and a pair of single or double quotes around a token is removed. In e"f g" the quotes
// start inside the token, so they stay, yet they still hold the blank. Shell characters pass
// through unexpanded.
TEST (InstallerStartup, CommandLineTokensAreTakenAsPlainText)
{
    struct Case
    {
        const char* commandLine;
        juce::StringArray tokens;
    };

    const Case cases[] = {
        {"alice /home/alice", {"alice", "/home/alice"}},
        {"  \"John Smith\"   \"/home/John Smith\"  ", {"John Smith", "/home/John Smith"}},
        {"'bob' '/home/bob'", {"bob", "/home/bob"}},
        {"\tcarol\n/home/carol\r\n", {"carol", "/home/carol"}},
        {"$(id) `id`;rm", {"$(id)", "`id`;rm"}},
        {"\"a;b$c`d\" e\"f g\"", {"a;b$c`d", "e\"f g\""}},
        {"", {}},
    };

    for (const auto& c : cases)
        EXPECT_EQ (MainContentComponent::splitCommandLine (c.commandLine), c.tokens) << c.commandLine;
}

// Takes the same rules through a full start: name and home must arrive character for character,
// with nothing expanded or run.
TEST (InstallerStartup, QuotedUserAndHomeWithBlanksAndShellCharactersAreKeptExactly)
{
    TestInstallation installation (RunKind::allUsers);
    installation.installPackage (tovi::test::soundPackage());
    const auto home = installation.home.getChildFile ("John Smith $(id) `x`; y");
    // The folder must really exist, or the start-up would stop to ask about the home directory.
    ASSERT_TRUE (home.createDirectory().wasOk());

    const auto view = installation.start ("\"John $USER; `id`\" \"" + home.getFullPathName() + "\"");

    EXPECT_TRUE (installation.presenter.boxes.empty());
    EXPECT_EQ (view->getUserName(), "John $USER; `id`");
    EXPECT_EQ (view->getUserHome(), home.getFullPathName());
    EXPECT_FALSE (view->getOwnerAccount().has_value());
    EXPECT_TRUE (
        view->getLogText().contains ("unknown user:'John $USER; `id`', file owners stay unchanged\n"));
}

// Both views come from one installation, so the check for boxes at the end covers both starts. An
// unknown user is no error: the name is kept, no owner account is set, and the log says so.
TEST (InstallerStartup, RootRunHandsFilesOverOnlyToAUserTheSystemKnows)
{
    TestInstallation installation (RunKind::allUsers);
    installation.installPackage (tovi::test::soundPackage());

    const auto known = installation.start (commandLineFor (installation));
    ASSERT_TRUE (known->getOwnerAccount().has_value());
    EXPECT_EQ (known->getOwnerAccount()->userId, 0u);
    EXPECT_FALSE (known->getLogText().contains ("unknown user"));

    const auto unknown =
        installation.start ("no-such-user-of-tovi \"" + installation.home.getFullPathName() + "\"");
    EXPECT_FALSE (unknown->getOwnerAccount().has_value());
    EXPECT_EQ (unknown->getUserName(), "no-such-user-of-tovi");
    EXPECT_TRUE (installation.presenter.boxes.empty());
}

// The three command lines are empty, name another account, or give a home that does not exist. In
// an all-users run the empty one raises the folder question; here name and home must come from the
// environment, where the TestInstallation constructor puts "player" and its own home.
TEST (InstallerStartup, CurrentUserRunInstallsForTheRunningAccountWhateverTheCommandLine)
{
    for (const auto* commandLine : {"", "root /root", "\"\" /nonexistent"})
    {
        TestInstallation installation (RunKind::currentUser);
        installation.installPackage (tovi::test::soundPackage());

        const auto view = installation.start (commandLine);

        EXPECT_TRUE (installation.presenter.boxes.empty()) << commandLine;
        EXPECT_EQ (installation.quitRequests, 0) << commandLine;
        EXPECT_EQ (view->getUserName(), "player") << commandLine;
        EXPECT_EQ (view->getUserHome(), installation.home.getFullPathName()) << commandLine;
        EXPECT_FALSE (view->getOwnerAccount().has_value()) << commandLine;
        EXPECT_TRUE (view->getLogText().contains ("username:'player'\n"));
    }
}

} // namespace
