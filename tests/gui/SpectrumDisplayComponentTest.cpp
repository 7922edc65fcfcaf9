// The spectrum display as the equaliser's curve view builds it, over a real processor's analyser
// and shown in a window: images from its own thread, visibility, no input, mouse gestures and the
// range buttons; and the direct painting's drawing budget and peak clicks over an idle analyser.

#include "gui/analyzer/SpectrumDisplayComponent.h"

#include "gui/SpectrumDisplayTestSupport.h"
#include "gui/WidgetTestSupport.h"
#include "reverb/ReverbTestSupport.h"
#include "skins/SkinTestSupport.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using namespace tovi::test::spectrum;
using tovi::test::widgets::DesktopHost;
using VantLib::SpectrumDisplayComponent;

namespace
{
// At this width one pixel is a thousandth of the display, so a drag to x = 300 is a selection edge
// of 0.3.
constexpr int displayWidth = 1000;
constexpr int displayHeight = 250;
constexpr int displayBlockSize = 512;

/** The reverb processor playing a 440 Hz sine with noise into the display of its equaliser view,
    shown in a window. The analyser's no-input clock moves only when the test moves it. */
struct DisplayOverProcessor
{
    // The order matters. The library is installed before the processor receives its folders, and
    // the stepped clock and skin colours are in place before the host shows the display, since
    // showing it starts the analyser.
    DisplayOverProcessor()
    {
        installation.installLibrary();
        processor = std::make_unique<ReverbUnderTest> (installation.folders);
        processor->prepareLikeHost (sampleRate, displayBlockSize);
        processor->editorOpened();
        thread().inputClock = inputClock.source();

        widgets::setSkinColour (store, "Spectrum_Display_Background_Top", top);
        widgets::setSkinColour (store, "Spectrum_Display_Background_Bottom", bottom);

        display = std::make_unique<SpectrumDisplayComponent> (thread(), true, 0,
                                                              SpectrumDisplayComponent::backgroundImagePaint);
        display->setFrequencyRange (20.0, 22050.0);
        display->setSize (displayWidth, displayHeight);
        host = std::make_unique<DesktopHost> (*display);
    }

    // Takes things down against the order of building: the host refers to the display, and the
    // display to the processor's analyser thread. The editor is reported closed only when no
    // display is left.
    ~DisplayOverProcessor()
    {
        host.reset();
        display.reset();
        processor->editorClosed();
    }

    VantLib::SpectrumAnalyzerThread& thread() { return processor->getAnalyzerThread(); }
    VantLib::SpectrumAnalyzerConfiguration& configuration() { return processor->getAnalyzerConfiguration(); }

    /** Plays blocks (and lets the message loop run between them) until the condition holds. */
    bool playUntil (const std::function<bool()>& condition, int timeoutMs = 60000)
    {
        // The time limit is looked at between rounds, so a call can overrun it by one round. The
        // condition is first tested after eight blocks (4096 samples) have been played, and it
        // runs on the calling thread.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            for (int i = 0; i < 8; ++i)
                play();

            if (pumpMessagesUntil (condition, 20))
                return true;
        }

        return false;
    }

    void play()
    {
        // The generators get the running position, so successive blocks do not start from the same
        // place. After 1024 samples makeSine gets 1024 and makeNoise gets block number 1024 / 512
        // = 2, which keeps every run repeatable.
        auto block = makeSine (2, displayBlockSize, 440.0, sampleRate, 0.5f, playedSamples);
        const auto noise = makeNoise (2, displayBlockSize, (int) (playedSamples / displayBlockSize), 0.05f);

        for (int c = 0; c < 2; ++c)
            block.addFrom (c, 0, noise, c, 0, displayBlockSize);

        processor->runBlock (block);
        playedSamples += displayBlockSize;
    }

