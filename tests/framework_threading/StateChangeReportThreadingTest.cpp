// A change that is none of the user's runs on a host's thread while the message thread looks at
// the state: only what it names is taken as the host's, and a change the user makes meanwhile,
// or just before with its look still to run, is reported once it ends.

#include "framework/StateChangeReport.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
/** Stores two parts: one a host's change makes, one the user's edits make. */
struct TwoPartProcessor : public tovi::test::TestProcessor
{
    TwoPartProcessor() { startReportingStateChanges ({&changes}); }
    ~TwoPartProcessor() override { stopReportingStateChanges(); }

    void saveState (juce::ValueTree& data) override
    {
        for (const auto& [type, value] : {std::pair (hostPart, &hostValue), std::pair (userPart, &userValue)})
        {
            juce::ValueTree part (type);
            part.setProperty ("value", value->load(), nullptr);
            data.appendChild (part, nullptr);
        }
    }

    void setValue (std::atomic<int>& value, int newValue)
    {
        value = newValue;
        changes.sendChangeMessage();
    }

    static inline const juce::Identifier hostPart{"HostPart"}, userPart{"UserPart"};
    std::atomic<int> hostValue{0}, userValue{0};
    juce::ChangeBroadcaster changes;
};

/** The reports a VST3 host hears ("set dirty"), counted on the message thread. */
struct Reports : public juce::AudioProcessorListener
{
    explicit Reports (juce::AudioProcessor& processorToUse)
        : processor (processorToUse)
    {
        processor.addListener (this);
    }

    ~Reports() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }

    juce::AudioProcessor& processor;
    std::atomic<int> count{0};
};

/** Delivers every message posted so far, and a look put off for a busy state with it. */
void settle()
{
    EXPECT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_TRUE (tovi::test::pumpMessagesPastTimerInterval (
        2 * VantLib::VantAudioProcessor::StateChangeReport::retryMs));
    EXPECT_TRUE (tovi::test::drainPendingMessages());
}

enum class UserEdit
{
    none,
    justBefore,
    meanwhile
};

struct Case
{
    const char* what;
    UserEdit edit;
    int expectedReports;
};
} // namespace

TEST (StateChangeReportThreading,
      aUsersChangeBeforeOrDuringAHostsUnreportedChangeIsReportedOnceAndTheHostsNever)
{
    const Case cases[] = {
        {"the host's change alone", UserEdit::none, 0},
        {"a user's edit just before, its look still to run", UserEdit::justBefore, 1},
        {"a user's edit while the host's change runs", UserEdit::meanwhile, 1},
    };

    constexpr int rounds = 20;

    for (const auto& testCase : cases)
    {
        for (int round = 1; round <= rounds; ++round)
        {
            SCOPED_TRACE (juce::String (testCase.what) + ", round " + juce::String (round));
            TwoPartProcessor processor;
            Reports reports (processor);

            if (testCase.edit == UserEdit::justBefore)
                processor.setValue (processor.userValue, round);

            std::mutex mutex;
            std::condition_variable signal;
            bool inside = false, edited = false;
            std::atomic<bool> done{false};

            std::thread host (
                [&]
                {
                    processor.changeStateUnreported (
                        [&]
                        {
                            processor.setValue (processor.hostValue, round);
                            std::unique_lock<std::mutex> lock (mutex);
                            inside = true;
                            signal.notify_all();
                            signal.wait (lock, [&] { return edited; });
                            using Processor = VantLib::VantAudioProcessor;
                            return Processor::StateParts{Processor::StatePart{TwoPartProcessor::hostPart}};
                        });

                    done = true;
                });

            // The looks the change messages ask for run only once the host's change is under way.
            {
                std::unique_lock<std::mutex> lock (mutex);
                signal.wait (lock, [&] { return inside; });
            }

            if (testCase.edit == UserEdit::meanwhile)
                processor.setValue (processor.userValue, round);

            // The change message, then the look it asks for.
            EXPECT_TRUE (tovi::test::drainPendingMessages());
            EXPECT_TRUE (tovi::test::drainPendingMessages());

            {
                const std::lock_guard<std::mutex> lock (mutex);
                edited = true;
            }

            signal.notify_all();
            EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return done.load(); }, 20000));
            host.join();
            settle();

            EXPECT_EQ (reports.count, testCase.expectedReports);

            // Both values are saved.
            juce::MemoryBlock chunk;
            processor.getStateInformation (chunk);
            const auto saved = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
            EXPECT_EQ ((int) saved.getChildWithName (TwoPartProcessor::hostPart)["value"], round);
            EXPECT_EQ ((int) saved.getChildWithName (TwoPartProcessor::userPart)["value"],
                       testCase.edit == UserEdit::none ? 0 : round);

            // The user's next edit is reported once more.
            processor.setValue (processor.userValue, -round);
            settle();
            EXPECT_EQ (reports.count, testCase.expectedReports + 1);
        }
    }
}
