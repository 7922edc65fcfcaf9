/*
 * Gives typed access to impulse-edit values held in a settings tree. Simple numbers are limited or
 * given a default as they pass through, while envelopes and the routing are stored as whole child
 * trees. A setter for such a tree sends a message through that tree's own broadcaster only when
 * the stored content changed. The routing is kept as a tree and converted to a list, or matched to
 * a layout code, each time it is asked for.
 */
#include "kernel/ConvolutionParameters.h"

#include "core/SettingsPropertyWithDefault.h"
#include "kernel/ChannelMixLayout.h"

namespace VantLib
{
namespace
{
const juce::Identifier interconnectionLayoutKey{"InterconnectionLayout"};
const juce::Identifier analysisWindowSizeKey{"EarlyReflectionsAnalysisWindowSizeMs"};
constexpr double defaultAnalysisWindowSizeMs = 300.0;

struct EnvelopeDefault
{
    const char* key;
    double y;
};

// In the order of ConvolutionParameters::EnvelopeKind.
constexpr std::array<EnvelopeDefault, ConvolutionParameters::numEnvelopeKinds> envelopeDefaults{{
    {"VolumeEnvelope", 1.0},
    {"LowPassEnvelope", 1.0},
    {"HighPassEnvelope", 0.0},
    {"StereoWidthEnvelope", 0.5},
    {"PanEnvelope", 0.5},
    {"EarlyReflectionsGainEnvelope", 0.5},
}};

size_t indexOf (ConvolutionParameters::EnvelopeKind kind) noexcept
{
    return (size_t) kind;
}

// The limit is applied on reading, so the stored value stays as it is: a stored 75 reads as 60,
// and a missing property reads as 0.
double getDamping (const Settings& settings, const char* key)
{
    return juce::jlimit (-60.0, 60.0, settings.getDoubleProperty (key, 0.0));
}
} // namespace

ConvolutionParameters::ConvolutionParameters()
    : Settings (type)
{
    addDependentBroadcaster (routingBroadcaster);

    for (auto& broadcaster : envelopeBroadcasters)
        addDependentBroadcaster (broadcaster);

    // The index serves as the envelope kind, so table rows and enum values must keep the same
    // order. For volume the two points are (0, 1.0) and (1, 1.0), a flat line at 1. The Envelope
    // object is kept as the fallback, and its tree is stored as the first value.
    for (size_t i = 0; i < envelopeDefaults.size(); ++i)
    {
        auto& envelope = defaultEnvelopes[i];
        envelope.addPoint (true, false, 0.0, envelopeDefaults[i].y);
        envelope.addPoint (false, true, 1.0, envelopeDefaults[i].y);
        setEnvelope ((EnvelopeKind) i, envelope.toValueTree());
    }
}

//==============================================================================
juce::Identifier ConvolutionParameters::getEnvelopeKey (EnvelopeKind kind)
{
    return envelopeDefaults[indexOf (kind)].key;
}

juce::ValueTree ConvolutionParameters::getEnvelope (EnvelopeKind kind) const
{
    // The fallback matters once the stored state no longer has this child, for instance after a
    // restore from a tree without it.
    auto stored = getChildTree (getEnvelopeKey (kind));
    return stored.isValid() ? stored : getDefaultEnvelope (kind).toValueTree();
}

bool ConvolutionParameters::setEnvelope (EnvelopeKind kind, const juce::ValueTree& newTree)
{
    // Storing an equal tree ends here, so listeners are not told about a change that did not
    // happen.
    if (! setChildTree (getEnvelopeKey (kind), newTree))
        return false;

    getEnvelopeBroadcaster (kind).sendChangeMessage();
    return true;
}

const Envelope& ConvolutionParameters::getDefaultEnvelope (EnvelopeKind kind) const
{
    return defaultEnvelopes[indexOf (kind)];
}

juce::ChangeBroadcaster& ConvolutionParameters::getEnvelopeBroadcaster (EnvelopeKind kind)
{
    return envelopeBroadcasters[indexOf (kind)];
}

//==============================================================================
juce::Identifier ConvolutionParameters::getInterconnectionLayoutKey()
{
    return interconnectionLayoutKey;
}

juce::ValueTree ConvolutionParameters::getInterconnectionLayout() const
{
    return getChildTree (interconnectionLayoutKey);
}

bool ConvolutionParameters::setInterconnectionLayout (const juce::ValueTree& newTree)
{
    if (! setChildTree (interconnectionLayoutKey, newTree))
        return false;

    routingBroadcaster.sendChangeMessage();
    return true;
}

ConvolutionRouting ConvolutionParameters::getRouting() const
{
    return readChannelMixLayout (getInterconnectionLayout());
}

bool ConvolutionParameters::setChannelLayout (int code)
{
    // An unknown code has an empty routing, so this stores a layout node without items, and
    // getChannelLayoutCode then returns 0.
    return setInterconnectionLayout (writeChannelMixLayout (createChannelLayout (code)));
}

int ConvolutionParameters::getChannelLayoutCode() const
{
    return findChannelLayoutCode (getRouting());
}

//==============================================================================
double ConvolutionParameters::getEarlyReflectionsPeakDistanceMs() const
{
    return getDoubleProperty ("EarlyReflectionsPeakDistanceMs", 2.0);
}

double ConvolutionParameters::getEarlyReflectionsAnalysisWindowSizeMs() const
{
    return getDoubleProperty (analysisWindowSizeKey, defaultAnalysisWindowSizeMs);
}

juce::Value ConvolutionParameters::getEarlyReflectionsAnalysisWindowSizeValue()
{
    // Uses the same default constant as the getter above, so a display bound to this value and a
    // build reading the number agree while nothing is stored.
    return makePropertyValueWithDefault (*this, analysisWindowSizeKey, defaultAnalysisWindowSizeMs);
}

double ConvolutionParameters::getDampingLow() const
{
    return getDamping (*this, "DampingLow");
}

double ConvolutionParameters::getDampingMid() const
{
    return getDamping (*this, "DampingMid");
}

double ConvolutionParameters::getDampingHigh() const
{
    return getDamping (*this, "DampingHigh");
}

void ConvolutionParameters::setDirectImpulseMode (int mode)
{
    // Limited before storing, unlike the damping values: 0 is stored as 1 and 5 as 3.
    setIntProperty ("DirectImpulseMode", juce::jlimit (1, 3, mode));
}

int getModulationTarget (const Settings& parameters)
{
    // Limited on reading only, so a stored 7 acts as 4 while the property keeps its 7.
    return juce::jlimit (1, 4, parameters.getInt ("ModulationTarget", 1));
}

} // namespace VantLib