    /** What the display paints now (within area), without keeping a picture. */
    juce::Image paint (juce::Rectangle<int> area = {0, 0, displayWidth, displayHeight})
    {
        // The image has the display's full size even for a small area, so pixel positions are
        // display positions. It starts out cleared, and what lies outside the clip stays
        // transparent.
        juce::Image image (juce::Image::ARGB, displayWidth, displayHeight, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        display->paintEntireComponent (g, true);
        return image;
    }

    /** The fill colour of the processor's one (combined) channel. */
    juce::Colour barColour()
    {
        // The bars are drawn over the background, so the expected colour is worked out from both.
        // The background's share is the colour halfway between ff1c2430 and ff3c5068, about
        // ff2c3a4c.
        return fillColour (juce::Colour ((juce::uint32) configuration().getChannelColours()[0]),
                           lerp (top, bottom, 0.5), 1.5);
    }

    int barPixels (const juce::Image& image)
    {
        // Only the lower half is counted, rows 125 to 249.
        return countPixels (image, {0, displayHeight / 2, displayWidth, displayHeight / 2},
                            isColour (barColour(), 4));
    }

    bool showsBars()
    {
        // Painting is limited to the half that barPixels() counts, which keeps this cheap enough
        // to poll. The threshold of 5000 is 4 percent of that half's 1000 x 125 pixels.
        return barPixels (paint ({0, displayHeight / 2, displayWidth, displayHeight / 2})) > 5000;
    }

    juce::Colour top{0xff1c2430}, bottom{0xff3c5068};
    // Declared before the processor that is given its folders, so it is destroyed after it.
    Installation installation;
    SkinStore store;
    std::unique_ptr<ReverbUnderTest> processor;
    SteppedClock inputClock;
    std::unique_ptr<SpectrumDisplayComponent> display;
    std::unique_ptr<DesktopHost> host;
    juce::int64 playedSamples = 0;
};
} // namespace

TEST (SpectrumDisplayComponent, showsTheWetSpectrumInImagesThatItsOwnThreadRenders)
{
    DisplayOverProcessor f;
    auto& display = *f.display;
    EXPECT_EQ (display.getRenderMode(), SpectrumDisplayComponent::backgroundImagePaint);
    EXPECT_TRUE (display.isThreadRunning());
    EXPECT_EQ (display.getThreadName(), juce::String ("Background Repaint"));
    ASSERT_TRUE (f.thread().isThreadRunning()) << "shown, the display starts the analyser";

    ASSERT_TRUE (f.playUntil ([&] { return f.showsBars(); }));
    const auto picture = takeSnapshot (display, "mode 2");
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, displayWidth, displayHeight));
    // The bars alone would not tell which way they were painted. This counter shows that images
    // were really created.
    EXPECT_GT (display.getImageManager().imagesCreated, 0);

    // The background where the spectrum does not reach, the bars at the bottom.
    EXPECT_GT (countPixels (picture, {0, 0, displayWidth, 1},
                            isColour (backgroundAt (f.top, f.bottom, 0, displayHeight), 3)),
               displayWidth * 9 / 10);
    // Checked again on the saved picture, because more frames may have arrived since the wait
    // ended.
    EXPECT_GT (f.barPixels (picture), 5000);
}

TEST (SpectrumDisplayComponent, theCurrentFrequencyRangeLeavesTheAnalyserAloneAndAnotherOneReachesIt)
{
    DisplayOverProcessor f;
    // A marker unlike anything the display would compute. If it is still there after a call, the
    // display sent the analyser nothing.
    const VantLib::DisplayTransformer elsewhere (10, 20, 1.0f, 2.0f);
    f.thread().setDisplayTransformer (elsewhere);

    // The same range the fixture has already set, so the marker must survive.
    f.display->setFrequencyRange (20.0, 22050.0);
    EXPECT_EQ (f.thread().getDisplayTransformer(), elsewhere);

    // The new lower limit replaces the marker with a transformer made from the display's size and
    // the natural logarithms of the limits, about 3.40 for 30 Hz and 10.00 for 22050 Hz.
    f.display->setFrequencyRange (30.0, 22050.0);
    EXPECT_EQ (f.thread().getDisplayTransformer(),
               VantLib::DisplayTransformer (displayWidth, displayHeight, (float) std::log (30.0),
                                            (float) std::log (22050.0)));
}

