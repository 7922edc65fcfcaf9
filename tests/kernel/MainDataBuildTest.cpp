/*
 * Follows a kernel build from stored parameters and impulse files to a convolution that can play,
 * checking impulse samples, routing, error texts and file reads. Model supplies the steps: write
 * and load an impulse, set the routing, then either build a kernel on the spot or prepare the
 * processor and run audio through it. Loading precedes preparation in most tests, so that the
 * build under test is the one they start themselves. Impulses are mostly zero with a few known
 * peaks, which lets expected samples be worked out by hand. The later tests cover modulation,
 * where the impulse is split into an early and a late part and the routing is doubled.
 */
#include "kernel/ChannelMixLayout.h"
#include "kernel/ConvolutionPluginV2_MainData.h"
#include "kernel/KernelBuild.h"
#include "modulation/RandomModulation.h"

#include "convolution/DirectConvolution.h"
#include "kernel/ConvolutionTestProcessor.h"
#include "support/FileOpenCounter.h"
#include "support/MessageLoop.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using tovi::test::Channels;
using tovi::test::ConvolutionTestProcessor;
using VantLib::CKernel;
using VantLib::ConvolutionRouting;

namespace
{
// At this rate one millisecond is 48 samples, which the delay figures further down rely on.
constexpr double buildSampleRate = 48000.0;
constexpr int blockSize = 512;

/** Channel 0: 1.0 at sample 100 and 0.5 at 200; channel 1: 0.25 at 150. */
float twoChannelImpulse (int channel, int i)
{
    if (channel == 0)
        return i == 100 ? 1.0f : (i == 200 ? 0.5f : 0.0f);

    return i == 150 ? 0.25f : 0.0f;
}

/** A model in a processor that is not prepared yet, with helpers to load impulses, build
    kernels and run audio. */
struct Model
{
    // The sample function receives channel and sample index. The check inside is an EXPECT because
    // a fatal gtest assertion cannot be used in a function that returns a value.
    juce::File writeImpulse (const juce::String& name, int numChannels, int numSamples, double rate,
                             const std::function<float (int, int)>& sample = twoChannelImpulse)
    {
        const auto file = processor.userFile (name);
        EXPECT_TRUE (tovi::test::writeFloatWave (file, numChannels, numSamples, rate, sample));
        return file;
    }

    void load (const juce::File& file)
    {
        mainData.loadImpulseFiles ({file.getFullPathName()});

        // The load's change messages arrive while the processor is not prepared: no kernel.
        EXPECT_TRUE (tovi::test::drainPendingMessages());
    }

    // Stores the routing in the parameters, where the next kernel build finds it. A kernel that
    // already exists is not touched.
    void setRouting (const ConvolutionRouting& routing)
    {
        mainData.getParameters().setInterconnectionLayout (VantLib::writeChannelMixLayout (routing));
    }

    /** A kernel for the present state, built here and now. */
    std::unique_ptr<CKernel> buildNow (const std::function<void (CKernel::SetUp&)>& change = {})
    {
        // The caller owns the requested kernel. Its set-up is copied, altered if asked, and put
        // back before the build starts, so the build sees the altered rate, channel counts or
        // display flag.
        std::unique_ptr<CKernel> kernel (mainData.kernelNeeded());
        auto setUp = kernel->getSetUp();

        if (change)
            change (setUp);

        kernel->setUp (setUp);
        // The build has ended when this returns, so callers can inspect the kernel at once without
        // waiting for a thread.
        kernel->startThreadInit (0, 0);
        return kernel;
    }

    /** Runs the model over the input in blocks, as the processor's per-block hook does. */
    Channels runWet (const Channels& input)
    {
        // The length comes from the first channel, and two channels are read below, so the input
        // needs two channels of equal length.
        const int length = (int) input.front().size();
        Channels output (2, std::vector<float> ((size_t) length));
        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);

        for (int start = 0; start < length; start += blockSize)
        {
            // The last block may be shorter: 1000 samples run as 512 and then 488.
            const int n = std::min (blockSize, length - start);
            in.setSize (2, n, false, false, true);
            out.setSize (2, n, false, false, true);

            for (int c = 0; c < 2; ++c)
            {
                in.copyFrom (c, 0, input[(size_t) c].data() + start, n);
                // Output starts as 0.5 rather than zero, so a model that leaves a block untouched
                // cannot pass for a silent one.
                juce::FloatVectorOperations::fill (out.getWritePointer (c), 0.5f, n);
            }

            processor.processWet (out, in);

            for (int c = 0; c < 2; ++c)
                std::copy (out.getReadPointer (c), out.getReadPointer (c) + n,
                           output[(size_t) c].data() + start);
        }

        return output;
    }

    // Gives 0 for empty input. A NaN does not raise the peak, since the comparison with it is
    // false, so tests that care about finite output check that separately.
    static float peakOf (const Channels& channels)
    {
        float peak = 0.0f;

        for (const auto& channel : channels)
            for (auto x : channel)
                peak = std::max (peak, std::abs (x));

        return peak;
    }

    ConvolutionTestProcessor processor;
    // Refers into the processor above, so it has to stay declared after it.
    VantLib::ConvolutionPluginV2_MainData& mainData = processor.mainData;
};

// gtest creates a new fixture object for each test, so parameters, loaded impulses and error text
// start afresh.
class MainDataBuild : public ::testing::Test, protected Model
{
};
} // namespace

