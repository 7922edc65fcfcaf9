/*
 * Drives a test processor the way a host would and checks what each preparation leaves behind: the
 * latency told to the host and the user, the bypass delay, the limit on active channels, the
 * supported bus layouts and the channel names. The tests set the processor's fields first, then
 * prepare it, then run blocks, and that order matters because a later preparation behaves
 * differently once a block has run. A layout change or a failed preparation is made good on the
 * message thread, so those tests pump the message loop until a counter or the prepared state shows
 * that the work is done. Small helpers build layouts, run silent blocks, fake the host's identity
 * and count message lines.
 */
#include "framework/ChannelNameFormat.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using tovi::test::TestProcessor;
using BusesProperties = TestProcessor::BusesProperties;
using HostType = juce::PluginHostType::HostType;
using juce::AudioChannelSet;

namespace
{
// Both buses are created enabled, so the processor starts out with this layout instead of having
// to switch to it afterwards.
BusesProperties busesOf (const AudioChannelSet& input, const AudioChannelSet& output)
{
    return BusesProperties().withInput ("Input", input, true).withOutput ("Output", output, true);
}

// Processing happens in place, so one buffer has to hold the larger of the input and output
// counts. The width is read once before the loop, which is why the tests change the layout between
// calls and not during one.
void runBlocks (TestProcessor& processor, int numBlocks, int blockSize = 64)
{
    juce::AudioBuffer<float> buffer (
        juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        // The block before may have written its output here, so the buffer is cleared to give each
        // block silent input.
        buffer.clear();
        processor.runBlock (buffer);
    }
}

/** Sets the host the processor believes it runs in. */
void pretendHost (TestProcessor& processor, HostType type, const juce::String& path,
                  juce::AudioProcessor::WrapperType wrapper)
{
    // The processor keeps this function and may call it after the helper has returned, so the
    // captures are copies; a captured reference to the path could dangle by then.
    processor.setHostIdentityProvider (
        [type, path, wrapper]
        {
            VantLib::HostIdentity identity;
            identity.hostType.type = type;
            identity.hostApplicationPath = path;
            identity.wrapperType = wrapper;
            return identity;
        });
}

// Replaces bus 0 on each side and leaves further buses as they are, so the processor needs at
// least one input and one output bus. Nothing is prepared here: a test either prepares afterwards
// or lets the next block notice the change. The result tells whether the processor took the
// layout, and callers assert it because their later checks mean nothing otherwise.
bool setMainLayout (TestProcessor& processor, const AudioChannelSet& input, const AudioChannelSet& output)
{
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = input;
    layout.outputBuses.getReference (0) = output;
    return processor.setBusesLayout (layout);
}

// Compares whole lines, so a message with anything added to it is not counted, while repeats of
// the same message are. That lets the tests tell "once" from "once per block".
int countLines (TestProcessor& processor, const juce::String& text)
{
    int count = 0;

    for (const auto& line : processor.getMessages().getLines())
        if (line == text)
            ++count;

    return count;
}

// Has to match the processor's message exactly, since the lines are compared for equality.
const juce::String channelChangeMessage ("The channel configuration has changed.");
} // namespace

//==============================================================================
TEST (ProcessorLatency, firstPreparationTellsOnlyTheHost)
{
    TestProcessor processor;
    // Set before the first preparation, so the latency is there from the start and is not a change
    // the user would have to hear about.
    processor.extraLatency = 64;
    processor.prepareLikeHost (48000.0, 512);

    EXPECT_EQ (processor.getLatencySamples(), 64);
    EXPECT_TRUE (processor.getMessages().getLines().isEmpty());
}