TEST (SpectrumDisplayComponent, hidingStopsTheAnalyserAndForgetsTheNewestResultShowingStartsItAgain)
{
    DisplayOverProcessor f;
    // Waits until a real result has reached the painter. Otherwise the header could hold its empty
    // values from the start and the checks after hiding would prove nothing.
    ASSERT_TRUE (f.playUntil ([&] { return f.display->getPainter().getHeader().width == displayWidth; }));

    f.display->setVisible (false);
    // Checked with no message loop in between, so the thread must have stopped by the time
    // setVisible() returns.
    EXPECT_FALSE (f.thread().isThreadRunning());
    const auto header = f.display->getPainter().getHeader();
    EXPECT_EQ (header.width, 0);
    EXPECT_EQ (header.channelCount, 0);
    EXPECT_EQ (header.rangeMinDb, -120.0f);
    EXPECT_EQ (header.rangeMaxDb, 0.0f);
    EXPECT_EQ (header.maxLevelDb, -10000.0f);
    EXPECT_EQ (header.inputPeakDb, -10000.0f);
    EXPECT_TRUE (header.warmingUp);

    f.display->setVisible (true);
    EXPECT_TRUE (f.thread().isThreadRunning());
}

TEST (SpectrumDisplayComponent, withoutInputForTwoSecondsTheBackgroundIsPaintedDirectlyUntilInputReturns)
{
    DisplayOverProcessor f;
    // Bars must have been shown first, so that losing the input is a real change of state.
    ASSERT_TRUE (f.playUntil ([&] { return f.showsBars(); }));

    // The analyser's clock passes two seconds while it waits for more.
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            // The clock jumps at every poll, not just once. Should the analyser still take in
            // queued blocks after one jump, a later jump puts two seconds behind them again.
            // Nothing is played meanwhile.
            f.inputClock.advance (2000.0);
            return ! f.thread().isInputSeen();
        },
        20000));

    const auto picture = takeSnapshot (*f.display, "no input");

    // The background is a vertical gradient, so each row has its own expected colour and must
    // contain no other. The ASSERT stops at the first bad row instead of reporting up to 250 of
    // them.
    for (int y = 0; y < displayHeight; ++y)
        ASSERT_EQ (countOtherPixels (picture, {0, y, displayWidth, 1},
                                     backgroundAt (f.top, f.bottom, y, displayHeight)),
                   0)
            << "row " << y;

    EXPECT_TRUE (f.playUntil ([&] { return f.showsBars(); })) << "images again";
}

TEST (SpectrumDisplayComponent, aDragInTheWindowSetsThePeakFocusWhichANarrowDragOrAClickBesideTheLabelsClears)
{
    DisplayOverProcessor f;
    auto& thread = f.thread();
    ASSERT_TRUE (f.playUntil ([&] { return f.showsBars(); }));

    // 300 and 600 out of 1000 pixels become 0.3 and 0.6.
    f.host->drag ({300.0f, 100.0f}, {600.0f, 100.0f});
    EXPECT_EQ (thread.getSelectionFrom(), 0.3f);
    EXPECT_EQ (thread.getSelectionTo(), 0.6f);

    // The band, lighter than the background, in the images that follow: below its text, right of
    // the 440 Hz peak's bar.
    const auto middle = lerp (f.top, f.bottom, 0.5);
    // 22 percent of the way from the middle background colour to white. Red, for example, goes
    // from 44 to about 90.
    const auto band = lerp (middle, juce::Colours::white, 0.22);
    const juce::Rectangle<int> belowText (500, 22, 100, 8);
    // (The afterglow's 8-bit blending leaves a trace of the old frames: the band comes within a
    // few levels of its colour, far from the background's.)
    const auto isBand = isColour (band, 12);
    // The images come from another thread, so the band shows up some time after the drag. More
    // than 720 of the area's 800 pixels must have its colour.
    ASSERT_TRUE (f.playUntil (
        [&] { return countPixels (f.paint (belowText), belowText, isBand) > 100 * 8 * 9 / 10; }));
    const auto picture = takeSnapshot (*f.display, "peak focus");
    // The ten columns on either side of the selection hold no band pixel: it starts no earlier
    // than x = 300 and ends before x = 600.
    EXPECT_EQ (countPixels (picture, {290, 22, 10, 8}, isBand), 0);
    EXPECT_EQ (countPixels (picture, {600, 22, 10, 8}, isBand), 0);

    // 19 pixels wide, just under the limit. Both ends go to -1, the value for no selection.
    f.host->drag ({300.0f, 100.0f}, {319.0f, 100.0f});
    EXPECT_EQ (thread.getSelectionFrom(), -1.0f) << "narrower than 20 pixels";
    EXPECT_EQ (thread.getSelectionTo(), -1.0f);

    f.host->drag ({200.0f, 100.0f}, {700.0f, 100.0f});
    // An ASSERT, because the click below proves something only if there is a selection to clear.
    ASSERT_EQ (thread.getSelectionFrom(), 0.2f);
    f.host->click ({100.0f, 100.0f});
    EXPECT_EQ (thread.getSelectionFrom(), -1.0f) << "a click on no label";
}