TEST_F (MainDataBuild, rightAfterConstructionTheModelHoldsItsDefaults)
{
    using Kind = VantLib::ConvolutionParameters::EnvelopeKind;
    const auto& parameters = mainData.getParameters();

    for (auto kind : {Kind::volume, Kind::lowPass, Kind::highPass, Kind::stereoWidth, Kind::pan,
                      Kind::earlyReflectionsGain})
    {
        const auto stored = parameters.getChildTree (VantLib::ConvolutionParameters::getEnvelopeKey (kind));
        ASSERT_TRUE (stored.isValid());
        EXPECT_EQ ((int) stored["IdCount"], 2);
    }

    // The fallbacks passed here differ from the expected values, so a missing property fails
    // instead of passing by chance.
    auto& thumbnail = mainData.getThumbnailSettings();
    EXPECT_DOUBLE_EQ (thumbnail.getDoubleProperty ("LogResolution", 0.0), 120.0);
    EXPECT_EQ (thumbnail.getInt ("ShowSingleChannel", -1), 0);
    EXPECT_TRUE (thumbnail.getBoolProperty ("Logarithmic", false));

    const auto peaks = mainData.getAnalysis().getPeakList();
    ASSERT_NE (peaks, nullptr);
    EXPECT_TRUE (peaks->empty());
    EXPECT_TRUE (mainData.getLastError().isEmpty());
    // The model counts as valid before anything was built, although there is no current kernel
    // yet. It takes a failed build to turn this off.
    EXPECT_TRUE (mainData.isKernelValid());
    EXPECT_FALSE (mainData.wasImpulseTruncated());
    EXPECT_EQ (mainData.getArrangement().getNumChannels(), 0);
    EXPECT_EQ (mainData.getTransitionProcessor().getCurrentKernel(), nullptr);
}

TEST_F (MainDataBuild, aUnitImpulseInGivesTheImpulseFileOut)
{
    load (writeImpulse ("Hall.wav", 2, 300, buildSampleRate));
    // 3000 is the layout code that a two-channel file leaves in the parameters; the routing then
    // pairs input, impulse channel and output 0, and likewise 1.
    ASSERT_EQ (mainData.getParameters().getChannelLayoutCode(), 3000);

    processor.prepareLikeHost (buildSampleRate, blockSize);
    ASSERT_TRUE (mainData.getLastError().isEmpty()) << mainData.getLastError();

    Channels x (2, std::vector<float> (1024));
    x[0][0] = 1.0f;
    // The second channel's unit impulse comes 7 samples late, so its file peak at 150 appears at
    // 157. Swapped or mixed channels would show up at other positions.
    x[1][7] = 1.0f;
    const auto y = runWet (x);

    Channels h (2, std::vector<float> (300));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 300; ++i)
            h[(size_t) c][(size_t) i] = twoChannelImpulse (c, i);

    // The reference convolves channel 0 with impulse channel 0 and channel 1 with 1, with no
    // crossfeed and no extra delay.
    const auto error = tovi::test::measureAgainstDirect (y, x, h, {{0, 0, 0}, {1, 1, 1}},
                                                         tovi::test::samplePositions (1024, 1024, 0, 1));
    EXPECT_LT (error.maxError, 1e-6);
    EXPECT_FLOAT_EQ (y[0][100], 1.0f);
    EXPECT_FLOAT_EQ (y[0][200], 0.5f);
    EXPECT_FLOAT_EQ (y[1][157], 0.25f);
    EXPECT_TRUE (mainData.isKernelValid());
}

TEST_F (MainDataBuild, aPitchChangeReadsTheFileAgainAtHalfTheRateButADampingChangeDoesNot)
{
    const auto file = writeImpulse ("Hall.wav", 2, 300, buildSampleRate);
    load (file);
    // Watching starts after the load, so opens made by loading do not count. Taking the count also
    // resets it, which lets each step below be judged alone.
    tovi::test::FileOpenCounter opens (file);
    ASSERT_TRUE (opens.isWatching());

    processor.prepareLikeHost (buildSampleRate, blockSize);
    EXPECT_GT (opens.takeCount(), 0);

    // Damping is applied to samples that were already read, so the new kernel needs no file
    // access.
    mainData.getParameters().setDouble ("DampingLow", -6.0);
    const auto dampingKernel = buildNow();
    EXPECT_TRUE (dampingKernel->isValid());
    EXPECT_EQ (opens.takeCount(), 0);

    mainData.getParameters().setDouble ("Pitch", 12.0);
    const auto pitchedKernel = buildNow();
    ASSERT_TRUE (pitchedKernel->isValid());
    EXPECT_GT (opens.takeCount(), 0);

    // An octave up: the impulse is loaded at 24 kHz and played at 48 kHz, half as long.
    const auto* impulse = pitchedKernel->getConvolution().getImpulse();
    ASSERT_NE (impulse, nullptr);
    // Twelve semitones double the speed: 300 samples at 48 kHz become 150 at 24 kHz, and the peak
    // at 100 moves to about 50. Resampling may shift it slightly, hence the tolerance of one
    // sample.
    EXPECT_EQ (impulse->getNumSamples(), 150);
    const auto* first = impulse->getReadPointer (0);
    const auto peakAt =
        std::max_element (first, first + 150, [] (float a, float b) { return std::abs (a) < std::abs (b); }) -
        first;
    EXPECT_NEAR ((double) peakAt, 50.0, 1.0);

    // Beyond an octave the pitch stays at an octave.
    mainData.getParameters().setDouble ("Pitch", 30.0);
    // 30 semitones are held at 12, which asks for the same load rate as before, so the samples
    // already read are used again.
    EXPECT_EQ (buildNow()->getConvolution().getImpulse()->getNumSamples(), 150);
    EXPECT_EQ (opens.takeCount(), 0);

    // An octave down: loaded at 96 kHz, twice as long.
    mainData.getParameters().setDouble ("Pitch", -12.0);
    const auto lowered = buildNow();
    ASSERT_TRUE (lowered->isValid());
    EXPECT_GT (opens.takeCount(), 0);
    // Half speed needs twice the samples: 300 become 600.
    EXPECT_EQ (lowered->getConvolution().getImpulse()->getNumSamples(), 600);
}

