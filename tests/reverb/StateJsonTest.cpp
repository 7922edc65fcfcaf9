/*
 * Takes the state of a reverb instance through JSON text and back. The binary chunk is read into a
 * tree and the tree written as text; the instance is then changed before the text is read again,
 * turned into a chunk and applied. The final chunk can match the first only if neither the
 * conversion nor the load loses or alters anything.
 */
#include "reverb/ReverbTestSupport.h"

#include "impulse_edits/Envelope.h"
#include "kernel/ConvolutionParameters.h"
#include "platform/BoundedValueTreeReader.h"
#include "shared/ValueTreeJson.h"
#include "shared/ValueTreeJsonReader.h"

#include <gtest/gtest.h>

using tovi::test::Installation;
using tovi::test::ReverbUnderTest;

namespace
{
juce::MemoryBlock stateOf (ReverbUnderTest& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

juce::ValueTree treeOf (const juce::MemoryBlock& chunk)
{
    // Reads within the depth and size limits that the processor class itself declares.
    const VantLib::Platform::BoundedValueTreeReader reader{VantLib::VantAudioProcessor::maxStateDepth,
                                                           VantLib::VantAudioProcessor::maxStateBytes};
    return reader.read (chunk.getData(), chunk.getSize());
}
} // namespace

// The reverb's whole state as JSON text, as the preset box exchanges it through the clipboard: the
// four items of the true-stereo impulse and the points of an edited envelope come back, and so
// does every byte of the chunk.
TEST (StateJson, theWholeReverbStateComesBackFromItsJsonText)
{
    Installation installation;
    installation.installLibrary();
    ReverbUnderTest processor (installation.folders);

    auto& parameters = processor.getMainData().getParameters();
    VantLib::Envelope pan (parameters.getPanEnvelope());
    pan.addPoint (false, false, 0.25, 0.75);
    pan.addPoint (false, false, 0.5, 0.125);
    parameters.setPanEnvelope (pan.toValueTree());
    parameters.setDouble ("Pitch", 3.0);

    const auto saved = stateOf (processor);
    const auto text = VantLib::valueTreeToJSONString (treeOf (saved));
    // Guards the setup: with fewer items the round trip would not cover a true-stereo arrangement.
    ASSERT_EQ (treeOf (saved)
                   .getChildWithName ("ConvolutionPluginMainData")
                   .getChildWithName ("AudioFileArrangement")
                   .getNumChildren(),
               4);

    parameters.setDouble ("Pitch", -2.0);
    parameters.setPanEnvelope (
        parameters.getDefaultEnvelope (VantLib::ConvolutionParameters::EnvelopeKind::pan).toValueTree());
    // If the state still equalled the saved one here, a load that did nothing would pass the last
    // check.
    ASSERT_NE (stateOf (processor), saved);

    // The text is read against the altered state, so a pitch or envelope taken from there instead
    // of from the text would show in the final comparison.
    const auto result = VantLib::ValueTreeJsonReader::read (text, treeOf (stateOf (processor)));
    ASSERT_EQ (result.outcome, VantLib::ValueTreeJsonReader::Outcome::read) << result.invalidPath;
    EXPECT_EQ (result.numIgnored, 0);

    juce::MemoryOutputStream chunk;
    result.tree.writeToStream (chunk);
    ASSERT_TRUE (processor.applyStateData (chunk.getData(), (int) chunk.getDataSize(), false, false));

    // Equality covers size and content, so a reordered property fails just as a changed value
    // does.
    EXPECT_EQ (stateOf (processor), saved);
}