TEST (SpectrumDisplayComponent, holdingARangeButtonMovesTheRangeOnceATickUntilReleased)
{
    DisplayOverProcessor f;
    auto& configuration = f.configuration();
    // With automatic adjustment on, the range could move by itself and spoil the comparisons with
    // top.
    configuration.setProperty ("AutoAdjustMinMaxDbID", false);
    auto& adjuster = f.display->getRangeAdjuster();
    const float top = configuration.getDisplayMaxDb();

    f.host->press ({(float) displayWidth - 10.0f, 10.0f});

    for (int tick = 1; tick <= 3; ++tick)
    {
        // Ticks are given by hand, so their number is exact and no real time passes. Each one
        // raises the maximum by 1 dB.
        adjuster.timerCallback();
        EXPECT_EQ (configuration.getDisplayMaxDb(), top + (float) tick);
    }

    f.host->release ({(float) displayWidth - 10.0f, 10.0f});
    // A tick after the release must change nothing.
    adjuster.timerCallback();
    EXPECT_EQ (configuration.getDisplayMaxDb(), top + 3.0f);

    // The lower right corner moves the maximum the other way: two ticks bring it from top + 3 down
    // to top + 1.
    f.host->press ({(float) displayWidth - 10.0f, (float) displayHeight - 10.0f});
    adjuster.timerCallback();
    adjuster.timerCallback();
    f.host->release ({(float) displayWidth - 10.0f, (float) displayHeight - 10.0f});
    EXPECT_EQ (configuration.getDisplayMaxDb(), top + 1.0f);

    // With the buttons off the corner is no button.
    f.display->showDbRangeButtons = false;
    // The same spot as the first press, which raised the maximum then and must leave it at top + 1
    // now.
    f.host->press ({(float) displayWidth - 10.0f, 10.0f});
    adjuster.timerCallback();
    f.host->release ({(float) displayWidth - 10.0f, 10.0f});
    EXPECT_EQ (configuration.getDisplayMaxDb(), top + 1.0f);
}

//==============================================================================
namespace
{
/** Each paint takes drawMs between its start and its end, and gapMs passes before the next. */
struct PaintingClock
{
    // The returned function refers to this object, so the clock must outlive the display that
    // reads it.
    VantLib::MillisecondClock source()
    {
        return [this]
        {
            // Counts on two readings per paint. From 1000, the first paint starts at 1001 and ends
            // at 1010, the next starts at 1011 and ends at 1020. A third reading in a paint would
            // swap drawing time and gap.
            now += (reads++ % 2 == 0) ? gapMs : drawMs;
            return now;
        };
    }

    double now = 1000.0, drawMs = 9.0, gapMs = 1.0;
    int reads = 0;
};
} // namespace

TEST (SpectrumDisplayComponent, paintingDirectlyItRepaintsLessWhileDrawingTakesMoreThan60PercentOfTheTime)
{
    IdleAnalyzer analyzer;
    analyzer.setGeometry (200, 100);
    PaintingClock clock;
    SpectrumDisplayComponent display (analyzer.thread, false, 0, SpectrumDisplayComponent::directPaint,
                                      clock.source());
    display.setBounds (0, 0, 200, 100);
    auto& painter = display.getPainter();

    const auto paintFrames = [&]
    {
        // Sixty paints of 10 ms each make 600 ms on the clock.
        for (int frame = 0; frame < 60; ++frame)
            PainterHarness::render (200, 100,
                                    [&] (juce::Graphics& g) { display.paintEntireComponent (g, true); });
    };

    const auto update = [&]
    {
        deliver (display, makeResult (200, 100, 1));
        // Called directly instead of through the message loop, so each update() handles exactly
        // one result and moves the rate by one step.
        display.handleAsyncUpdate();
        return painter.getRepaintRate();
    };

    // 9 ms of drawing in every 10 ms: 90 %.
    paintFrames();

    // No paint happens in this loop, so the measured share stays at 90 percent. The rate is 0.999
    // after the first update, reaches its floor of 0.1 at update 900 and stays there for the last
    // hundred.
    for (int step = 1; step <= 1000; ++step)
        ASSERT_NEAR (update(), juce::jmax (1.0 - 0.001 * step, 0.1), 1.0e-4) << "update " << step;

    // 1 ms in 10 ms: 10 %.
    clock.drawMs = 1.0;
    // The readings so far are even in number (60 paints of two), so the next one still counts as
    // the start of a paint.
    clock.gapMs = 9.0;
    paintFrames();

    // The rate climbs back as slowly as it fell, from 0.101 to 0.120 over these 20 updates.
    for (int step = 1; step <= 20; ++step)
        ASSERT_NEAR (update(), 0.1 + 0.001 * step, 1.0e-4) << "update " << step;
}