TEST (ProcessorLatency, changeAfterAudioRanIsToldToTheUserInMillisecondsAndSamples)
{
    // Counts just the notifications flagged as latency changes, so other changes announced by the
    // processor do not disturb the total. It is declared before the processor and therefore
    // outlives it.
    struct LatencyListener : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++changes;
        }

        int changes = 0;
    } listener;

    TestProcessor processor;
    processor.addListener (&listener);
    processor.prepareLikeHost (48000.0, 512);
    // This one block sets the test apart from the one before: after audio has run, a different
    // latency is reported as a message too.
    runBlocks (processor, 1);

    processor.extraLatency = 64;
    processor.prepareLikeHost (48000.0, 512);

    EXPECT_EQ (processor.getLatencySamples(), 64);
    EXPECT_EQ (listener.changes, 1);
    // 64 samples at 48000 Hz are 64 / 48000 s = 1.333 ms, shown with two decimals as 1.33ms. The
    // text goes through CharPointer_UTF8 because a juce::String made from a plain literal expects
    // ASCII.
    EXPECT_EQ (processor.getMessages().getLines(),
               juce::StringArray (juce::String (
                   juce::CharPointer_UTF8 ("Plugin latency has changed to 1.33ms \xe2\x89\x88 64 samples"))));

    processor.prepareLikeHost (48000.0, 512);
    EXPECT_EQ (processor.getMessages().getLines().size(), 1) << "an unchanged latency says nothing";
    EXPECT_EQ (listener.changes, 1);

    processor.removeListener (&listener);
}

TEST (ProcessorLatency, bypassDelayIsSizedForABlockPlusTheLatencyAndPrimedWithIt)
{
    TestProcessor processor;
    processor.extraLatency = 64;
    processor.prepareLikeHost (48000.0, 512);

    ASSERT_NE (processor.getBypassDelay<float>(), nullptr);
    // The expected capacity is the block size plus the latency plus 10: 512 + 64 + 10 = 586.
    EXPECT_EQ (processor.getBypassDelay<float>()->getCapacity(), 586);
    EXPECT_EQ (processor.getBypassDelay<float>()->getNumChannels(), 2);
    // The delay already holds as many samples as the latency, so what is read from it lags the
    // input by 64 samples from the first block on.
    EXPECT_EQ (processor.getBypassDelay<float>()->getNumReady(), 64);
    EXPECT_EQ (processor.getBypassDelay<double>(), nullptr) << "only the precision in use";

    // The address is remembered to show that an identical preparation keeps the same object
    // instead of building an equal one.
    const auto* kept = processor.getBypassDelay<float>();
    processor.prepareLikeHost (48000.0, 512);
    EXPECT_EQ (processor.getBypassDelay<float>(), kept) << "kept while nothing it depends on changed";

    // A smaller block alone changes the size: 256 + 64 + 10 = 330.
    processor.prepareLikeHost (48000.0, 256);
    EXPECT_EQ (processor.getBypassDelay<float>()->getCapacity(), 330);

    // Here the block size stays at 256 and the latency alone changes, which must prime the delay
    // anew with 10 samples instead of 64.
    processor.extraLatency = 10;
    processor.prepareLikeHost (48000.0, 256);
    EXPECT_EQ (processor.getBypassDelay<float>()->getNumReady(), 10);
}

TEST (ProcessorLatency, resetLeavesTheBypassDelayAlone)
{
    TestProcessor processor;
    processor.extraLatency = 64;
    processor.prepareLikeHost (48000.0, 512);
    const auto* fifo = processor.getBypassDelay<float>();
    // Preparing may already have called the product's reset, so the test compares against the
    // count at this point and not against zero.
    const int resetsBefore = processor.resetCalls;

    processor.reset();

    EXPECT_EQ (processor.getBypassDelay<float>(), fifo);
    EXPECT_EQ (fifo->getNumReady(), 64);
    EXPECT_EQ (processor.resetCalls, resetsBefore + 1);
}

//==============================================================================
namespace
{
// One row of the host table: who the host claims to be and how many channels the product could
// use, with the limit expected after the first preparation.
struct HostCase
{
    const char* name;
    HostType host;
    const char* path;
    juce::AudioProcessor::WrapperType wrapper;
    // Used for the inputs and the outputs alike.
    int maxChannels;
    // The number of active channels chosen automatically, or -1 where no limit may be chosen. The
    // test derives the expected automatic flag from this value too.
    int expectedActive;
};

// GoogleTest finds this overload through the struct's namespace and prints the row's name in
// failures instead of its raw bytes.
void PrintTo (const HostCase& c, std::ostream* os)
{
    *os << c.name;
}

// The parameterised runs are registered under the "Hosts/" prefix, so the plain tests further down
// can share this suite name.
class ProcessorActiveChannels : public ::testing::TestWithParam<HostCase>
{
};
} // namespace