// Uses plain TEST with a Model of its own for each case, since a fixture would share one model
// among all the cases.
TEST (MainDataBuildFailure, leavesItsTextAndASilentInvalidKernel)
{
    struct FailureCase
    {
        const char* expectedText;
        std::function<void (Model&)> setUp;
    };

    // Loads first and sets the routing afterwards, so that the case's routing is the one in force
    // when the processor is prepared.
    const auto withImpulse = [] (Model& t, const ConvolutionRouting& routing)
    {
        t.load (t.writeImpulse ("Hall.wav", 2, 300, buildSampleRate));
        t.setRouting (routing);
    };

    const std::vector<FailureCase> cases{
        {"numIRs <=0", [] (Model&) {}},
        {"numSamples <=0", [] (Model& t) { t.mainData.getParameters().setChannelLayout (3000); }},
        {"!firBuffer",
         [] (Model& t)
         {
             // The arrangement names an in-memory impulse that does not exist. There is something
             // to load but no samples come of it, which gives a different text from an empty
             // arrangement.
             t.mainData.getArrangement().restore ("NoSuchImpulseInMemory", {});
             t.mainData.getParameters().setChannelLayout (3000);
         }},
        {"numIRs <=0",
         [&] (Model& t) {
             // Impulse channel 10000 is beyond what a routing may name, so the entry is dropped
             // and no impulse channel remains. Channel 9999 in a later case is kept and reaches
             // the engine's own limit instead.
             withImpulse (t, {{0, 10000, 0}});
         }},
        {"numIRs <=0",
         [&] (Model& t) {
             // Output 2 and input 2 do not exist in a stereo kernel, so both entries go and
             // nothing is left to count.
             withImpulse (t, {{0, 0, 2}, {2, 1, 0}});
         }},
        {"numChannels.numOutputs <=0",
         [&] (Model& t) {
             // A negative field is kept but not counted: impulse channel 0 gives one channel,
             // while output -1 leaves the number of outputs at zero.
             withImpulse (t, {{0, 0, -1}});
         }},
        {"numChannels.numInputs <=0",
         [&] (Model& t) {
             withImpulse (t, {{-1, 0, 0}});
         }},
        {"Engine Error -1002",
         [&] (Model& t) {
             // Impulse channel 64 means 65 channels, and the engine refuses that count.
             withImpulse (t, {{0, 0, 0}, {1, 64, 1}});
         }},
        {"Engine Error -1002",
         [&] (Model& t) {
             withImpulse (t, {{0, 9999, 0}});
         }},
        // The convolution itself refuses one input and impulse channel feeding two outputs.
        {"Engine Error -20",
         [&] (Model& t) {
             withImpulse (t, {{0, 0, 0}, {0, 0, 1}});
         }},
        {"convPluginData == nullptr || sampleRate < 1. || pitch < 0.1 || pitch > 5",
         [&] (Model& t)
         {
             withImpulse (t, {{0, 0, 0}});
             // A pitch that is not a number ends with the same text as a missing sample rate.
             t.mainData.getParameters().setDouble ("Pitch", std::numeric_limits<double>::quiet_NaN());
         }},
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (std::to_string (i) + ": " + cases[i].expectedText);

        {
            Model t;
            cases[i].setUp (t);
            // Preparing starts the build that is meant to fail; its text is read before audio
            // runs.
            t.processor.prepareLikeHost (buildSampleRate, blockSize);

            EXPECT_EQ (t.mainData.getLastError(), cases[i].expectedText);
            const auto y = t.runWet (tovi::test::whiteNoise (2, 1000, 5));
            // Exact zero is expected: the failed kernel must clear the output, which held 0.5, and
            // must not let the noise through.
            EXPECT_EQ (Model::peakOf (y), 0.0f);
            EXPECT_FALSE (t.mainData.isKernelValid());
        }
    }
}

TEST_F (MainDataBuild, theNextGoodBuildMakesTheKernelValidAgain)
{
    // No impulse is loaded yet, so this build fails and sets up the invalid state that the test
    // has to leave again.
    processor.prepareLikeHost (buildSampleRate, blockSize);
    runWet (Channels (2, std::vector<float> (blockSize)));
    ASSERT_FALSE (mainData.isKernelValid());

    load (writeImpulse ("Hall.wav", 2, 300, buildSampleRate));
    mainData.prepareToPlay();
    // A block is run before validity is asked for, both here and after the failed build above.
    runWet (Channels (2, std::vector<float> (blockSize)));
    EXPECT_TRUE (mainData.isKernelValid());
}

