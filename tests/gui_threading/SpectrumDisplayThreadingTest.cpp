// The spectrum display between its threads: displays made and destroyed while others draw, a
// display that never takes its results, and the render loop's own work without allocation.

#include "gui/analyzer/SpectrumDisplayComponent.h"

#include "gui/SpectrumDisplayTestSupport.h"

#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "support/StopGate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tovi::test;
using namespace tovi::test::spectrum;
using VantLib::SpectrumDisplayComponent;

namespace
{
/** The analyser thread fed without pause from a thread of its own, as the audio thread does
    while the host plays; its no-input clock stands still. */
struct FedAnalyzer
{
    // The thread starts while the members are being initialised, so it relies on analyzer and
    // feeding being declared before audio.
    explicit FedAnalyzer (const std::vector<Setting>& settings = {})
        : analyzer (settings)
        , audio (
              [this]
              {
                  const auto block = makeNoise (2, 512, 5, 0.3f);

                  while (feeding)
                  {
                      analyzer.thread.writeInput (VantLib::AudioSampleFIFO<float>::SourceBlock (block));
                      std::this_thread::sleep_for (std::chrono::milliseconds (1));
                  }
              })
    {
    }

    ~FedAnalyzer()
    {
        // The flag has to fall before the join, or the loop would never end. Joining here also
        // stops the writes before the analyser is destroyed.
        feeding = false;
        audio.join();
    }

    VantLib::SpectrumAnalyzerThread& thread() { return analyzer.thread; }

    IdleAnalyzer analyzer;
    std::atomic<bool> feeding{true};
    std::thread audio;
};

/** Waits, without running the message loop, until the condition holds. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::yield();
    }

    return true;
}

/** Paints a display as its window would, taking its newest image. */
void paintOnce (SpectrumDisplayComponent& display)
{
    // At least 1 x 1, so that a display without a size still has a valid image to paint into.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, display.getWidth()),
                       juce::jmax (1, display.getHeight()), true);
    juce::Graphics g (image);
    display.paintEntireComponent (g, true);
}
} // namespace

TEST (SpectrumDisplayThreading, displaysComeAndGoWhileOthersDrawOnTheirThreads)
{
    // Declared before the displays and so destroyed after them, since they work on its thread.
    FedAnalyzer fed ({{"ShineTrough", 0.4}, {"ShowStatisticalData", true}});
    fed.analyzer.setGeometry (300, 100);

    const auto makeDisplay = [&] (int mode)
    {
        auto display = std::make_unique<SpectrumDisplayComponent> (fed.thread(), false, 0, mode);
        display->setFrequencyRange (20.0, 22050.0);
        display->setSize (300, 100);
        return display;
    };

    auto first = makeDisplay (SpectrumDisplayComponent::backgroundImagePaint);
    auto second = makeDisplay (SpectrumDisplayComponent::backgroundImagePaint);
    auto direct = makeDisplay (SpectrumDisplayComponent::directPaint);

    for (int round = 0; round < 20; ++round)
    {
        // Even rounds make a display with a background image, odd ones a direct painter, ten of
        // each over the 20 rounds.
        auto passing = makeDisplay (round % 2 == 0 ? SpectrumDisplayComponent::backgroundImagePaint
                                                   : SpectrumDisplayComponent::directPaint);
        // The condition does the painting too: each poll paints all four displays, so the lasting
        // ones keep drawing while the passing one comes and goes. The passing display is destroyed
        // after 10 seconds even if it has drawn nothing.
        pumpMessagesUntil (
            [&]
            {
                for (auto* display : {first.get(), second.get(), direct.get(), passing.get()})
                    paintOnce (*display);

                // The two modes show progress differently: a background display has created an
                // image, a direct one has fetched a header with a width.
                return passing->getImageManager().imagesCreated > 0 ||
                       passing->getPainter().getHeader().width > 0;
            },
            10000);
        passing.reset();
    }

    EXPECT_GT (first->getImageManager().imagesCreated, 0);
    EXPECT_GT (second->getImageManager().imagesCreated, 0);
    EXPECT_EQ (direct->getPainter().getHeader().width, 300);
}