TEST_P (ProcessorActiveChannels, firstPreparationLimitsChannelsOnlyWhereTheHostAllows)
{
    const auto& c = GetParam();
    TestProcessor processor;
    processor.maxInputs = processor.maxOutputs = c.maxChannels;
    // The identity has to be in place before the preparation, because that is where the limit is
    // chosen.
    pretendHost (processor, c.host, c.path, c.wrapper);

    processor.prepareLikeHost (48000.0, 512);

    EXPECT_EQ (processor.getActiveAudioChannels(), c.expectedActive);
    EXPECT_EQ (processor.isActiveAudioChannelsAutomatic(), c.expectedActive != -1);
    // Two channels are processed in every row, so -1 stands for "no limit" and not for "no
    // channels".
    EXPECT_EQ (processor.getNumProcessingChannels(), 2);
}

// The first two rows get a limit, the rest must not, each for its own reason: the host type, the
// application path when the type is unknown, the wrapper, or a product maximum above two. The
// Reaper rows show the last two: VST with a maximum of 2 gives 2, while VST3, or a maximum of 8,
// gives -1. The row names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P (
    Hosts, ProcessorActiveChannels,
    ::testing::Values (
        HostCase{"reaperVst", HostType::Reaper, "/usr/bin/reaper", juce::AudioProcessor::wrapperType_VST, 2,
                 2},
        HostCase{"unknownHostAudioUnit", HostType::UnknownHost, "/Applications/Some Host.app",
                 juce::AudioProcessor::wrapperType_AudioUnit, 2, 2},
        HostCase{"logic", HostType::AppleLogic, "/Applications/Logic Pro X.app",
                 juce::AudioProcessor::wrapperType_AudioUnit, 2, -1},
        HostCase{"cubase", HostType::SteinbergCubase10, "/Applications/Cubase 10.app",
                 juce::AudioProcessor::wrapperType_VST, 2, -1},
        HostCase{"cubaseFour", HostType::SteinbergCubase4, "", juce::AudioProcessor::wrapperType_VST, 2, -1},
        HostCase{"nuendo", HostType::SteinbergNuendoGeneric, "", juce::AudioProcessor::wrapperType_VST, 2,
                 -1},
        HostCase{"wavelab", HostType::SteinbergWavelab8, "", juce::AudioProcessor::wrapperType_VST, 2, -1},
        HostCase{"steinbergTestHost", HostType::SteinbergTestHost, "", juce::AudioProcessor::wrapperType_VST,
                 2, -1},
        HostCase{"garageBandByPath", HostType::UnknownHost,
                 "/Applications/GarageBand.app/Contents/MacOS/GarageBand",
                 juce::AudioProcessor::wrapperType_AudioUnit, 2, -1},
        HostCase{"mainStageByPath", HostType::UnknownHost, "/Applications/MainStage 3.app",
                 juce::AudioProcessor::wrapperType_AudioUnit, 2, -1},
        HostCase{"vst3Wrapper", HostType::Reaper, "", juce::AudioProcessor::wrapperType_VST3, 2, -1},
        HostCase{"aaxWrapper", HostType::AvidProTools, "", juce::AudioProcessor::wrapperType_AAX, 2, -1},
        HostCase{"productWithRoomForMoreChannels", HostType::Reaper, "",
                 juce::AudioProcessor::wrapperType_VST, 8, -1}),
    [] (const ::testing::TestParamInfo<HostCase>& item) { return std::string (item.param.name); });

TEST (ProcessorActiveChannels, automaticMonoChoiceFollowsALaterStereoLayoutBeforeAudio)
{
    TestProcessor processor (busesOf (AudioChannelSet::mono(), AudioChannelSet::mono()));
    processor.maxInputs = processor.maxOutputs = 2;
    pretendHost (processor, HostType::Reaper, "", juce::AudioProcessor::wrapperType_VST);

    processor.prepareLikeHost (48000.0, 512);
    // The choice follows the mono layout and not the product's maximum of 2.
    ASSERT_EQ (processor.getActiveAudioChannels(), 1);

    // No block has run yet, so the automatic choice is still open and the next preparation may
    // raise it from 1 to 2.
    ASSERT_TRUE (setMainLayout (processor, AudioChannelSet::stereo(), AudioChannelSet::stereo()));
    processor.prepareLikeHost (48000.0, 512);

    EXPECT_EQ (processor.getActiveAudioChannels(), 2);
    EXPECT_TRUE (processor.isActiveAudioChannelsAutomatic());
    EXPECT_EQ (processor.getNumProcessingChannels(), 2);
}