TEST_F (MainDataBuild, aKernelWithoutARateFailsWithoutReadingTheImpulse)
{
    const auto file = writeImpulse ("Hall.wav", 2, 300, buildSampleRate);
    load (file);
    tovi::test::FileOpenCounter opens (file);

    const auto kernel = buildNow ([] (CKernel::SetUp& s) { s.sampleRate = 0.0; });

    EXPECT_FALSE (kernel->isValid());
    EXPECT_EQ (mainData.getLastError(),
               "convPluginData == nullptr || sampleRate < 1. || pitch < 0.1 || pitch > 5");
    // The rate is checked before the impulse is fetched, so a kernel that cannot be built costs no
    // file access.
    EXPECT_EQ (opens.takeCount(), 0);
}

TEST_F (MainDataBuild, aSeventySecondImpulseIsCutToSixtySeconds)
{
    // A low rate keeps the file small; the cut is in seconds.
    constexpr double rate = 1000.0;
    // 70000 samples at 1000 Hz last 70 seconds; the cut at 60 seconds leaves 60000.
    load (writeImpulse ("Long.wav", 1, 70000, rate, [] (int, int i) { return i % 1000 == 0 ? 0.5f : 0.0f; }));
    // Sets the processor's rate and block size without preparing it, so the kernel built next is
    // the one this test asked for.
    processor.setRateAndBufferSizeDetails (rate, 64);

    const auto kernel = buildNow();

    ASSERT_TRUE (kernel->isValid()) << mainData.getLastError();
    EXPECT_TRUE (mainData.wasImpulseTruncated());
    EXPECT_EQ (kernel->getConvolution().getImpulse()->getNumSamples(), 60000);
}

TEST_F (MainDataBuild, anUnreadableItemLeavesItsChannelSilent)
{
    const auto a = writeImpulse ("A.wav", 1, 300, buildSampleRate);
    const auto b =
        writeImpulse ("B.wav", 1, 300, buildSampleRate, [] (int, int i) { return i == 10 ? 1.0f : 0.0f; });
    mainData.loadImpulseFiles ({a.getFullPathName(), b.getFullPathName()});
    // Two mono files are arranged as one two-channel impulse, with the same layout code as a
    // stereo file.
    ASSERT_EQ (mainData.getParameters().getChannelLayoutCode(), 3000);
    // The file goes after loading and before the build, so the arrangement still lists it when the
    // samples are wanted.
    ASSERT_TRUE (b.deleteFile());
    processor.setRateAndBufferSizeDetails (buildSampleRate, blockSize);

    const auto kernel = buildNow();

    ASSERT_TRUE (kernel->isValid()) << mainData.getLastError();
    const auto* impulse = kernel->getConvolution().getImpulse();
    ASSERT_EQ (impulse->getNumChannels(), 2);
    EXPECT_FLOAT_EQ (impulse->getSample (0, 100), 1.0f);
    // The channel stays in the impulse as zeros. Dropping it would change the channel count and no
    // longer match the routing.
    EXPECT_EQ (impulse->getMagnitude (1, 0, impulse->getNumSamples()), 0.0f);
}

TEST_F (MainDataBuild, aFileThatWouldTakeFarMoreMemoryThanItsSizeIsRefusedAndTheImpulseStays)
{
    const auto hall = writeImpulse ("Hall.wav", 2, 300, buildSampleRate);
    load (hall);
    ASSERT_EQ (mainData.getParameters().getChannelLayoutCode(), 3000);

    // ".tovi": 4 MiB of samples for channel 0, one word for channel 255; as an impulse 1 GiB.
    const auto amplifying = processor.userFile ("Amplifying.tovi");
    {
        juce::MemoryOutputStream bytes;
        bytes.writeString ("<ToviImpulseFile version=\"2.0\" samplerate=\"48000\">"
                           "<IRSamplePool number=\"256\"/></ToviImpulseFile>");
        // A block of samples is its tag, the channel and the sample count, each written as a
        // string, followed by the raw floats. 1048576 floats of 4 bytes make the 4 MiB written
        // below.
        for (const auto* text : {"AUDIODATA", "0", "1048576"})
            bytes.writeString (text);
        bytes.writeRepeatedByte (0, (size_t) 4 << 20);
        // A single sample for channel 255 is enough to make the impulse span 256 channels, each as
        // long as the longest: 256 times 4 MiB is 1 GiB.
        for (const auto* text : {"AUDIODATA", "255", "1"})
            bytes.writeString (text);
        bytes.writeFloat (0.5f);
        ASSERT_TRUE (amplifying.replaceWithData (bytes.getData(), bytes.getDataSize()));
    }

    load (amplifying);

    const auto path = amplifying.getFullPathName();
    const auto errors = processor.getErrors().getLines();
    ASSERT_EQ (errors.size(), 1);
    // Both messages arrive as one entry: first the reason, then the file that could not be opened.
    EXPECT_EQ (errors[0], "Not enough memory to read file:" + path + "\nCould not open file:" + path + "\n");
    ASSERT_EQ (mainData.getArrangement().getNumChannels(), 2);
    EXPECT_EQ (mainData.getArrangement().getItem (0)->location.getFields().absolutePath,
               hall.getFullPathName());
    EXPECT_EQ (mainData.getParameters().getChannelLayoutCode(), 3000);

    // Builds once more to show that the earlier impulse is still usable, not merely still listed.
    processor.setRateAndBufferSizeDetails (buildSampleRate, blockSize);
    const auto kernel = buildNow();
    ASSERT_TRUE (kernel->isValid()) << mainData.getLastError();
    const auto* impulse = kernel->getConvolution().getImpulse();
    ASSERT_EQ (impulse->getNumChannels(), 2);
    EXPECT_FLOAT_EQ (impulse->getSample (0, 100), 1.0f);
    EXPECT_FLOAT_EQ (impulse->getSample (1, 150), 0.25f);
}

