// The editor base without OpenGL drawing: counts, the crash check at opening, the beta notice,
// tooltips, the diagnostics section, the stored size, the inert base and its closing.

#include "EditorTestSupport.h"

#include "support/BareProcessor.h"
#include "support/ComponentSnapshot.h"
#include "support/RealtimeGuard.h"

using namespace tovi::test;
using namespace tovi::test::editor;
using tovi::test::widgets::DesktopHost;

namespace
{
/** A host's processor that is not one of the library's. */
struct ForeignProcessor : public tovi::test::BareProcessor
{
    ForeignProcessor()
        : BareProcessor ("Foreign")
    {
    }
};

// The temporary pointer holds a reference only for this statement. If nothing else in the process
// keeps the shared object, it is created here, read and destroyed again, so the function also
// works with no editor or processor alive.
int openEditorsOfProcess()
{
    return juce::SharedResourcePointer<VantLib::VantAudioProcessor::Shared>()->openEditorCount.load();
}

/** The lines of the report's section that follows the given heading line. */
juce::String editorSectionOf (const juce::String& report)
{
    // A report without the heading gives an empty string. Otherwise the section runs from the
    // heading up to the next line that begins with a dash, or to the end of the report, with
    // trailing white space cut off.
    const auto start = report.indexOf ("glContext.getRenderingScale():");
    return start < 0 ? juce::String()
                     : report.substring (start).upToFirstOccurrenceOf ("\n-", false, false).trimEnd();
}
} // namespace

TEST (EditorBase, theCrashCheckOfTheFirstEditorTurnsOpenGLOffOnlyAfterAnInterruptedAttachment)
{
    using Flag = std::optional<bool>;

    struct Case
    {
        Flag enabled, errorIndicator;
        bool secondEditor;
        bool turnsOff;
    };

    std::vector<Case> cases;

    // Three values of each key times first or second editor make 18 cases. Just one of them
    // expects OpenGL to be turned off: enabled true, indicator false, first editor. An absent flag
    // compares unequal to both true and false, so it never counts as an interruption.
    for (const auto enabled : {Flag (true), Flag (false), Flag()})
        for (const auto indicator : {Flag(), Flag (true), Flag (false)})
            for (const auto second : {false, true})
                cases.push_back ({enabled, indicator, second,
                                  enabled == Flag (true) && indicator == Flag (false) && ! second});

    for (const auto& c : cases)
    {
        const auto name = juce::String ("enabled ") +
                          (c.enabled ? juce::String ((int) *c.enabled) : "absent") + ", indicator " +
                          (c.errorIndicator ? juce::String ((int) *c.errorIndicator) : "absent") +
                          (c.secondEditor ? ", second editor" : ", first editor");
        // Each case gets a product with its own temporary home folder, so nothing saved by one
        // case reaches the next. It is declared before the editors because they must be destroyed
        // first.
        EditorProduct product;
        std::unique_ptr<ProbeEditor> first;

        if (c.secondEditor)
            first = std::make_unique<ProbeEditor> (&product);

        // The state is written after the first editor of the "second editor" cases has opened.
        // That editor's own check therefore can't consume the flag, and the editor built on the
        // next line is the one that meets it.
        writeOpenGLState (product.file(), c.enabled, true, c.errorIndicator);
        ProbeEditor editor (&product);

        EXPECT_EQ (product.openGLFailureNoticePending, c.turnsOff) << name;
        EXPECT_EQ (product.file().getBoolValue ("OpenGLChecked", false), ! c.turnsOff) << name;

        if (c.turnsOff)
        {
            // The fallback value is the opposite of what is expected, so a key that was removed
            // instead of set to false fails here too.
            EXPECT_FALSE (product.file().getBoolValue ("OpenGLEnabled", true)) << name;
            // savedValue() parses the file on disk with a separate properties object. A value
            // changed only in memory would pass the line above and fail here, and it would be lost
            // if the host died again.
            EXPECT_EQ (savedValue (product, "OpenGLEnabled").toString(), "0") << name << ": saved at once";
            EXPECT_EQ (savedValue (product, "OpenGLChecked").toString(), "0") << name;
        }
        else
        {
            // When nothing is turned off, the check must leave the setting as it found it. In
            // particular it must not create a key that was absent.
            EXPECT_EQ (product.file().containsKey ("OpenGLEnabled"), c.enabled.has_value()) << name;
            EXPECT_EQ (product.file().getBoolValue ("OpenGLEnabled", false), c.enabled.value_or (false))
                << name;
        }
    }

    EXPECT_EQ (openEditorsOfProcess(), 0);
}