TEST (ProcessorActiveChannels, automaticMonoChoiceStaysOnceAudioRan)
{
    TestProcessor processor (busesOf (AudioChannelSet::mono(), AudioChannelSet::mono()));
    processor.maxInputs = processor.maxOutputs = 2;
    pretendHost (processor, HostType::Reaper, "", juce::AudioProcessor::wrapperType_VST);

    processor.prepareLikeHost (48000.0, 512);
    // The one step that differs from the test before: after this block the automatic choice of 1
    // is fixed.
    runBlocks (processor, 1);

    ASSERT_TRUE (setMainLayout (processor, AudioChannelSet::stereo(), AudioChannelSet::stereo()));
    processor.prepareLikeHost (48000.0, 512);

    // The layout is stereo by now, but the earlier choice still holds processing to one channel.
    EXPECT_EQ (processor.getActiveAudioChannels(), 1);
    EXPECT_EQ (processor.getNumProcessingChannels(), 1);
}

TEST (ProcessorActiveChannels, userChoiceIsNoLongerAutomaticAndLimitsProcessing)
{
    TestProcessor processor;
    processor.maxInputs = processor.maxOutputs = 2;
    pretendHost (processor, HostType::Reaper, "", juce::AudioProcessor::wrapperType_VST);
    processor.prepareLikeHost (48000.0, 512);
    ASSERT_TRUE (processor.isActiveAudioChannelsAutomatic());

    // Not on the message thread's fade road: fades would wait for blocks that never come.
    std::thread user ([&] { processor.setActiveAudioChannels (1); });
    // Joining first means the new choice is complete before the checks read the processor from
    // this thread.
    user.join();

    EXPECT_EQ (processor.getActiveAudioChannels(), 1);
    EXPECT_FALSE (processor.isActiveAudioChannelsAutomatic());
    EXPECT_EQ (processor.getNumProcessingChannels(), 1);
    // The limit reaches the oversampling as well, which shows that the processor was really
    // prepared again.
    EXPECT_EQ (processor.getOversamplingManager<float>()->numChannels, 1);
    // One preparation came from the host and one from the user's choice.
    EXPECT_EQ (processor.prepareCalls, 2);
}

//==============================================================================
TEST (ProcessorChannelChange, changedInputLayoutPreparesAgainWithinTheBlock)
{
    TestProcessor processor;
    // Matches the default block size of runBlocks, so the blocks have the prepared size.
    processor.prepareLikeHost (48000.0, 64);
    runBlocks (processor, 1);

    ASSERT_TRUE (setMainLayout (processor, AudioChannelSet::mono(), AudioChannelSet::stereo()));
    // Three blocks rather than one, to show that the message is not repeated while the new
    // preparation is pending.
    runBlocks (processor, 3);

    // The audio thread never prepares: the blocks stay silent and the product unasked...
    EXPECT_EQ (countLines (processor, channelChangeMessage), 1);
    EXPECT_EQ (processor.releaseCalls, 0);
    EXPECT_EQ (processor.prepareCalls, 1);
    // Still the one piece from before the change: none of the three blocks reached the product.
    EXPECT_EQ (processor.numPieces, 1);

    // ... until the message thread has prepared again for the new layout.
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return processor.prepareCalls == 2; }, 10000));
    // The old preparation is released once before the new one, and not from within a block.
    EXPECT_EQ (processor.releaseCalls, 1);
    EXPECT_EQ (processor.getLastMainInputChannelCount(), 1);
    EXPECT_TRUE (processor.isMonoInput());

    // With the new layout prepared, audio reaches the product again and the change is not
    // announced a second time.
    runBlocks (processor, 1);
    EXPECT_EQ (processor.numPieces, 2);
    EXPECT_EQ (countLines (processor, channelChangeMessage), 1);
}