TEST_F (MainDataBuild, theRoutingKeepsOnlyWhatTheKernelsChannelsServe)
{
    struct RoutingCase
    {
        const char* name;
        ConvolutionRouting stored;
        int numInputs;
        ConvolutionRouting kept;
        // The counts are one past the highest index in use. Entries {0, 0, 0} and {0, 3, 1} give 4
        // impulse channels, 1 input and 2 outputs.
        int impulseChannels, convolutionInputs, convolutionOutputs;
    };

    // Entries outside the kernel's channels are removed, while entries with a negative field
    // remain. In the last case input -1 adds no input, yet its impulse channel 1 and output 1
    // still raise those counts to 2.
    const std::vector<RoutingCase> cases{
        {"a mono kernel drops the second input", {{0, 0, 0}, {1, 1, 1}}, 1, {{0, 0, 0}}, 1, 1, 1},
        {"impulse channels the file lacks are silent",
         {{0, 0, 0}, {0, 3, 1}},
         2,
         {{0, 0, 0}, {0, 3, 1}},
         4,
         1,
         2},
        {"an impossible impulse channel is dropped", {{0, 0, 0}, {0, 10000, 1}}, 2, {{0, 0, 0}}, 1, 1, 1},
        {"a negative field stays and counts for nothing",
         {{-1, 1, 1}, {0, 0, 0}},
         2,
         {{-1, 1, 1}, {0, 0, 0}},
         2,
         1,
         2},
    };

    load (writeImpulse ("Hall.wav", 2, 300, buildSampleRate));
    processor.setRateAndBufferSizeDetails (buildSampleRate, blockSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setRouting (c.stored);
        const auto kernel = buildNow ([&] (CKernel::SetUp& s) { s.numInputs = c.numInputs; });

        ASSERT_TRUE (kernel->isValid()) << mainData.getLastError();
        EXPECT_EQ (kernel->getRouting(), c.kept);
        const auto* impulse = kernel->getConvolution().getImpulse();
        ASSERT_EQ (impulse->getNumChannels(), c.impulseChannels);
        EXPECT_EQ (kernel->getConvolution().getNumInputs(), c.convolutionInputs);
        EXPECT_EQ (kernel->getConvolution().getNumOutputs(), c.convolutionOutputs);
        EXPECT_FLOAT_EQ (impulse->getSample (0, 100), 1.0f);

        // The file has two channels, so from channel 2 on there is nothing to read and the samples
        // must be zero.
        for (int channel = 2; channel < c.impulseChannels; ++channel)
            EXPECT_EQ (impulse->getMagnitude (channel, 0, impulse->getNumSamples()), 0.0f);
    }
}

TEST_F (MainDataBuild, aRenderOnlyKernelKeepsTheWholeImpulseForDisplay)
{
    load (writeImpulse ("Hall.wav", 2, 300, buildSampleRate));
    processor.setRateAndBufferSizeDetails (buildSampleRate, blockSize);
    // A start position of 0.5 would matter if it were applied: the display impulse must still have
    // all 300 samples, with its peaks in their original places.
    mainData.getParameters().setDouble ("BeginPosition", 0.5);

    const auto kernel = buildNow ([] (CKernel::SetUp& s) { s.renderOnly = true; });

    ASSERT_TRUE (kernel->isValid());
    // A kernel for display gets no convolution engine; its samples are handed over through
    // takeDisplayImpulse instead.
    EXPECT_EQ (kernel->getConvolution().getEngine(), nullptr);
    const auto impulse = kernel->takeDisplayImpulse();
    ASSERT_NE (impulse, nullptr);
    EXPECT_EQ (impulse->getNumSamples(), 300);
    EXPECT_FLOAT_EQ (impulse->getSample (0, 100), 1.0f);
    EXPECT_FLOAT_EQ (impulse->getSample (1, 150), 0.25f);
}

TEST_F (MainDataBuild, channelCountsBeyondTheEngineStopTheBuildWithTheEnginesText)
{
    struct CountCase
    {
        const char* expectedText;
        ConvolutionRouting routing;
        int kernelInputs, kernelOutputs;
    };

    // Index 69 stands for 70 channels and index 64 for 65. The kernel's own inputs or outputs are
    // raised to 70 where needed, because the routing would otherwise lose the entry before the
    // engine saw the count.
    const std::vector<CountCase> cases{
        {"Engine Error -1001", {{69, 0, 0}}, 70, 2},
        {"Engine Error -1002", {{0, 64, 0}}, 2, 2},
        {"Engine Error -1003", {{0, 0, 69}}, 2, 70},
    };

    load (writeImpulse ("Hall.wav", 2, 300, buildSampleRate));
    processor.setRateAndBufferSizeDetails (buildSampleRate, blockSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedText);
        setRouting (c.routing);
        const auto kernel = buildNow (
            [&] (CKernel::SetUp& s)
            {
                s.numInputs = c.kernelInputs;
                s.numOutputs = c.kernelOutputs;
            });

        EXPECT_FALSE (kernel->isValid());
        EXPECT_EQ (mainData.getLastError(), c.expectedText);
        EXPECT_EQ (kernel->getConvolution().getEngine(), nullptr);
    }
}