TEST (EditorBase, theCrashCheckReadsTheFlagAsJuceReadsBoolsAndItsKeyInAnyCase)
{
    struct Case
    {
        const char* key;
        juce::var enabled, indicator;
        bool turnsOff;
    };

    // A bool is read as the text's integer value compared with zero. So "yes" and "garbage" count
    // as false and "7" as true: with OpenGL on, indicator "garbage" reads as an interrupted
    // attachment, while "7" doesn't. The last row finds the key in lower case.
    const Case cases[] = {
        {"OpenGLErrorIndicatorFlag", "true", "false", false}, // JUCE reads only numbers
        {"OpenGLErrorIndicatorFlag", "1", "0", true},         {"OpenGLErrorIndicatorFlag", "yes", "0", false},
        {"OpenGLErrorIndicatorFlag", true, "garbage", true},  {"OpenGLErrorIndicatorFlag", true, "", true},
        {"OpenGLErrorIndicatorFlag", true, "7", false},       {"openglerrorindicatorflag", true, false, true},
    };

    for (const auto& c : cases)
    {
        EditorProduct product;
        product.file().setValue ("OpenGLEnabled", c.enabled);
        product.file().setValue (c.key, c.indicator);
        ProbeEditor editor (&product);
        EXPECT_EQ (product.openGLFailureNoticePending, c.turnsOff)
            << c.key << " " << c.enabled.toString() << " " << c.indicator.toString();
    }
}

TEST (EditorBase, editorsAreCountedPerProcessorAndProcessWhileOpen)
{
    EditorProduct one, two;
    const auto before = openEditorsOfProcess();
    // The process-wide counts below are absolute numbers, so an editor left open by an earlier
    // test would spoil them. The test stops here in that case.
    ASSERT_EQ (before, 0);

    {
        // Two editors on one product and one on the other: the processors count 2 and 1, the
        // process 3.
        ProbeEditor a (&one), b (&one), c (&two);
        EXPECT_EQ (one.getEditorCount(), 2);
        EXPECT_EQ (two.getEditorCount(), 1);
        EXPECT_EQ (openEditorsOfProcess(), 3);
    }

    EXPECT_EQ (one.getEditorCount(), 0);
    EXPECT_EQ (two.getEditorCount(), 0);
    EXPECT_EQ (openEditorsOfProcess(), 0);
}

TEST (EditorBase, closingTheLastEditorWithOpenGLEnabledMarksTheRunAsEndedCleanly)
{
    struct Case
    {
        std::optional<bool> enabled;
        bool marked;
    };

    for (const auto& c : {Case{true, true}, Case{false, false}, Case{{}, false}})
    {
        EditorProduct product;
        writeOpenGLState (product.file(), c.enabled, true, {});
        auto first = std::make_unique<ProbeEditor> (&product);
        auto second = std::make_unique<ProbeEditor> (&product);
        // The flag is set to false only after both editors have opened, as a running attachment
        // would leave it. Set earlier, it would trigger the first editor's crash check, which
        // turns OpenGL off and changes the case under test.
        product.file().setValue ("OpenGLErrorIndicatorFlag", false);

        first.reset();
        EXPECT_FALSE (product.file().getBoolValue ("OpenGLErrorIndicatorFlag", true))
            << "another editor is open";

        second.reset();
        // Closing the last editor sets the flag to true only if OpenGL was enabled. With the
        // setting false or absent the flag keeps the false written above, which the fallback of
        // true tells apart from a missing key.
        EXPECT_EQ (product.file().getBoolValue ("OpenGLErrorIndicatorFlag", true), c.marked);
    }
}

