/*
 * Checks what happens between picking a preset and its end: the load on a thread of its own, the
 * fades around it, the spinner, the settling that follows, and the closing of the box in the
 * middle. The product keeps a log of fades and loads, and can hold a load until its release event
 * is signalled, which lets a test look at the box while the loader is busy. Queued fade-ins run
 * only when a test calls runQueuedJobs(). Settling is driven by a SteppedClock and direct timer
 * callbacks, so no test sits through the three seconds.
 */
#include "PresetBoxTestSupport.h"

#include "support/ComponentSnapshot.h"
#include "support/HostSave.h"

#include <functional>
#include <thread>
#include <unistd.h>

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::savedPresetModifiedFlag;
using tovi::test::SteppedClock;

namespace
{
/** What fadeOut and fadeIn wait for the given fade in a processor that has not been prepared:
    the fade time and the longest margin, 50 ms. */
juce::String fadeOf (float seconds)
{
    // A fade of 0.1 s gives "fade 150" and one of 0.2 s "fade 250", the form in which the
    // product's log records them.
    return "fade " + juce::String (juce::roundToInt (seconds * 1000.0f) + 50);
}

/** Lets a held load go on when the scope ends, whatever the test did meanwhile. */
struct ReleaseAtEnd
{
    // A failed ASSERT leaves the test early, and the box's destructor would then wait for a load
    // that nobody lets go. Declare this after the fixture, so that it is destroyed first and
    // signals in time.
    ~ReleaseAtEnd() { product.release.signal(); }
    PresetProduct& product;
};

/** Holds the box's and the processor's settling still until the test steps them. */
void holdSettleClocks (BoxOnProduct& fixture, SteppedClock& clock)
{
    // Box and processor each have a settle timer. Both get the same clock, so one advance moves
    // them together.
    fixture.box.settleTimer.setClock (clock.function());
    fixture.product.getPresetSettleTimer().setClock (clock.function());
}

/** A knob turned in the editor: its control opens a change gesture around the new value. */
void turnKnob (juce::AudioParameterFloat& parameter, float value)
{
    // The gesture is what sets a user's change apart from the announcements of a load, which send
    // values without one.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

/** What a load announces after its values are in, or a host sends back: the loaded values,
    without a gesture. */
void announceAsTheLoad (PresetProduct& product)
{
    // Taken as the base class, where getValue is public; AudioParameterFloat keeps its override
    // private. The value sent is the one already held, so listeners hear of a change that alters
    // nothing.
    juce::AudioProcessorParameter& mix = *product.mix;
    mix.sendValueChangedMessageToListeners (mix.getValue());
    juce::AudioProcessorParameter& gain = *product.gain;
    gain.setValueNotifyingHost (gain.getValue());
}

/** Pixels of the picture that something was drawn on. */
int drawnPixels (const juce::Image& picture, juce::Rectangle<int> area)
{
    return countPixels (picture, area, [] (juce::Colour c) { return c.getAlpha() != 0; });
}

/** Closes the box during a held load as a host closes the editor: the box waits for its loader,
    whose load is released only once the loader has been asked to stop. */
void closeDuringTheHeldLoad (std::unique_ptr<BoxOnProduct>& fixture, PresetProduct& product)
{
    // Runs on a second thread because the reset below blocks this one until the loader has
    // finished. The loader pointer is used without a check, so callers must have waited for
    // loadHeld first.
    std::thread releaser (
        [&product]
        {
            while (! product.heldLoader.load()->threadShouldExit())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            product.release.signal();
        });

    fixture.reset();
    // The thread refers to the product, so it has to end before this function returns.
    releaser.join();
}
} // namespace

TEST (PresetLoad, aPresetLoadsOnThePresetSetterThreadBetweenAFadeOutAndAFadeIn)
{
    PresetProduct product;
    // The file is written at 0.3 and the knob then moved to 0.8, so a gain of 0.3 at the end can
    // only have come from the file.
    product.gain->setValueNotifyingHost (0.3f);
    product.writePreset ("Hall.Tovi3Preset");
    product.gain->setValueNotifyingHost (0.8f);

    BoxOnProduct fixture (product);
    // Drops what was logged up to here, since the log is compared as a whole and in order.
    product.log.clear();
    fixture.box.selectPreset (0);

    EXPECT_EQ (product.getActivePreset(), "Hall.Tovi3Preset") << "set while the load runs";
    ASSERT_TRUE (fixture.waitForLoad());
    ASSERT_TRUE (drainPendingMessages());

    // The loader queues the fade-in without waiting: the message thread waits for the fade-out only.
    EXPECT_EQ (product.log.get(),
               juce::StringArray (fadeOf (0.1f), "load on Preset setter", "preset loaded"));
    // The fade-in sits in the queue until this call, so the ramp's target is checked only after
    // it.
    product.runQueuedJobs();
    EXPECT_EQ (product.getOutputRamp().target, 1.0f) << "faded in";
    EXPECT_NEAR (product.gain->get(), 0.3f, 1.0e-6f);
    EXPECT_TRUE (product.lastLoadWasPresetLoad);
    EXPECT_FALSE (fixture.box.getWaitComponent().isVisible());
    EXPECT_TRUE (product.takeErrors().isEmpty());
}

TEST (PresetLoad, whileALoadIsHeldTheSpinnerShowsAndEveryOtherLoadIsIgnored)
{
    PresetProduct product;
    product.writePreset ("A.Tovi3Preset");
    product.writePreset ("B.Tovi3Preset");
    BoxOnProduct fixture (product);
    auto& box = fixture.box;

    // Taken before the load as the counterpart of the later pictures: the middle must be empty for
    // the spinner's pixels to prove anything.
    const auto idle = takeSnapshot (box, "idle");

    product.holdsLoads = true;
    ReleaseAtEnd releaseAtEnd{product};
    box.selectPreset (0);
    // Once this returns, the loader stands inside the load, so the checks below cannot run too
    // early or too late.
    ASSERT_TRUE (product.loadHeld.wait (60000));

    EXPECT_FALSE (box.isReadyToLoad());
    EXPECT_TRUE (box.getWaitComponent().isVisible());
    EXPECT_EQ (box.getWaitComponent().getBounds(), box.getLocalBounds());
    EXPECT_TRUE (box.getWaitComponent().getSpinner().isTimerRunning());
    EXPECT_EQ (box.getWaitComponent().getSpinner().getTimerInterval(), 40);

    const auto loading = takeSnapshot (box, "loading");
    // A square of 100 around (150, 200), the middle of the 300 x 400 box.
    const juce::Rectangle<int> centre (100, 150, 100, 100);
    EXPECT_EQ (drawnPixels (idle, centre), 0);
    EXPECT_GT (drawnPixels (loading, centre), 100) << "the spinner in the middle of the box";

    // Tries all three ways to start a load. The count of one load at the end also rules out that
    // any of them was merely put off.
    box.selectPreset (1);
    box.loadPreset (1);
    box.stepPreset (true);
    EXPECT_EQ (product.getActivePreset(), "A.Tovi3Preset");

    product.release.signal();
    ASSERT_TRUE (fixture.waitForLoad());
    // The cover is hidden on the message thread some time after the loader has finished, so
    // messages are pumped until it is gone.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! box.getWaitComponent().isVisible(); }, 10000));

    EXPECT_EQ (product.loadCalls, 1);
    EXPECT_FALSE (box.getWaitComponent().getSpinner().isTimerRunning());
    EXPECT_EQ (drawnPixels (takeSnapshot (box, "loaded"), centre), 0);
}

TEST (PresetLoad, anEmptyDefaultFileInAnyFolderResetsAtOnceAndAFilledOneLoads)
{
    PresetProduct product;
    product.gain->setValueNotifyingHost (0.2f);
    // Makes a gain of 0.2 the default that the empty files have to bring back.
    product.storeDefaultState();

    // Written without any data: the empty content, together with the name Default, asks for a
    // reset. The file in Filled has the same name but holds a state, so it takes the normal path
    // through the loader.
    product.writeFile ("Factory Presets/Default.Tovi3Preset");
    product.writeFile ("Mine/Default.Tovi3Preset");
    product.gain->setValueNotifyingHost (0.6f);
    product.writePreset ("Filled/Default.Tovi3Preset");
    BoxOnProduct fixture (product);

    for (const auto* path : {"Factory Presets/Default.Tovi3Preset", "Mine/Default.Tovi3Preset"})
    {
        // Moves the gain and the active preset away from the expected result, so that a reset that
        // did nothing would fail.
        product.gain->setValueNotifyingHost (0.9f);
        product.setActivePreset ("Other.Tovi3Preset");
        product.log.clear();

        fixture.box.loadPreset (fixture.indexOf (path));

        // Asked straight after the call, with nothing waited for, so the reset must have run
        // inside it.
        EXPECT_TRUE (fixture.box.isReadyToLoad()) << path << ": no thread";
        EXPECT_FALSE (fixture.box.getWaitComponent().isVisible()) << path;
        EXPECT_EQ (product.getActivePreset(), "") << path;
        EXPECT_NEAR (product.gain->get(), 0.2f, 1.0e-6f) << path;
        ASSERT_TRUE (drainPendingMessages());
        EXPECT_EQ (product.log.get(), juce::StringArray (fadeOf (0.2f), "load on the message thread",
                                                         fadeOf (0.2f), "preset loaded"))
            << path << ": the processor's own fades only";
    }

    product.log.clear();
    fixture.box.loadPreset (fixture.indexOf ("Filled/Default.Tovi3Preset"));
    ASSERT_TRUE (fixture.waitForLoad());
    EXPECT_TRUE (product.log.get().contains ("load on Preset setter"));
    EXPECT_NEAR (product.gain->get(), 0.6f, 1.0e-6f);
}

TEST (PresetLoad, aDamagedOrVanishedFileLeavesTheStateAndTheActivePresetAndSaysSo)
{
    PresetProduct product;
    const auto chunk = product.getState();

    // One byte short of a valid chunk, the smallest damage of this kind.
    product.writeFile ("Truncated.Tovi3Preset", juce::MemoryBlock (chunk.getData(), chunk.getSize() - 1));
    product.writeFile ("Garbage.Tovi3Preset", juce::MemoryBlock ("not a chunk", 11));
    product.writeFile ("Bass__slash__Gone.Tovi3Preset", chunk);
    const auto tooLarge = product.writeFile ("Too Large.Tovi3Preset", chunk);
    // Extends the file to one byte above the limit without writing that much data. Its start is
    // still a valid chunk, so the size is the only thing wrong with it.
    ASSERT_EQ (::truncate (tooLarge.getFullPathName().toRawUTF8(),
                           (off_t) VantLib::VantAudioProcessor::maxStateBytes + 1),
               0);

    BoxOnProduct fixture (product);
    // Deleted after the box has scanned the folder, so the preset is still listed and can be
    // picked.
    ASSERT_TRUE (product.getPresetFolder().getChildFile ("Bass__slash__Gone.Tovi3Preset").deleteFile());

    struct Case
    {
        const char* path;
        const char* shown;
    };

    for (const auto& c :
         {Case{"Truncated.Tovi3Preset", "Truncated"}, Case{"Garbage.Tovi3Preset", "Garbage"},
          Case{"Bass__slash__Gone.Tovi3Preset", "Bass/Gone"}, Case{"Too Large.Tovi3Preset", "Too Large"}})
    {
        // Gain, active preset and modified flag are all set to values that a load or a reset would
        // replace, and the chunk is taken afterwards to compare with.
        product.gain->setValueNotifyingHost (0.7f);
        product.setActivePreset ("Mine.Tovi3Preset");
        product.setActivePresetModified (true);
        const auto before = product.getState();
        product.log.clear();

        fixture.box.selectPreset (fixture.indexOf (c.path));
        ASSERT_TRUE (fixture.waitForLoad()) << c.path;
        ASSERT_TRUE (drainPendingMessages());

        EXPECT_EQ (product.getState(), before) << c.path;
        EXPECT_EQ (product.getActivePreset(), "Mine.Tovi3Preset") << c.path;
        EXPECT_TRUE (product.isActivePresetModified()) << c.path;
        EXPECT_FALSE (fixture.box.settleTimer.isTimerRunning())
            << c.path << ": the settling that would clear the flag";
        EXPECT_TRUE (fixture.box.isModifiedMarkShown()) << c.path;
        EXPECT_EQ (product.takeErrors(),
                   juce::StringArray ("Could not load the preset \"" + juce::String (c.shown) + "\"."));
        // The fade-out has already happened when the file turns out to be unreadable, so without
        // this fade-in the output would stay silent.
        product.runQueuedJobs();
        EXPECT_EQ (product.getOutputRamp().target, 1.0f) << c.path << ": the fade-in still follows";
        EXPECT_TRUE (product.log.get().contains ("preset loaded")) << c.path;
    }
}

TEST (PresetLoad, aSelectedPresetSettlesForThreeSecondsBeforeItCanBeMarkedModified)
{
    PresetProduct product;
    product.writePreset ("Hall.Tovi3Preset");
    BoxOnProduct fixture (product);
    auto& box = fixture.box;
    SteppedClock clock;
    holdSettleClocks (fixture, clock);
    // Set beforehand, so that the pick is seen to clear it.
    product.setActivePresetModified (true);

    box.selectPreset (0);
    ASSERT_TRUE (fixture.waitForLoad());

    EXPECT_FALSE (product.isActivePresetModified());
    EXPECT_FALSE (box.isModifiedMarkShown());
    EXPECT_TRUE (box.settleTimer.isTimerRunning());
    EXPECT_EQ (box.settleTimer.getTimerInterval(), 3000);
    EXPECT_TRUE (product.isPresetSettling());
    EXPECT_EQ (product.getPresetSettleTimer().getTimerInterval(), 3000);

    // As the changes a load announces to the host would.
    announceAsTheLoad (product);
    EXPECT_FALSE (product.isActivePresetModified());

    // Calls the callback directly in place of three seconds of waiting.
    box.settleTimer.timerCallback();

    EXPECT_FALSE (product.isActivePresetModified());
    // On although the preset is unmodified: this value does not follow the flag but comes back
    // with the end of the settling.
    EXPECT_TRUE (box.isModifiedMarkShown());
    EXPECT_FALSE (box.settleTimer.isTimerRunning());
    EXPECT_FALSE (product.isPresetSettling()) << "the box's end ends the processor's settling";
}

TEST (PresetLoad, aSaveOneSecondAfterThePickStoresOnlyTheUsersChangesAndTheyOutlastTheSettling)
{
    struct Case
    {
        const char* what;
        std::function<void (PresetProduct&)> changes;
        bool modified;
    };

    // In the last case the user's change lies between two rounds of announcements, so it must
    // neither be taken for one of them nor be cleared by those that follow.
    const Case cases[] = {
        {"the load's announcements", announceAsTheLoad, false},
        {"a knob turned", [] (PresetProduct& p) { turnKnob (*p.gain, 0.7f); }, true},
        {"a knob turned amid the load's announcements",
         [] (PresetProduct& p)
         {
             announceAsTheLoad (p);
             turnKnob (*p.gain, 0.7f);
             announceAsTheLoad (p);
         },
         true},
    };

    for (const auto& c : cases)
    {
        for (const bool closed : {false, true})
        {
            const auto what = juce::String (c.what) + (closed ? ", box closed" : ", box open");
            PresetProduct product;
            product.writePreset ("Hall.Tovi3Preset");
            // The flag starts set, so the case that expects false also shows that the pick has
            // cleared it.
            product.setActivePresetModified (true);
            auto fixture = std::make_unique<BoxOnProduct> (product);
            SteppedClock clock;
            holdSettleClocks (*fixture, clock);

            fixture->box.selectPreset (0);
            ASSERT_TRUE (fixture->waitForLoad()) << what;
            ASSERT_TRUE (drainPendingMessages());
            // One second into the three of the settling, when the load's echoes are still ignored
            // but a gesture already counts.
            clock.advance (1000.0);
            c.changes (product);

            EXPECT_EQ (savedPresetModifiedFlag (product), c.modified) << what << ": saved 1 s after the pick";
            EXPECT_EQ (product.isActivePresetModified(), c.modified) << what;

            // The processor settles on its own time, also when the editor and its box have gone.
            if (closed)
                fixture.reset();

            // Brings the total to 1000 + 2000 = 3000 ms, the full settling time.
            clock.advance (2000.0);

            // With the box gone its timer is gone too, so the processor's own has to end the
            // settling. With the box open, the box's callback ends both.
            if (closed)
                product.getPresetSettleTimer().timerCallback();
            else
                fixture->box.settleTimer.timerCallback();

            EXPECT_FALSE (product.isPresetSettling()) << what;
            EXPECT_EQ (product.isActivePresetModified(), c.modified) << what << ": settled";
            EXPECT_EQ (savedPresetModifiedFlag (product), c.modified) << what << ": saved settled";

            if (! closed)
            {
                EXPECT_EQ (fixture->box.getRows()[0]->getText().getText(), c.modified ? "Hall*" : "Hall")
                    << what;
            }
        }
    }
}

TEST (PresetLoad, stepsGoRoundTheListFromTheActivePreset)
{
    PresetProduct product;

    // Empty "Default" files load at once, so each step has ended when it returns.
    for (const auto* path : {"A/Default.Tovi3Preset", "B/Default.Tovi3Preset", "C/Default.Tovi3Preset"})
        product.writeFile (path);

    BoxOnProduct fixture (product);

    struct Case
    {
        const char* active;
        bool forward;
        const char* selected;
    };

    // Without an active preset both directions lead to the first one. Stepping back from A wraps
    // round to C and forward from C to A. An id that is not in the list stays as it is, and so
    // does one that differs only in case, as ids are matched exactly.
    const Case cases[] = {
        {"", true, "A/Default.Tovi3Preset"},
        {"", false, "A/Default.Tovi3Preset"},
        {"A/Default.Tovi3Preset", true, "B/Default.Tovi3Preset"},
        {"A/Default.Tovi3Preset", false, "C/Default.Tovi3Preset"},
        {"C/Default.Tovi3Preset", true, "A/Default.Tovi3Preset"},
        {"B/Default.Tovi3Preset", false, "A/Default.Tovi3Preset"},
        {"Unlisted.Tovi3Preset", true, "Unlisted.Tovi3Preset"},
        {"a/default.tovi3preset", true, "a/default.tovi3preset"},
    };

    for (const auto& c : cases)
    {
        product.setActivePreset (c.active);
        fixture.box.stepPreset (c.forward);
        // A step leaves the chosen path active, even though loading such an empty file through
        // loadPreset alone leaves no preset active.
        EXPECT_EQ (product.getActivePreset(), c.selected)
            << c.active << (c.forward ? " forward" : " backward");
    }

    product.setActivePreset ("B/Default.Tovi3Preset");
    // The list holds indices 0 to 2, so these two are the first ones outside it.
    fixture.box.selectPreset (-1);
    fixture.box.selectPreset (3);
    EXPECT_EQ (product.getActivePreset(), "B/Default.Tovi3Preset") << "no preset at a bad index";
}

TEST (PresetLoad, closingTheBoxWaitsForARunningLoad)
{
    PresetProduct product;
    product.writePreset ("Hall.Tovi3Preset");
    // Held by pointer, so the box can be destroyed in the middle of the test while the product
    // lives on.
    auto fixture = std::make_unique<BoxOnProduct> (product);

    product.holdsLoads = true;
    ReleaseAtEnd releaseAtEnd{product};
    fixture->box.selectPreset (0);
    ASSERT_TRUE (product.loadHeld.wait (60000));

    // Released only once the box has begun to close (it asks its loader to stop first).
    closeDuringTheHeldLoad (fixture, product);

    EXPECT_TRUE (product.log.get().contains ("held load done")) << "the box went only after the load";
    // Handles what the load may have posted to the box before it went, which must not touch the
    // destroyed object.
    ASSERT_TRUE (drainPendingMessages()) << "the load's end finds no box";
}

TEST (PresetLoad, theOutputComesBackAtItsLevelWhenTheBoxIsClosedDuringAHeldLoad)
{
    using Box = VantLib::PluginPresetBox;
    PresetProduct product;
    product.writePreset ("Hall.Tovi3Preset");
    // Prepared for playback, so that the fades really pass through the audio and can be measured
    // in it.
    product.prepareLikeHost (48000.0, 512);
    auto fixture = std::make_unique<BoxOnProduct> (product);
    ASSERT_EQ (playOnes (product, 0.0), juce::Range<float> (1.0f, 1.0f));

    product.holdsLoads = true;
    ReleaseAtEnd releaseAtEnd{product};
    fixture->box.selectPreset (0);
    ASSERT_TRUE (product.loadHeld.wait (60000));
    // An empty range runs from 0 to 0, so every sample played during the held load was silent.
    EXPECT_EQ (playOnes (product, 0.1), juce::Range<float>()) << "silent while the load runs";

    // Closed as a host closes the editor with a track.
    closeDuringTheHeldLoad (fixture, product);
    ASSERT_TRUE (drainPendingMessages());

    // Plays through the length of both fades and drops the result, since it holds the rising ramp.
    // Only the call after it measures the level that is reached.
    playOnes (product, (double) Box::loadFadeOutSeconds + (double) Box::loadFadeInSeconds);
    EXPECT_EQ (playOnes (product, 0.0), juce::Range<float> (1.0f, 1.0f)) << "back at its level";
    EXPECT_EQ (product.getOutputRamp().target, 1.0f);
}