TEST_F (MainDataBuild, theAutoGainScalesOnlyAPlayingKernelAndOnlyWhenSwitchedOn)
{
    struct GainCase
    {
        const char* name;
        bool autoGain, renderOnly;
        float expectedPeak;
    };

    const std::vector<GainCase> cases{
        {"auto gain on", true, false, 0.5f},
        {"auto gain off", false, false, 1.0f},
        {"a kernel for the display", true, true, 1.0f},
    };

    load (writeImpulse ("Hall.wav", 2, 300, buildSampleRate));
    processor.setRateAndBufferSizeDetails (buildSampleRate, blockSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mainData.getParameters().setBoolProperty ("AutoGain", c.autoGain);

        // Spelled out instead of using buildNow, because the gain factor has to be set between the
        // set-up and the build.
        std::unique_ptr<CKernel> kernel (mainData.kernelNeeded());
        auto setUp = kernel->getSetUp();
        setUp.renderOnly = c.renderOnly;
        kernel->setUp (setUp);
        kernel->setAutoGainFactor (0.5f);
        kernel->startThreadInit (0, 0);

        ASSERT_TRUE (kernel->isValid()) << mainData.getLastError();
        const auto displayed = kernel->takeDisplayImpulse();
        // The samples of a display kernel are in the impulse it handed over; those of a playing
        // kernel are in its convolution.
        const auto* impulse = c.renderOnly ? displayed.get() : kernel->getConvolution().getImpulse();
        ASSERT_NE (impulse, nullptr);
        EXPECT_FLOAT_EQ (impulse->getSample (0, 100), c.expectedPeak);
        // The peak at 200 is half the one at 100, so with gain 0.5 the two read 0.5 and 0.25.
        // Checking both shows that the whole impulse is scaled alike.
        EXPECT_FLOAT_EQ (impulse->getSample (0, 200), 0.5f * c.expectedPeak);
    }
}

TEST_F (MainDataBuild, aBuildAskedToStopPreparesNothingAndReportsNoError)
{
    load (writeImpulse ("Hall.wav", 2, 300, buildSampleRate));
    processor.setRateAndBufferSizeDetails (buildSampleRate, blockSize);

    std::unique_ptr<CKernel> kernel (mainData.kernelNeeded());
    // The stop request comes before the build starts, so the build finds it already set.
    kernel->signalThreadShouldExit();
    kernel->startThreadInit (0, 0);

    EXPECT_FALSE (kernel->isValid());
    EXPECT_EQ (kernel->getConvolution().getEngine(), nullptr);
    // Being stopped is not a failure: the kernel is not valid, but no text is left for the user.
    EXPECT_TRUE (mainData.getLastError().isEmpty()) << mainData.getLastError();
}

TEST_F (MainDataBuild, kernelsAreEquivalentUntilAParameterOrTheImpulseReallyChanges)
{
    const auto file = writeImpulse ("Hall.wav", 2, 300, buildSampleRate);
    load (file);

    // Kept as the reference, as it carries the state from before the changes below. Kernels are
    // compared here without being built.
    std::unique_ptr<CKernel> before (mainData.kernelNeeded());
    const auto next = [this] { return std::unique_ptr<CKernel> (mainData.kernelNeeded()); };

    // A change message that carries no new value, as a listener may send.
    mainData.getParameters().sendSynchronousChangeMessage();
    auto unchanged = next();
    EXPECT_TRUE (unchanged->isEquivalentTo (before.get()));

    mainData.getParameters().setDouble ("DampingLow", -3.0);
    auto newValue = next();
    EXPECT_FALSE (newValue->isEquivalentTo (before.get()));

    mainData.loadImpulseFiles ({writeImpulse ("Room.wav", 2, 200, buildSampleRate).getFullPathName()});
    // Compared with the kernel made after the damping change, so the new impulse is the one thing
    // that differs.
    EXPECT_FALSE (next()->isEquivalentTo (newValue.get()));
}

//==============================================================================
namespace
{
enum class StrategyKind
{
    off,
    amplitude,
    random
};

// Tells the strategy from which modulation object the kernel holds; a kernel with neither counts
// as off.
StrategyKind kindOf (const CKernel& kernel)
{
    if (kernel.getRandomModulation() != nullptr)
        return StrategyKind::random;

    return kernel.getAmplitudeModulation() != nullptr ? StrategyKind::amplitude : StrategyKind::off;
}

/** The original impulse at sample k, and its early part: whole up to the delay, then falling by
    the given factor per sample. */
double earlyPartOf (int channel, int k, int delay, double fallPerSample)
{
    // At the delay itself the exponent is 0, so the fall begins one sample later and the curve has
    // no step.
    return (double) twoChannelImpulse (channel, k) * (k < delay ? 1.0 : std::pow (fallPerSample, k - delay));
}
} // namespace