TEST (EditorBase, aBetaVersionTellsWhereToSendFeedbackOnceItsTimerFires)
{
    struct Case
    {
        const char* version;
        bool notice;
    };

    // The notice depends on how the version begins: "0.9.1" gets it, while "10.0" contains "0."
    // further on and must not.
    for (const auto& c : {Case{"0.9.1", true}, Case{"1.1.038", false}, Case{"10.0", false}, Case{"", false}})
    {
        EditorProduct product;
        product.version = c.version;
        ProbeEditor editor (&product);
        // The timer runs for every version, the final ones included. The version decides only what
        // happens when it fires, which the test triggers by calling the callback directly instead
        // of waiting 3000 ms.
        EXPECT_TRUE (editor.isBetaNoticePending());
        EXPECT_EQ (editor.getBetaNoticeTimerInterval(), 3000);

        editor.stepBetaNotice();
        const auto lines = product.messages();

        if (c.notice)
        {
            ASSERT_EQ (lines.size(), 3) << c.version;
            EXPECT_EQ (lines[0], "This is a Beta-Version.");
            EXPECT_EQ (lines[1], "Please send your feedback to:");
            EXPECT_TRUE (lines[2].containsChar ('@')) << lines[2];
        }
        else
        {
            EXPECT_TRUE (lines.isEmpty()) << c.version << ": " << lines.joinIntoString ("|");
        }
    }
}