TEST (ProcessorChannelChange, unpreparedProcessorTellsOnceAndKeepsTheOldCounts)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 64);
    // Without a preparation in force, a changed layout is announced but the blocks go on to the
    // product, unlike in the test before.
    processor.releaseResources();

    ASSERT_TRUE (setMainLayout (processor, AudioChannelSet::mono(), AudioChannelSet::stereo()));
    runBlocks (processor, 4);

    EXPECT_EQ (countLines (processor, channelChangeMessage), 1) << "once per layout, not once per block";
    EXPECT_EQ (processor.prepareCalls, 1);
    // The recorded count is still that of the stereo preparation, since nothing has prepared for
    // mono.
    EXPECT_EQ (processor.getLastMainInputChannelCount(), 2);
    // All four blocks were handed to the product.
    EXPECT_EQ (processor.numPieces, 4);

    ASSERT_TRUE (setMainLayout (processor, AudioChannelSet::stereo(), AudioChannelSet::stereo()));
    runBlocks (processor, 1);
    EXPECT_EQ (countLines (processor, channelChangeMessage), 1) << "back to the recorded layout: no change";

    // The processor remembers which layout it told the user about, even after a block in the
    // recorded one, so going to mono again stays quiet.
    ASSERT_TRUE (setMainLayout (processor, AudioChannelSet::mono(), AudioChannelSet::stereo()));
    runBlocks (processor, 2);
    EXPECT_EQ (countLines (processor, channelChangeMessage), 1) << "the layout already told";

    // Preparing now records the mono input. The switch back to stereo, which was no change
    // earlier, therefore counts as a new one and brings the total to 2.
    processor.prepareLikeHost (48000.0, 64);
    ASSERT_TRUE (setMainLayout (processor, AudioChannelSet::stereo(), AudioChannelSet::stereo()));
    runBlocks (processor, 1);
    EXPECT_EQ (countLines (processor, channelChangeMessage), 2) << "a new change is told again";
}

TEST (ProcessorChannelChange, failedPreparationOnTheAudioThreadIsSilentAndTriedAgain)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 64);
    ASSERT_TRUE (setMainLayout (processor, AudioChannelSet::mono(), AudioChannelSet::stereo()));
    // Set after the first preparation, which has to succeed, so that the next one uses up the
    // failure.
    processor.failingPreparations = 1;

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // A single non-zero sample tells a silenced block from one that was passed through; a cleared
    // buffer would look the same either way.
    buffer.setSample (0, 5, 0.5f);
    processor.runBlock (buffer);

    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    // The product was not called at all, so the silence comes from the processor itself.
    EXPECT_EQ (processor.numPieces, 0);

    // The message thread's first preparation fails; the block road stays silent meanwhile.
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return processor.failingPreparations == 0; }, 10000));
    EXPECT_FALSE (processor.isPrepared());

    // The silenced block wiped the sample, so it has to be written again before each further
    // block.
    buffer.setSample (0, 5, 0.5f);
    processor.runBlock (buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);

    // Its retry succeeds.
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return processor.isPrepared(); }, 10000));

    buffer.setSample (0, 5, 0.5f);
    processor.runBlock (buffer);

    // The sample comes back at the same position and level: the product is called again and passes
    // audio through unchanged.
    EXPECT_EQ (buffer.getSample (0, 5), 0.5f);
    EXPECT_EQ (processor.numPieces, 1);
    EXPECT_EQ (countLines (processor, channelChangeMessage), 1);
}

//==============================================================================
TEST (ProcessorNonRealtime, failedPreparationDoesNotThrowAndIsTriedAgainLater)
{
    TestProcessor processor;
    // A separate factor for offline rendering, set before preparing, gives the switch to
    // non-realtime something to prepare again for.
    processor.getOversamplingConfiguration().current.factorOffline = 2;
    processor.prepareLikeHost (48000.0, 64);
    processor.failingPreparations = 1;

    // The new preparation is attempted within this call and fails there. The mode must still
    // change, and the failure must not escape as an exception.
    processor.setNonRealtime (true);

    EXPECT_TRUE (processor.isNonRealtime());
    EXPECT_FALSE (processor.isPrepared());
    EXPECT_FALSE (processor.isProcessingSuspended()) << "the failure does not leave the processor suspended";

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (1, 3, 0.5f);
    processor.runBlock (buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f) << "silent while unprepared";

    // No further call from the host is needed: the retry comes through the message loop.
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return processor.isPrepared(); }, 3000));
    // The retry prepares for the offline mode that was set when the first attempt failed, not for
    // the earlier realtime one.
    EXPECT_EQ (processor.getOversamplingManager<float>()->factor, 2);

    buffer.setSample (1, 3, 0.5f);
    processor.runBlock (buffer);
    EXPECT_EQ (buffer.getSample (1, 3), 0.5f);
}