TEST_F (MainDataBuild, theModulationParametersChooseTheStrategyAndHowTheImpulseIsSplit)
{
    struct ModulationCase
    {
        const char* name;
        int effect, target, insertPosition;
        bool splitSwitch;
        ConvolutionRouting routing;
        StrategyKind kind;
        bool split;
        // The entries that the split appends to the stored routing, in the same order as the
        // originals.
        ConvolutionRouting added;
        int convolutionInputs, convolutionOutputs;
    };

    const ConvolutionRouting stereo{{0, 0, 0}, {1, 1, 1}};

    // A split gives each entry a twin that reads the late part, two impulse channels higher.
    // Inserted after, the twin keeps its input and gets an output of its own: {1, 1, 1} adds {1,
    // 3, 3}, making 2 inputs and 4 outputs. Inserted before, it keeps its output and gets a new
    // input: {1, 1, 1} adds {3, 3, 1}, making 4 inputs and 2 outputs.
    const std::vector<ModulationCase> cases{
        {"random on the late part after",
         3,
         3,
         1,
         true,
         stereo,
         StrategyKind::random,
         true,
         {{0, 2, 2}, {1, 3, 3}},
         2,
         4},
        {"tremolo on the early part before",
         2,
         2,
         0,
         true,
         stereo,
         StrategyKind::amplitude,
         true,
         {{2, 2, 0}, {3, 3, 1}},
         4,
         2},
        {"two inputs into one output before",
         3,
         3,
         0,
         true,
         {{0, 0, 0}, {1, 1, 0}},
         StrategyKind::random,
         true,
         {{2, 2, 0}, {3, 3, 0}},
         4,
         1},
        {"effect 0 is off but the target still splits",
         0,
         2,
         1,
         true,
         stereo,
         StrategyKind::off,
         true,
         {{0, 2, 2}, {1, 3, 3}},
         2,
         4},
        {"the whole reverb is not split", 7, 4, 1, true, stereo, StrategyKind::random, false, {}, 2, 2},
        {"target 1 is not split", 2, 1, 0, true, stereo, StrategyKind::amplitude, false, {}, 2, 2},
        {"target 9 acts as the whole reverb", 3, 9, 1, true, stereo, StrategyKind::random, false, {}, 2, 2},
        {"without the split switch nothing is split",
         3,
         3,
         1,
         false,
         stereo,
         StrategyKind::random,
         false,
         {},
         2,
         2},
    };

    load (writeImpulse ("Hall.wav", 2, 300, buildSampleRate));
    processor.setRateAndBufferSizeDetails (buildSampleRate, blockSize);
    auto& parameters = mainData.getParameters();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setRouting (c.routing);
        parameters.setIntProperty ("ModulationEffect", c.effect);
        parameters.setIntProperty ("ModulationTarget", c.target);
        parameters.setIntProperty ("ModulationInsertPosition", c.insertPosition);
        // The split switch belongs to the model, not to the parameters. Routing, effect, target,
        // position and switch are all set anew for each case, so nothing carries over.
        mainData.switches.split = c.splitSwitch;

        const auto kernel = buildNow();
        ASSERT_TRUE (kernel->isValid()) << mainData.getLastError();

        EXPECT_EQ (kindOf (*kernel), c.kind);
        // The kernel holds the limited target, so 9 arrives as 4 and acts as the whole reverb.
        EXPECT_EQ (kernel->getModulationTarget(), juce::jlimit (1, 4, c.target));
        EXPECT_EQ (kernel->isModulationInsertedBefore(), c.insertPosition < 1);
        EXPECT_EQ (kernel->isImpulseSplit(), c.split);

        auto expectedRouting = c.routing;
        // The original entries keep their places at the front and the twins follow.
        expectedRouting.insert (expectedRouting.end(), c.added.begin(), c.added.end());
        EXPECT_EQ (kernel->getRouting(), expectedRouting);
        EXPECT_EQ (kernel->getConvolution().getNumInputs(), c.convolutionInputs);
        EXPECT_EQ (kernel->getConvolution().getNumOutputs(), c.convolutionOutputs);
        EXPECT_EQ (kernel->getConvolution().getImpulse()->getNumChannels(), c.split ? 4 : 2);

        // The strategy runs on the inputs (before) or the outputs (after): it serves both counts.
        if (c.kind == StrategyKind::random)
        {
            // Two even where two inputs lead into one output: the larger of the two counts
            // decides.
            EXPECT_EQ (kernel->getRandomModulation()->getPreparedChannels(), 2);
        }
    }
}

TEST_F (MainDataBuild, theSplitTakesItsDelayRiseAndCompensationFromTheParameters)
{
    // A delay of 120 samples and a fall of 6000 dB per second (0.125 dB per sample).
    constexpr int delay = 120;
    // 6000 dB per second over 48000 samples is 0.125 dB a sample, a factor of about 0.9857. The
    // 2.5 ms set below are the 120 samples of delay.
    const double fall = std::pow (10.0, -0.125 / 20.0);

    load (writeImpulse ("Hall.wav", 2, 300, buildSampleRate));
    processor.setRateAndBufferSizeDetails (buildSampleRate, blockSize);
    auto& parameters = mainData.getParameters();
    parameters.setIntProperty ("ModulationTarget", 3);
    parameters.setDouble ("ModulationDelayMs", 2.5);
    parameters.setDouble ("ModulationRise", 6000.0);
    parameters.setDouble ("PhaseCancellationCompensationDelayMs", 1.0);
    mainData.switches.split = true;

    // The tremolo needs no compensation: early and late part add up to the impulse.
    parameters.setIntProperty ("ModulationEffect", 2);
    auto kernel = buildNow();
    ASSERT_TRUE (kernel->isValid()) << mainData.getLastError();
    const auto* impulse = kernel->getConvolution().getImpulse();
    ASSERT_EQ (impulse->getNumChannels(), 4);

    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 300; ++k)
        {
            // For channel 0 at sample 200 the fall has run for 80 samples, which is 10 dB: the
            // early part keeps about 0.158 of the 0.5 and the late part gets the other 0.342. The
            // peak at 100 lies before the delay and stays whole in the early part.
            const double early = earlyPartOf (c, k, delay, fall);
            ASSERT_NEAR (impulse->getSample (c, k), early, 1e-6) << c << " at " << k;
            ASSERT_NEAR (impulse->getSample (c + 2, k), (double) twoChannelImpulse (c, k) - early, 1e-6)
                << c << " at " << k;
        }

    // The random modulation's late part is taken 1 ms (48 samples) early and rises with the
    // square root of what the early part lost.
    parameters.setIntProperty ("ModulationEffect", 3);
    kernel = buildNow();
    ASSERT_TRUE (kernel->isValid()) << mainData.getLastError();
    // The assignment above destroyed the previous kernel along with its impulse, so the pointer
    // has to be fetched again.
    impulse = kernel->getConvolution().getImpulse();

    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 300; ++k)
        {
            const double early = earlyPartOf (c, k, delay, fall);
            const double lost = k < delay ? 0.0 : 1.0 - std::pow (fall, k - delay);
            // The peak at 200 lands at 152 in the late part. By then the early part has fallen 4
            // dB and lost about 0.369, so the sample is 0.5 times the root of that, about 0.304.
            // The peaks at 100 and 150 would land before the delay, where the factor is zero, and
            // the last 48 samples have nothing left to read.
            const double late =
                k + 48 < 300 ? (double) twoChannelImpulse (c, k + 48) * std::sqrt (lost) : 0.0;
            ASSERT_NEAR (impulse->getSample (c, k), early, 1e-6) << c << " at " << k;
            ASSERT_NEAR (impulse->getSample (c + 2, k), late, 1e-6) << c << " at " << k;
        }
}