namespace
{
/** Records peak clicks; may do something to the display or its listeners when called. */
struct ClickRecorder : SpectrumDisplayComponent::PeakClickListener
{
    ClickRecorder (const char* listenerName, juce::StringArray& callLog)
        : name (listenerName)
        , log (callLog)
    {
    }

    void peakClicked (SpectrumDisplayComponent& display, float frequencyHz, float levelDb) override
    {
        // Logged before onClick runs, so the call is on record even if the callback deletes the
        // display. The frequency is rounded to whole hertz, so small conversion errors do not show
        // in the text.
        log.add (juce::String (name) + " " + juce::String (juce::roundToInt (frequencyHz)) + " Hz " +
                 juce::String (levelDb, 1) + " dB");

        if (onClick)
            onClick (display);
    }

    const char* name;
    juce::StringArray& log;
    std::function<void (SpectrumDisplayComponent&)> onClick;
};
} // namespace

TEST (SpectrumDisplayComponent, aClickOnAPeakLabelTellsTheListenersFromTheLastToTheFirst)
{
    IdleAnalyzer analyzer;
    auto display = std::make_unique<SpectrumDisplayComponent> (analyzer.thread, false, 0,
                                                               SpectrumDisplayComponent::directPaint);
    display->setFrequencyRange (20.0, 22050.0);
    display->setSize (displayWidth, displayHeight);
    auto host = std::make_unique<DesktopHost> (*display);

    auto result = makeResult (displayWidth, displayHeight, 1);
    // On the logarithmic axis 440 Hz lies at ln(440 / 20) / ln(22050 / 20), about 0.441 of the
    // width, so the label is centred near x = 441.
    addPeak (*result, 0, 440.0, -42.0f); // label (422, 98, 39, 27)
    deliver (*display, std::move (result));
    display->handleAsyncUpdate();

    juce::StringArray log;
    ClickRecorder first ("first", log), second ("second", log), third ("third", log);
    display->addPeakClickListener (&first);
    display->addPeakClickListener (&second);
    display->addPeakClickListener (&third);
    // Removing itself in the middle of the walk must not cost another listener its call. Going
    // from last to first, the removal shifts only entries already visited.
    second.onClick = [&] (SpectrumDisplayComponent& d) { d.removePeakClickListener (&second); };

    analyzer.thread.setSelection (0.1f, 0.5f);
    // Inside the label, which covers x from 422 to 461 and y from 98 to 125.
    host->click ({430.0f, 110.0f});
    EXPECT_EQ (log, juce::StringArray (
                        {"third 440 Hz -42.0 dB", "second 440 Hz -42.0 dB", "first 440 Hz -42.0 dB"}));
    EXPECT_EQ (analyzer.thread.getSelectionFrom(), 0.1f) << "a click on a label keeps the peak focus";

    // A listener that deletes the display ends the walk (the press given straight to the display,
    // which is off the desktop then).
    host.reset();
    log.clear();
    // The last listener is called first, so the display is gone while others are still waiting.
    // The function itself lives in the recorder and survives the deletion.
    third.onClick = [&] (SpectrumDisplayComponent&) { display.reset(); };
    const juce::Point<float> onLabel (430.0f, 110.0f);
    const auto now = juce::Time::getCurrentTime();
    // The press alone is enough, since listeners are told on mouse down. The event names the
    // display as its component, so the position is in the display's own coordinates.
    display->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), onLabel,
                                          juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f,
                                          0.0f, display.get(), display.get(), now, onLabel, now, 1, false));
    // The second listener took itself out earlier, so the first is the one that must not be
    // reached after the deletion.
    EXPECT_EQ (log, juce::StringArray ({"third 440 Hz -42.0 dB"}));
    EXPECT_EQ (display, nullptr);
}
