#pragma once

#include "convolution/ConvolutionRoute.h"
#include "core/Settings.h"
#include "impulse_edits/Envelope.h"

#include <array>

namespace VantLib
{

/** The impulse-edit parameters of the convolution (settings tree "Parameters"): plain values,
    the six envelopes and the routing, which are stored as whole trees.

    Each envelope and the routing have a change broadcaster of their own that fires when their
    stored tree changes and when the whole state is replaced. The defaults of the envelopes are
    kept here: a getter falls back to them when nothing is stored.
*/
class ConvolutionParameters : public Settings
{
public:
    enum class EnvelopeKind
    {
        volume,
        lowPass,
        highPass,
        stereoWidth,
        pan,
        earlyReflectionsGain
    };

    static constexpr int numEnvelopeKinds = 6;

    static inline const juce::Identifier type{"Parameters"};

    /** Stores the six default envelopes: a start-pinned point at x 0 and an end-pinned point at
        x 1 (ids 1 and 2), both at the kind's default y. */
    ConvolutionParameters();

    //==============================================================================
    /** The stored envelope tree (a copy), or the default envelope's tree when none is stored. */
    juce::ValueTree getEnvelope (EnvelopeKind kind) const;

    /** Stores the tree itself; a change tells the envelope's broadcaster. Returns whether the
        stored tree changed. */
    bool setEnvelope (EnvelopeKind kind, const juce::ValueTree& newTree);

    const Envelope& getDefaultEnvelope (EnvelopeKind kind) const;
    juce::ChangeBroadcaster& getEnvelopeBroadcaster (EnvelopeKind kind);
    static juce::Identifier getEnvelopeKey (EnvelopeKind kind);

    juce::ValueTree getVolumeEnvelope() const { return getEnvelope (EnvelopeKind::volume); }
    juce::ValueTree getLowPassEnvelope() const { return getEnvelope (EnvelopeKind::lowPass); }
    juce::ValueTree getHighPassEnvelope() const { return getEnvelope (EnvelopeKind::highPass); }
    juce::ValueTree getStereoWidthEnvelope() const { return getEnvelope (EnvelopeKind::stereoWidth); }
    juce::ValueTree getPanEnvelope() const { return getEnvelope (EnvelopeKind::pan); }
    juce::ValueTree getEarlyReflectionsGainEnvelope() const
    {
        return getEnvelope (EnvelopeKind::earlyReflectionsGain);
    }

    bool setVolumeEnvelope (const juce::ValueTree& t) { return setEnvelope (EnvelopeKind::volume, t); }
    bool setLowPassEnvelope (const juce::ValueTree& t) { return setEnvelope (EnvelopeKind::lowPass, t); }
    bool setHighPassEnvelope (const juce::ValueTree& t) { return setEnvelope (EnvelopeKind::highPass, t); }
    bool setStereoWidthEnvelope (const juce::ValueTree& t)
    {
        return setEnvelope (EnvelopeKind::stereoWidth, t);
    }
    bool setPanEnvelope (const juce::ValueTree& t) { return setEnvelope (EnvelopeKind::pan, t); }
    bool setEarlyReflectionsGainEnvelope (const juce::ValueTree& t)
    {
        return setEnvelope (EnvelopeKind::earlyReflectionsGain, t);
    }

    //==============================================================================
    /** The stored "ConvChannelMixLayout" node (a copy); invalid when none is stored. */
    juce::ValueTree getInterconnectionLayout() const;

    /** The type of the node in this tree that holds the stored routing. */
    static juce::Identifier getInterconnectionLayoutKey();

    /** Stores the tree itself; a change tells the routing broadcaster. */
    bool setInterconnectionLayout (const juce::ValueTree& newTree);

    /** The stored routing as a list; empty when none is stored. */
    ConvolutionRouting getRouting() const;

    /** Stores the routing of a layout code; returns whether the stored routing changed. */
    bool setChannelLayout (int code);

    /** The layout code whose routing equals the stored one, or 0. */
    int getChannelLayoutCode() const;

    juce::ChangeBroadcaster routingBroadcaster;

    //==============================================================================
    double getEarlyReflectionsPeakDistanceMs() const;
    double getEarlyReflectionsAnalysisWindowSizeMs() const;

    /** A value bound to "EarlyReflectionsAnalysisWindowSizeMs"; a missing property shows 300 and
        stays missing until the value is set. */
    juce::Value getEarlyReflectionsAnalysisWindowSizeValue();

    /** "DampingLow", "DampingMid", "DampingHigh", each limited to [-60, 60]. */
    double getDampingLow() const;
    double getDampingMid() const;
    double getDampingHigh() const;

    /** Stores "DirectImpulseMode" limited to 1 … 3. */
    void setDirectImpulseMode (int mode);

private:
    std::array<Envelope, numEnvelopeKinds> defaultEnvelopes;
    std::array<juce::ChangeBroadcaster, numEnvelopeKinds> envelopeBroadcasters;
};

/** "ModulationTarget" limited to 1 … 4 (1 when not stored): 1 none, 2 the early part, 3 the late
    part, 4 the whole reverb. */
int getModulationTarget (const Settings& parameters);

} // namespace VantLib