TEST (SpectrumDisplayThreading, aDisplayThatNeverTakesItsResultsDoesNotHoldTheAnalyserUp)
{
    FedAnalyzer fed;
    fed.analyzer.setGeometry (300, 100);

    // Painting directly, its results wait for a message loop that does not run.
    SpectrumDisplayComponent display (fed.thread(), false, 0, SpectrumDisplayComponent::directPaint);
    RecyclingReceiver other (fed.thread());

    // waitUntil runs no messages, so the display's results stay untaken. Twenty results at the
    // other receiver show that the analyser went on, while the display's queue stands at its 2
    // waiting ones.
    ASSERT_TRUE (waitUntil ([&] { return other.results >= 20; }));
    EXPECT_EQ (display.outputQueue.getNumReady(), 2);
}

TEST (SpectrumDisplayThreading, aClosingDisplayWaitsForTheRenderPassUnderWay)
{
    FedAnalyzer fed;
    fed.analyzer.setGeometry (300, 100);

    // The render thread is held in its next reading of the clock, in the middle of a pass, past
    // the second after which it used to be killed.
    StopGate gate (1500);
    // The gate, this flag and the clock are declared before the display because its render thread
    // uses them until the display is gone.
    std::atomic<bool> armed{true};
    const VantLib::MillisecondClock clock = [&]
    {
        const auto* thread = juce::Thread::getCurrentThread();

        // The thread's name is tested first, so readings from other threads do not use up the
        // flag. The exchange lets only the first reading on the render thread stop; later ones
        // pass straight through.
        if (thread != nullptr && thread->getThreadName() == "Background Repaint" && armed.exchange (false))
            gate.holdHere();

        return juce::Time::getMillisecondCounterHiRes();
    };

    auto display = std::make_unique<SpectrumDisplayComponent> (
        fed.thread(), false, 0, SpectrumDisplayComponent::backgroundImagePaint, clock);
    display->setFrequencyRange (20.0, 22050.0);
    display->setSize (300, 100);
    // The display may be closed only once its thread is known to be held, otherwise the close
    // could miss the pass it is meant to wait for.
    ASSERT_TRUE (gate.waitForWorker (30000));

    // These two calls bracket the destructor, so the gate can tell whether it returned while the
    // render thread was still held.
    gate.stopBegins();
    display.reset();
    gate.stopEnded();

    EXPECT_FALSE (gate.stopReturnedWhileShut()) << "the render thread was left behind";
    EXPECT_TRUE (gate.hasWorkerLeft());
}