TEST (EditorBase, theDiagnosticsReportHasAnEditorSectionWithScaleAndBounds)
{
    EditorProduct product;
    ProbeEditor editor (&product);
    editor.setBounds (7, 9, 1000, 750);

    EXPECT_EQ (editorSectionOf (product.buildDiagnosticsReport()),
               "glContext.getRenderingScale():1\n"
               "getApproximateScaleFactorForComponent(editor):1\n"
               "Bounds:7 9 1000 750");

    // A transform changes the scale factor that is reported but not the bounds, which are given in
    // the parent's untransformed coordinates. The heading line is cut off so that only the other
    // two lines are compared.
    editor.setTransform (juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (editor.getDiagnosticsSection().fromFirstOccurrenceOf ("\n", false, false),
               "getApproximateScaleFactorForComponent(editor):1.5\nBounds:7 9 1000 750");
}

TEST (EditorBase, resizingStoresTheSizeOnlyWhenItIsARealOneButAlwaysLaysOut)
{
    struct Case
    {
        int width, height;
        bool constrained;
        bool stored;
    };

    // A side of 10 is refused and one of 11 accepted, and both sides must pass. The fourth size is
    // far below the constrainer's minimum of 960 x 740, yet it is stored, because setSize()
    // doesn't apply the constrainer. Without a constrainer even 900 x 700 isn't stored.
    const Case cases[] = {
        {900, 700, true, true}, {10, 500, true, false},   {500, 10, true, false},
        {11, 11, true, true},   {900, 700, false, false},
    };

    for (const auto& c : cases)
    {
        EditorProduct product;
        ProbeEditor editor (&product);
        editor.constrained = c.constrained;
        // The constructor has already laid out the editor once through its own setSize(), so the
        // count is compared with this value and not with zero. A refused size still has to add one
        // layout.
        const auto layouts = editor.layouts;

        editor.setSize (c.width, c.height);

        EXPECT_EQ (editor.layouts, layouts + 1);
        EXPECT_EQ (product.independentState.getInt ("GuiWidth", -1), c.stored ? c.width : 1020)
            << c.width << " x " << c.height;
        EXPECT_EQ (product.independentState.getInt ("GuiHeight", -1), c.stored ? c.height : 768);
    }
}

TEST (EditorBase, hintsFollowShowHintsAndAShownTipGoesWhenTheyAreSwitchedOff)
{
    EditorProduct product;
    ProbeEditor editor (&product);
    DesktopHost host (editor);
    juce::Label hinted;
    hinted.setTooltip ("A hint");
    editor.addAndMakeVisible (hinted);
    hinted.setBounds (400, 400, 100, 20);

    auto* tips = editor.getToolTipWindow();
    ASSERT_NE (tips, nullptr);
    EXPECT_EQ (tips->getParentComponent(), &editor);
    EXPECT_TRUE (tips->showHints);

    // The pointer rests on the label, so the window's own polling keeps the tip up.
    host.move (hinted.getBounds().getCentre().toFloat());
    tips->displayTip (juce::Point<int> (420, 410), "A hint");
    ASSERT_TRUE (tips->isVisible());

    product.file().setValue ("ShowHints", false);
    // The properties file announces a change through the message loop, so the window learns of it
    // only while messages are pumped.
    ASSERT_TRUE (pumpMessagesUntil ([tips] { return ! tips->showHints; }, 5000));
    EXPECT_FALSE (tips->isVisible());
    // The label still has its tooltip. The window itself must withhold the text, or the resting
    // pointer would bring the tip back at the next poll.
    EXPECT_EQ (tips->getTipFor (hinted), "");

    product.file().setValue ("ShowHints", true);
    EXPECT_TRUE (pumpMessagesUntil ([tips] { return tips->showHints; }, 5000));
}

TEST (EditorBase, withoutPropertiesOpenGLStaysOffAndHintsAreNotFollowed)
{
    // This product has no properties object at all, so file() must not be called in this test: it
    // would dereference a null pointer.
    EditorProduct product (makeTemporaryFolder ("home"), false);
    ProbeEditor editor (&product);
    DesktopHost host (editor);

    EXPECT_NE (editor.getToolTipWindow(), nullptr);
    EXPECT_TRUE (editor.getToolTipWindow()->showHints);

    editor.stepOpenGLSetting();
    EXPECT_EQ (editor.getAvailabilityChecker(), nullptr);
    EXPECT_FALSE (editor.getOpenGLContext().isAttached());
    EXPECT_EQ (editor.openGLSetups, 0);
    EXPECT_EQ (openEditorsOfProcess(), 1);
}

TEST (EditorBase, anotherKindOfProcessorGivesAnInertBase)
{
    ForeignProcessor foreign;

    // The same expectations hold for a processor of another class and for none. The casts give
    // both entries one type, which the list in a range-based loop needs.
    for (auto* processor :
         {static_cast<juce::AudioProcessor*> (&foreign), static_cast<juce::AudioProcessor*> (nullptr)})
    {
        ProbeEditor editor (processor);
        EXPECT_EQ (editor.getProcessor(), nullptr);
        EXPECT_EQ (editor.getToolTipWindow(), nullptr);
        EXPECT_EQ (openEditorsOfProcess(), 0);
        EXPECT_FALSE (editor.isBetaNoticePending());

        // Both ways into OpenGL are called by hand, since an inert base may have no running timer
        // that would ever reach them.
        editor.attachOpenGL();
        editor.stepOpenGLSetting();
        EXPECT_EQ (editor.getAvailabilityChecker(), nullptr);
        EXPECT_FALSE (editor.getOpenGLContext().isAttached());

        const auto layouts = editor.layouts;
        editor.setSize (900, 700);
        EXPECT_EQ (editor.layouts, layouts + 1);

        // The inert editor is still open while another product builds its report, so a section it
        // had added to that report would be found here.
        EditorProduct reporter;
        EXPECT_FALSE (reporter.buildDiagnosticsReport().contains ("glContext.getRenderingScale():"));
    }
}

TEST (EditorBase, closingDismissesOnlyTheModalComponentsOfThisEditor)
{
    EditorProduct product;
    // The boxes are declared before the editors and outlive them, because their modal state is
    // queried after their editor is gone.
    juce::Component ownBox, otherBox;
    auto own = std::make_unique<ProbeEditor> (&product);
    ProbeEditor other (&product);
    auto ownHost = std::make_unique<DesktopHost> (*own);
    DesktopHost otherHost (other);

    for (auto [editor, box] : {std::pair (own.get(), &ownBox), std::pair (&other, &otherBox)})
    {
        editor->addAndMakeVisible (box);
        box->setBounds (10, 10, 50, 50);
        box->enterModalState (false);
    }

    ASSERT_TRUE (ownBox.isCurrentlyModal (false));
    ASSERT_TRUE (otherBox.isCurrentlyModal (false));

    // The desktop host refers to the editor, so it goes first. Closing the editor must then end
    // the modal state of its own child, while the box in the other editor stays modal.
    ownHost.reset();
    own.reset();

    EXPECT_FALSE (ownBox.isCurrentlyModal (false));
    EXPECT_TRUE (otherBox.isCurrentlyModal (false));
    // The remaining box is dismissed by hand and the queue drained, so that no pending modal work
    // outlives the local components.
    otherBox.exitModalState (0);
    EXPECT_TRUE (drainPendingMessages());
}

TEST (EditorBase, twentyOpenAndCloseCyclesLeaveNothingHeld)
{
    // The probes hold a reference of their own, so both shared objects exist throughout and their
    // counts can be compared before and after. The counts are taken before the product is made, so
    // it may not hold a lasting reference either.
    const juce::SharedResourcePointer<VantLib::SharedDefaultLookAndFeel> lookProbe;
    const juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> storeProbe;
    const auto looks = lookProbe.getReferenceCount();
    const auto stores = storeProbe.getReferenceCount();
    EditorProduct product;

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        auto wrapper = std::make_unique<ProbeWrapper> (&product);
        DesktopHost host (*wrapper);
        wrapper->getContent()->stepOpenGLSetting();
        EXPECT_EQ (product.getEditorCount(), 1);
        EXPECT_GT (lookProbe.getReferenceCount(), looks);
        // Draining in every cycle lets callbacks that the editor queued run while it is still
        // open, not in a later cycle.
        EXPECT_TRUE (drainPendingMessages());
    }

    EXPECT_EQ (product.getEditorCount(), 0);
    EXPECT_EQ (openEditorsOfProcess(), 0);
    EXPECT_EQ (lookProbe.getReferenceCount(), looks);
    EXPECT_EQ (storeProbe.getReferenceCount(), stores);
}