TEST_F (MainDataBuild, aRandomModulationBeforeTwoInputsIntoOneOutputRunsCleanThroughTheModel)
{
    load (writeImpulse ("Hall.wav", 2, 300, buildSampleRate));
    setRouting ({{0, 0, 0}, {1, 1, 0}});
    auto& parameters = mainData.getParameters();
    parameters.setIntProperty ("ModulationEffect", 3);
    parameters.setIntProperty ("ModulationTarget", 3);
    parameters.setIntProperty ("ModulationInsertPosition", 0);
    parameters.setDouble ("ModulationDelayMs", 1.0);
    mainData.switches.split = true;
    // Prepared after the modulation settings, so that the first kernel already has the random
    // modulation and the split impulse.
    processor.prepareLikeHost (buildSampleRate, blockSize);
    ASSERT_TRUE (mainData.getLastError().isEmpty()) << mainData.getLastError();

    // What the processor's kernel sync would set: full depths and feedback, eight stages.
    auto* kernel = mainData.getTransitionProcessor().getCurrentKernel();
    // The calls below change this kernel directly, so there must be one, and it must carry the
    // random modulation.
    ASSERT_NE (kernel, nullptr);
    ASSERT_NE (kernel->getRandomModulation(), nullptr);
    kernel->syncModulationLevel (0.0, buildSampleRate);
    kernel->getRandomModulation()->setParameters (8.0f, 40.0f, 100.0f, 40.0f, 100.0f, 50.0f, 50.0f, 5.0f,
                                                  false, 9.0f, 12000.0f, 120.0);

    const auto y = runWet (tovi::test::whiteNoise (2, 24000, 9, 0.5f));

    // Feedback that grew out of bounds would show up as infinite or NaN samples, which the peak
    // checks below could miss.
    for (const auto& channel : y)
        for (auto x : channel)
            ASSERT_TRUE (std::isfinite (x));

    EXPECT_GT (Model::peakOf ({y[0]}), 0.01f);
    // No routing entry leads to output 1, so it has to be exactly zero, while output 0 must carry
    // a clear signal.
    EXPECT_EQ (Model::peakOf ({y[1]}), 0.0f);
}

TEST (MainDataBuildSplit, aRoutingThatCannotDoubleStopsTheBuildWithTheDoubledRoutingAsText)
{
    Model t;
    CKernel kernel;
    // The build object is driven by hand: the fields that earlier steps would fill are set below,
    // so that the split can be tried alone.
    VantLib::KernelBuild build (kernel, t.mainData);

    // Two inputs counted but only input 0 routed: the extra inputs would start at 2, so the
    // doubled list uses inputs 0 and 2 only.
    kernel.getRouting() = {{0, 0, 0}, {0, 1, 1}};
    kernel.setModulationInsertedBefore (true);
    // The samples are silent since the outcome here depends on the routing and the counts.
    build.workingCopy = std::make_unique<juce::AudioBuffer<float>> (2, 64);
    build.workingCopy->clear();
    // Two inputs are counted although the routing uses just input 0. The twins therefore read from
    // input 2, and input 1 stays unused between them.
    build.numInputs = 2;
    build.numImpulseChannels = 2;
    build.numOutputs = 2;

    EXPECT_FALSE (build.splitForModulation());

    juce::ValueTree expected ("ConvChannelMixLayout");

    // The expected text is compared as a whole, so the order of the items and of their attributes
    // matters as well as the numbers.
    for (const auto& [in, ir, out] : {std::array<int, 3>{0, 0, 0}, {0, 1, 1}, {2, 2, 0}, {2, 3, 1}})
        expected.appendChild (juce::ValueTree ("ConvChannelMixItem", {{"In", in}, {"IR", ir}, {"Out", out}}),
                              nullptr);

    EXPECT_EQ (t.mainData.getLastError(),
               "Modulation not possible with current IR Routing\n" + expected.createXml()->toString());
    // The doubled routing remains in the kernel after the refusal, matching the list shown in the
    // error text.
    EXPECT_EQ (kernel.getRouting(), (ConvolutionRouting{{0, 0, 0}, {0, 1, 1}, {2, 2, 0}, {2, 3, 1}}));
}