//==============================================================================
TEST (SpectrumDisplayThreading, theRenderLoopAllocatesNothingOnceWarm)
{
    // Without this check a counter blind to the heap would report 0 and the test would pass for
    // nothing.
    ASSERT_TRUE (AllocationCounter::seesHeapCalls());

    struct Case
    {
        const char* what;
        int width, height;
    };

    // Results for no pixels: the loop takes and hands back results, writes its counters and
    // merges peaks, and draws no image. Results for pixels: the fetch alone.
    for (const auto& c :
         {Case{"render passes for a display without a size", 0, 0}, Case{"fetches", 300, 100}})
    {
        SCOPED_TRACE (c.what);
        FedAnalyzer fed ({{"ShowStatisticalData", true}, {"NumberOfPeakFrequenciesToDetect", 4}});
        SpectrumDisplayComponent display (fed.thread(), false, 0, SpectrumDisplayComponent::directPaint);
        display.setFrequencyRange (20.0, 22050.0);
        display.setSize (c.width, c.height);
        const bool wholePasses = c.width == 0;

        // Starting at -1 keeps values that were never written from passing as the expected 0.
        std::atomic<juce::int64> allocations{-1}, releases{-1};
        std::atomic<bool> resultsCame{true};

        std::thread renderer (
            [&]
            {
                const auto pass = [&]
                {
                    // Each pass first waits for a result, so it has something to take. It gives up
                    // after waitUntil's 30 seconds.
                    if (! waitUntil ([&] { return display.outputQueue.getNumReady() > 0; }))
                        return false;

                    if (wholePasses)
                        display.renderPass();
                    else
                        display.getPainter().fetchNewestOutput (" extra");

                    return true;
                };

                // Twenty passes warm the loop before counting begins. Once a pass fails, the &&
                // skips the remaining ones, so a silent analyser costs one timeout and not 320.
                for (int i = 0; i < 20; ++i)
                    resultsCame = resultsCame && pass();

                // Created on the rendering thread after the warm passes, so what those allocate
                // stays out of the count.
                AllocationCounter counter;

                for (int i = 0; i < 300; ++i)
                    resultsCame = resultsCame && pass();

                allocations = counter.getAllocations();
                releases = counter.getDeallocations();
            });

        // The join comes before the results are read, so the thread has finished writing them and
        // no longer uses the display.
        renderer.join();
        ASSERT_TRUE (resultsCame);
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (releases, 0);
        EXPECT_EQ (display.getPainter().getHeader().width, c.width);
    }
}

TEST (SpectrumDisplayThreading, takingTheNewestImageKeepingTheColoursAndWritingLabelsAllocateNothing)
{
    ASSERT_TRUE (AllocationCounter::seesHeapCalls());

    // Images go round between a producer and the showing side.
    VantLib::BackgroundRenderingManager images;
    // Two images are offered before the first is taken, which brings the number created to the 2
    // expected at the end.
    images.offerReadyImage (images.takeSpareImage (100, 50));
    images.offerReadyImage (images.takeSpareImage (100, 50));
    images.takeNewestImage();

    // The colour table once built.
    IdleAnalyzer analyzer;
    VantLib::SpectrumColourTable colours;
    std::atomic<bool> settingsChanged{false};
    const juce::Colour middle (0xff405060);
    // This first update builds the table; the same arguments in the loop below must then report no
    // change.
    colours.update (*analyzer.configuration, 2, middle, settingsChanged);

    // Labels once their longest texts were laid out.
    VantLib::GlyphOutlineCache glyphs;
    VantLib::PeakLabelText text;
    juce::AffineTransform placement;
    // Positions are natural logarithms of frequencies, so 440 Hz is passed as about 6.09.
    const float positions[] = {(float) std::log (440.0), (float) std::log (1250.0), (float) std::log (13.5),
                               (float) std::log (19999.0)};

    for (const auto position : positions)
    {
        text.set (position);
        glyphs.layOut (10.0f, text.frequency.data(), {0.0f, 0.0f, 33.0f, 3.0f}, placement);
        glyphs.layOut (10.0f, text.note.data(), {0.0f, 9.0f, 33.0f, 3.0f}, placement);
    }

    AllocationCounter counter;

    // The 100 rounds go through the same four positions 25 times each, so every label text was
    // already laid out above.
    for (int i = 0; i < 100; ++i)
    {
        images.offerReadyImage (images.takeSpareImage (100, 50));
        EXPECT_NE (images.takeNewestImage(), nullptr);

        EXPECT_FALSE (colours.update (*analyzer.configuration, 2, middle, settingsChanged));

        text.set (positions[i % 4]);
        glyphs.layOut (10.0f, text.frequency.data(), {0.0f, 0.0f, 33.0f, 3.0f}, placement);
        glyphs.layOut (10.0f, text.note.data(), {0.0f, 9.0f, 33.0f, 3.0f}, placement);
    }

    EXPECT_EQ (counter.getAllocations(), 0);
    EXPECT_EQ (counter.getDeallocations(), 0);
    // Still 2 after 100 further rounds: each spare image taken was one handed back earlier.
    EXPECT_EQ (images.imagesCreated, 2) << "the images went round";
}