TEST (EditorBase, theLastReleaseOfTheSharedLookGivesTheDesktopItsDefaultBack)
{
    {
        EditorProduct product;
        ProbeEditor editor (&product);
        EXPECT_NE (dynamic_cast<VantLib::FlatLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()),
                   nullptr);
    }

    // No probe pointer may be held in this test. The editor has to own the last reference, since
    // the default look is given back only when the shared object is destroyed.
    EXPECT_EQ (dynamic_cast<VantLib::FlatLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()),
               nullptr);
}

TEST (EditorBase, theAudioThreadOnlyReadsTheEditorCount)
{
    EditorProduct product;
    product.prepareLikeHost (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Everything that allocates happens before the guard starts: preparing the product, sizing the
    // buffers and opening the editor.
    midi.ensureSize (256);
    auto editor = std::make_unique<ProbeEditor> (&product);

    {
        RealtimeGuard guard;

        for (int block = 0; block < 100; ++block)
        {
            // Blocks 0 to 49 run with an open editor and blocks 50 to 99 without one. Closing
            // frees memory, which belongs to the message thread's side, so the guard is paused for
            // just that step on this single thread.
            if (block == 50)
            {
                const RealtimeGuard::ScopedPause messageThreadSide;
                editor.reset();
            }

            buffer.clear();
            product.runBlock (buffer, midi);
        }

        EXPECT_TRUE (guard.isClean()) << guard.describe();
    }
}

TEST (EditorBase, theProbeDrawsInSoftwareWithTheFrameOnTop)
{
    EditorProduct product;
    ProbeEditor editor (&product);
    DesktopHost host (editor);
    editor.stepOpenGLSetting();
    EXPECT_TRUE (drainPendingMessages());

    const auto picture = takeSnapshot (editor, "software");
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));

    // The area below the frame's upper part has 1020 x 568 = 579360 pixels. More than half must
    // show the editor's background, which leaves room for whatever the frame draws there.
    const juce::Rectangle<int> body (0, 200, 1020, 568);
    EXPECT_GT (countPixels (picture, body, isColour (ProbeEditor::background)),
               body.getWidth() * body.getHeight() / 2);
    EXPECT_GT (countPixels (picture, {0, 0, 1020, 45}, isColour (tovi::test::frame::logoColour)), 0)
        << "the frame's top bar with its logo";
}

TEST (EditorBase, detachingAnEditorThatWasNeverAttachedSetsNothingUp)
{
    EditorProduct product;
    ProbeEditor editor (&product);
    // Detaching must be a real no-op here: another layout, mode change or software setup would
    // mean that the editor treated a context it never had as torn down.
    const auto layouts = editor.layouts;

    editor.detachOpenGL();
    editor.stepOpenGLSetting(); // "OpenGLEnabled" absent: off for this product

    EXPECT_EQ (editor.softwareSetups, 0);
    EXPECT_EQ (editor.modeChanges, 0);
    EXPECT_EQ (editor.layouts, layouts);
}
