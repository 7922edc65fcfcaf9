/*
 * Runs one convolution over audio blocks, with an optional modulation stage on its inputs or its
 * outputs. The build fills the convolution, the modulation and their flags on its own thread, and
 * an atomic flag tells the audio side whether they may be used; while it is false the output is
 * silence. A block is cut into pieces, and each piece settles the effective target and takes the
 * plain, the before or the after path. These paths share the output list filler, and one buffer
 * serves both for the modulated input copy and for outputs that the view has no channel for.
 */
#include "kernel/CKernel.h"

#include "platform/VectorOps.h"

namespace VantLib
{
namespace
{
void clearChannelsFrom (AudioView out, int firstChannel)
{
    // The test keeps the subset within the view: with 2 outputs, a view of 6 channels has 2 to 5
    // cleared, and a view of 2 is left alone.
    const int numChannels = (int) out.getNumChannels();

    if (firstChannel < numChannels)
        out.getSubsetChannelBlock ((size_t) firstChannel, (size_t) (numChannels - firstChannel)).clear();
}
} // namespace

CKernel::CKernel()
{
    startAsSoonAsReady = true;
}

CKernel::~CKernel()
{
    // The build writes into members of this class, which are gone by the time a base destructor
    // runs, so it is stopped here.
    stopBuild();
}

//==============================================================================
void CKernel::threadInit()
{
    valid.store (false);

    try
    {
        // Without a builder nothing sets valid again, so the kernel stays silent.
        if (auto* builder = setUpValues.mainData)
            builder->buildKernel (*this);
    }
    catch (...)
    {
        // The builder may have set valid before it threw, so the flag is taken back.
        valid.store (false);
    }

    // A build cut short never counts as a finished one.
    if (threadShouldExit())
        valid.store (false);
}

void CKernel::reset()
{
    if (modulation != nullptr)
        modulation->reset();
}

bool CKernel::isEquivalentTo (CKernel* other)
{
    return other != nullptr && other->setUpValues.parameterChangeCount == setUpValues.parameterChangeCount &&
           other->setUpValues.arrangementFingerprint == setUpValues.arrangementFingerprint;
}

void CKernel::setModulation (std::unique_ptr<Modulation> newModulation, AmplitudeModulation* amplitudeView,
                             RandomModulation* randomView) noexcept
{
    // The two views are not owned. All three change together, as a view of the old strategy would
    // dangle once this line deletes it.
    modulation = std::move (newModulation);
    amplitudeModulation = amplitudeView;
    randomModulation = randomView;
}

void CKernel::syncModulationLevel (double gainDecibels, double processorSampleRate) noexcept
{
    const float target = ModulationLevel::gainForDecibels (gainDecibels);

    // The flag is never cleared, so the sample rate of the first call holds and later calls pass
    // on only the target.
    if (! modulationLevelPrepared)
    {
        modulationLevelPrepared = true;
        modulationLevel.prepare (target, processorSampleRate);
        return;
    }

    modulationLevel.setTarget (target);
}

//==============================================================================
int CKernel::getEffectiveTarget() const noexcept
{
    if (modulationTarget != earlyPart && modulationTarget != latePart && modulationTarget != wholeReverb)
        return noModulation;

    if (modulationTarget == wholeReverb)
        return wholeReverb;

    // The early and late parts exist only in a split convolution, as its two halves of inputs
    // (modulation before) or outputs (after). Anything else runs unmodulated rather than
    // leaving part of the output unwritten.
    const int splitCount =
        modulationInsertedBefore ? convolution.getNumInputs() : convolution.getNumOutputs();

    // Four channels split into 0 and 1 for the early part, 2 and 3 for the late part; three cannot
    // be halved and run unmodulated.
    if (! impulseSplit || splitCount < 2 || splitCount % 2 != 0)
        return noModulation;

    return modulationTarget;
}

void CKernel::fillOutputList (ChannelList& list, AudioView out, int count, int firstSpare, int numSamples)
{
    const int fromView = std::min (count, (int) out.getNumChannels());

    for (int c = 0; c < fromView; ++c)
        list[(size_t) c] = out.getChannelPointer ((size_t) c);

    if (fromView < count)
    {
        // The block is asked for from channel 0, so it includes the channels before firstSpare,
        // which may hold the modulated copy. With count 4, a stereo view and firstSpare 2, four
        // channels are requested and list entries 2 and 3 get spare channels 2 and 3.
        auto spare = modulationBuffer.getBlock (firstSpare + count - fromView, numSamples);

        for (int c = fromView; c < count; ++c)
            list[(size_t) c] = spare.getChannelPointer ((size_t) (firstSpare + c - fromView));
    }
}

void CKernel::processBlock (AudioView out, const AudioView* in)
{
    // The modulation and its buffer are prepared for the maximum block size: a longer block
    // goes through in pieces of that size, so nothing grows on the audio thread.
    const auto n = out.getNumSamples();
    // A maximum of 0 means none was set, and the block then goes through whole.
    const auto pieceSize = setUpValues.maxBlockSize > 0 ? (size_t) setUpValues.maxBlockSize : n;

    if (in == nullptr || n <= pieceSize)
    {
        processPiece (out, in);
        return;
    }

    for (size_t offset = 0; offset < n; offset += pieceSize)
    {
        // The last piece takes what is left: 1000 samples with a maximum of 512 give 512 and 488.
        const auto length = std::min (pieceSize, n - offset);
        const auto inPiece = in->getSubBlock (offset, length);
        processPiece (out.getSubBlock (offset, length), &inPiece);
    }
}

void CKernel::processPiece (AudioView out, const AudioView* in)
{
    const int numInputs = convolution.getNumInputs();
    const int numOutputs = convolution.getNumOutputs();

    // The pointer lists have a fixed size, so this one test of both counts keeps the loops of
    // every path below within them.
    if (! valid.load() || in == nullptr || std::max (numInputs, numOutputs) > maxListChannels)
    {
        out.clear();
        return;
    }

    const int target = getEffectiveTarget();
    const int n = (int) out.getNumSamples();

    if (target == noModulation)
    {
        if ((int) in->getNumChannels() < numInputs)
        {
            out.clear();
            return;
        }

        std::array<const float*, maxListChannels> inputs{};
        ChannelList outputs{};

        for (int c = 0; c < numInputs; ++c)
            inputs[(size_t) c] = in->getChannelPointer ((size_t) c);

        fillOutputList (outputs, out, numOutputs, 0, n);
        convolution.process (n, inputs.data(), outputs.data(), true);
        clearChannelsFrom (out, numOutputs);
        return;
    }

    if (modulation == nullptr)
    {
        out.clear();
        return;
    }

    // Happens once per kernel, just before its first modulated piece.
    if (modulationNeedsReset)
    {
        modulation->reset();
        modulationNeedsReset = false;
    }

    if (modulationInsertedBefore)
        processModulatedBefore (out, *in, target);
    else
        processModulatedAfter (out, *in, target);
}

void CKernel::processModulatedBefore (AudioView out, const AudioView& in, int target)
{
    const int numInputs = convolution.getNumInputs();
    const int numOutputs = convolution.getNumOutputs();
    const int half = numInputs / 2;
    // For the early or late target both halves of the convolution's inputs are fed from the same
    // view channels, so 4 convolution inputs need only 2 channels in the view.
    const int numCopied = target == wholeReverb ? numInputs : half;
    const int n = (int) out.getNumSamples();

    if ((int) in.getNumChannels() < numCopied)
    {
        out.clear();
        return;
    }

    // The copy and any spare output channels share the modulation buffer: size it for both first.
    const int numSpare = std::max (0, numOutputs - (int) out.getNumChannels());
    // This is exactly what fillOutputList asks for later, so the buffer need not grow while copy
    // points into it.
    modulationBuffer.ensureSize (numCopied + numSpare, n);
    auto copy = modulationBuffer.backup (
        juce::dsp::AudioBlock<const float> (in).getSubsetChannelBlock (0, (size_t) numCopied));

    modulation->process (copy);
    modulationLevel.apply (copy);

    std::array<const float*, maxListChannels> inputs{};

    // With half 2 and the early target, inputs 0 and 1 read the modulated copy and 2 and 3 the dry
    // view; the late target swaps them.
    for (int i = 0; i < half && target != wholeReverb; ++i)
    {
        const float* modulated = copy.getChannelPointer ((size_t) i);
        const float* dry = in.getChannelPointer ((size_t) i);
        inputs[(size_t) i] = target == earlyPart ? modulated : dry;
        inputs[(size_t) (half + i)] = target == earlyPart ? dry : modulated;
    }

    for (int i = 0; i < numInputs && target == wholeReverb; ++i)
        inputs[(size_t) i] = copy.getChannelPointer ((size_t) i);

    ChannelList outputs{};
    fillOutputList (outputs, out, numOutputs, numCopied, n);
    convolution.process (n, inputs.data(), outputs.data(), true);
    clearChannelsFrom (out, numOutputs);
}

void CKernel::processModulatedAfter (AudioView out, const AudioView& in, int target)
{
    const int numInputs = convolution.getNumInputs();
    const int numOutputs = convolution.getNumOutputs();
    const int half = numOutputs / 2;
    const int n = (int) out.getNumSamples();

    if ((int) in.getNumChannels() < numInputs)
    {
        out.clear();
        return;
    }

    std::array<const float*, maxListChannels> inputs{};
    ChannelList outputs{};

    for (int c = 0; c < numInputs; ++c)
        inputs[(size_t) c] = in.getChannelPointer ((size_t) c);

    // With 4 outputs and a stereo view, the late half lands in spare channels 0 and 1; no input
    // copy occupies the buffer on this path.
    fillOutputList (outputs, out, numOutputs, 0, n);
    convolution.process (n, inputs.data(), outputs.data(), true);

    // Of 4 outputs, the late target modulates 2 and 3, the early one 0 and 1, and the whole reverb
    // all four.
    const int firstModulated = target == latePart ? half : 0;
    const int numModulated = target == wholeReverb ? numOutputs : half;
    // The block only wraps the listed pointers, so modulation and level work in place on the
    // convolution's output.
    juce::dsp::AudioBlock<float> modulated (outputs.data() + firstModulated, (size_t) numModulated,
                                            (size_t) n);

    modulation->process (modulated);
    modulationLevel.apply (modulated);

    // The early part plus the late part, one of them modulated.
    if (target != wholeReverb)
        for (int i = 0; i < half; ++i)
            Platform::VectorOps::add (outputs[(size_t) i], outputs[(size_t) (half + i)], n);

    clearChannelsFrom (out, numOutputs);
}

} // namespace VantLib