//==============================================================================
namespace
{
// One row of the layout table: a main input and output, the wrapper the processor runs in, and
// whether the product declares that it takes any layout.
struct LayoutCase
{
    const char* name;
    AudioChannelSet input, output;
    juce::AudioProcessor::WrapperType wrapper;
    bool acceptsAny;
    bool expected;
};

void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessorLayoutCheck : public ::testing::TestWithParam<LayoutCase>
{
};
} // namespace

TEST_P (ProcessorLayoutCheck, acceptsWhatTheProductsAnswersAllow)
{
    const auto& c = GetParam();
    TestProcessor processor;
    processor.acceptsAnyLayout = c.acceptsAny;
    // The two maxima differ so that the rows can reach each one separately: five input channels
    // exceed 4, six output channels just fit 6, and seven exceed it.
    processor.maxInputs = 4;
    processor.maxOutputs = 6;
    pretendHost (processor, HostType::Reaper, "", c.wrapper);

    // Built from nothing with one bus on each side, and only put to the check: the processor keeps
    // its own layout.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.input);
    layout.outputBuses.add (c.output);

    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.expected);
}

constexpr auto vst = juce::AudioProcessor::wrapperType_VST;
constexpr auto undefinedWrapper = juce::AudioProcessor::wrapperType_Undefined;
constexpr auto unity = juce::AudioProcessor::wrapperType_Unity;

// Without acceptsAny, mono may widen to stereo but stereo may not shrink to mono, and a disabled
// input is refused. Quad fits the maxima (4 of 4 inputs, 4 of 6 outputs), so its three rows differ
// by wrapper alone: refused in VST, accepted in Unity and with no wrapper. The 5.0 row uses the
// undefined wrapper so that the input maximum, 5 against 4, is what refuses it. With acceptsAny,
// VST takes stereo to 5.1 and the maxima alone decide.
INSTANTIATE_TEST_SUITE_P (
    Layouts, ProcessorLayoutCheck,
    ::testing::Values (
        LayoutCase{"monoToMono", AudioChannelSet::mono(), AudioChannelSet::mono(), vst, false, true},
        LayoutCase{"stereoToStereo", AudioChannelSet::stereo(), AudioChannelSet::stereo(), vst, false, true},
        LayoutCase{"monoToStereo", AudioChannelSet::mono(), AudioChannelSet::stereo(), vst, false, true},
        LayoutCase{"stereoToMono", AudioChannelSet::stereo(), AudioChannelSet::mono(), vst, false, false},
        LayoutCase{"noInput", AudioChannelSet::disabled(), AudioChannelSet::disabled(), vst, false, false},
        LayoutCase{"quadInAPluginWrapper", AudioChannelSet::quadraphonic(), AudioChannelSet::quadraphonic(),
                   vst, false, false},
        LayoutCase{"quadOutsideAPluginWrapper", AudioChannelSet::quadraphonic(),
                   AudioChannelSet::quadraphonic(), undefinedWrapper, false, true},
        LayoutCase{"quadInUnity", AudioChannelSet::quadraphonic(), AudioChannelSet::quadraphonic(), unity,
                   false, true},
        LayoutCase{"beyondTheInputMaximum", AudioChannelSet::create5point0(),
                   AudioChannelSet::create5point0(), undefinedWrapper, false, false},
        LayoutCase{"anyWithinLimits", AudioChannelSet::stereo(), AudioChannelSet::create5point1(), vst, true,
                   true},
        LayoutCase{"anyBeyondTheOutputMaximum", AudioChannelSet::stereo(), AudioChannelSet::create7point0(),
                   vst, true, false}),
    [] (const ::testing::TestParamInfo<LayoutCase>& item) { return std::string (item.param.name); });

//==============================================================================
TEST (ProcessorChannelNames, channelsAreNamedByTypeWithSidechainsMarked)
{
    // The second input bus is the sidechain. Its channels follow the main ones in the same list,
    // so its single channel has index 2.
    TestProcessor processor (BusesProperties()
                                 .withInput ("Input", AudioChannelSet::stereo(), true)
                                 .withInput ("Sidechain", AudioChannelSet::mono(), true)
                                 .withOutput ("Output", AudioChannelSet::createLCR(), true));
    processor.prepareLikeHost (48000.0, 64);

    EXPECT_EQ (processor.getInputChannelNames(), juce::StringArray ("L", "R", "SC:C"));
    EXPECT_EQ (processor.getOutputChannelNames(), juce::StringArray ("L", "R", "C"));

    juce::StringArray inputs, outputs;
    processor.fillChannelNames (inputs, outputs);
    EXPECT_EQ (inputs, processor.getInputChannelNames());

    // The sidechain's count is recorded apart from that of the main input.
    EXPECT_EQ (processor.getLastSecondInputChannelCount(), 1);
    EXPECT_EQ (processor.getInputChannelDisplayName (1, false), "Right");
    EXPECT_EQ (processor.getOutputChannelDisplayName (2, true), "C");
    // There are three outputs, so index 7 has no stored name and falls back to its number counted
    // from one: 7 + 1 = 8.
    EXPECT_EQ (processor.getOutputChannelDisplayName (7, true), "8") << "past the end";
}

TEST (ProcessorChannelNames, sidechainBusChannelsCarryTheirPrefix)
{
    TestProcessor processor (BusesProperties()
                                 .withInput ("Input", AudioChannelSet::mono(), true)
                                 .withInput ("Sidechain", AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", AudioChannelSet::stereo(), true));
    processor.prepareLikeHost (48000.0, 64);

    // A mono bus is named by its channel type, which is the centre, hence "C" and not "M".
    EXPECT_EQ (processor.getInputChannelNames(), juce::StringArray ("C", "SC:L", "SC:R"));
    EXPECT_EQ (processor.getInputChannelDisplayName (1, true), "SC:L");
    // The number in the long form counts across both buses: index 2 is the third input, though it
    // is the second channel of the sidechain.
    EXPECT_EQ (processor.getInputChannelDisplayName (2, false), "Sidechain R (3)");
}

TEST (ChannelNameFormat, shortAndLongForms)
{
    // A stored name and its channel index, with the short and long forms expected for them.
    struct Case
    {
        const char* stored;
        int index;
        const char* shortForm;
        const char* longForm;
    };

    // Known single letters are matched in either case and take a full word without a number, so
    // "r" at index 5 is "Right". An empty name goes by its index: 0 is left, 1 is right, and 2
    // becomes "3" or "Channel 3". Other names keep their text and gain the number from one, as
    // "Ls" at 3 gives "Ls (4)". A leading "SC:" is spelled out in the long form, also when
    // repeated, while a leading "sc:" stays plain text.
    const Case cases[] = {{"L", 0, "L", "Left"},
                          {"r", 5, "R", "Right"},
                          {"M", 0, "M", "Mono"},
                          {"c", 2, "C", "Center"},
                          {"", 0, "L", "Left"},
                          {"", 1, "R", "Right"},
                          {"", 2, "3", "Channel 3"},
                          {"Ls", 3, "Ls", "Ls (4)"},
                          {"SC:L", 2, "SC:L", "Sidechain L (3)"},
                          {"SC:sc:R", 4, "SC:SC:R", "Sidechain Sidechain R (5)"},
                          {"sc:L", 1, "sc:L", "sc:L (2)"}};

    for (const auto& c : cases)
    {
        // The stored name is added to a failure so that the row can be found; it is blank for the
        // rows with an empty name.
        EXPECT_EQ (VantLib::formatChannelName (c.stored, c.index, true), juce::String (c.shortForm))
            << c.stored;
        EXPECT_EQ (VantLib::formatChannelName (c.stored, c.index, false), juce::String (c.longForm))
            << c.stored;
    }
}
