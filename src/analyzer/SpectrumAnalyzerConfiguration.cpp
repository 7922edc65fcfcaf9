/*
 * Keeps the analyser's settings in a JUCE ValueTree and reads them through typed getters, where a
 * missing or wrongly typed property gives its default. A changed property calls back into this
 * class, which broadcasts a change message and starts the settings timer of each registered
 * thread. Restoring builds a fresh tree, splits off the resistant child and the frozen spectra,
 * swaps the tree in and then notifies. A nested configuration remembers the settings the frozen
 * spectra belong to, so they can be matched against the current ones. One re-entrant lock guards
 * the tree and the members beside it, which lets getters and setters call each other while holding
 * it.
 */
#include "analyzer/SpectrumAnalyzerConfiguration.h"

#include "analyzer/SpectrumAnalyzerThread.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace VantLib
{
namespace
{
const juce::Identifier configurationType ("SpectrumAnalyzerConfiguration");
const juce::Identifier resistantType ("SpectrumAnalyzerConfigurationResistant");
const juce::Identifier frozenStateType ("FrozenState");
const juce::Identifier frozenMagnitudeType ("FrozenMagnitudeBuffer");
const juce::Identifier frozenHoldType ("FrozenHoldBuffer");
const juce::Identifier frozenRmsType ("FrozenRMSBuffer");
const juce::Identifier numChannelsKey ("NumChannels");
const juce::Identifier numSamplesKey ("NumSamples");
const juce::Identifier sampleDataKey ("SampleData");

// These strings are the property names in stored states, so changing the spelling of one makes
// values saved under it read as their defaults.
const juce::Identifier analzerMode ("AnalzerMode");
const juce::Identifier numInputChannels ("NumInputChannels");
const juce::Identifier whichInputChannelsToUse ("WhichInputChannelsToUse");
const juce::Identifier isMidOrSideProcessing ("IsMidOrSideProcessing");
const juce::Identifier correspondingMidOrSideChannelId ("CorrespondingMidOrSideChannelID");
const juce::Identifier isTimeBufferDefinedInMS ("IsTimeBufferDefinedInMS");
const juce::Identifier defaultTimeBufferInMS ("DefaultTimeBufferInMS");
const juce::Identifier timeBufferInMS ("TimeBufferInMS");
const juce::Identifier timeBufferDivisor ("TimeBufferDivisor");
const juce::Identifier defaultFFTSizePowerOfTwo ("DefaultFFTSizePowerOfTwo");
const juce::Identifier fftSizePowerOfTwo ("FFTSizePowerOfTwo");
const juce::Identifier fftWindow ("FFTWindow");
const juce::Identifier bandsPerOctave ("BandsPerOctave");
const juce::Identifier bandWidth ("BandWidth");
const juce::Identifier filterSteepness ("FilterSteepness");
const juce::Identifier holdOn ("HoldOn");
const juce::Identifier frozen ("Frozen");
const juce::Identifier smoothing ("Smoothing");
const juce::Identifier smoothingAvg ("SmoothingAvg");
const juce::Identifier gapSize ("GapSize");
const juce::Identifier showContour ("ShowContour");
const juce::Identifier displayMinDb ("DisplayMinDb");
const juce::Identifier displayMaxDb ("DisplayMaxDb");
const juce::Identifier attackSpeed ("AttackSpeed");
const juce::Identifier releaseSpeed ("ReleaseSpeed");
const juce::Identifier holdSpeed ("HoldSpeed");
const juce::Identifier holdTime ("HoldTime");
const juce::Identifier rmsOn ("RMSOn");
const juce::Identifier rmsIntegration ("RMSIntegration");
const juce::Identifier rmsSinusWeighted ("RMSSinusWeighted");
const juce::Identifier threeDEffectId ("ThreeDEffectID");
const juce::Identifier showStatisticalData ("ShowStatisticalData");
const juce::Identifier showPinkNoiseAsFlat ("ShowPinkNoiseAsFlatFrequencyResponse");
const juce::Identifier compensationPerOctave ("FrequencyResponseCompensationPerOctave");
const juce::Identifier minimumPeakDistance ("MinimunPitchDistancesInHalftonesOfDetectedFrequencies");
const juce::Identifier numberOfPeaks ("NumberOfPeakFrequenciesToDetect");
const juce::Identifier frequencyPeakHold ("FrequencyPeakHold");
const juce::Identifier channelCombinerMode ("ChannelCombinerMode");
const juce::Identifier channelColourArray ("ChannelColourArray");
const juce::Identifier userRangeChangesKey ("UserRangeChanges");

// Saved frozen spectra are small (channels x bins); more channels than this is not a spectrum.
constexpr int maxFrozenChannels = 64;

// Strings, arrays and void values do not count, so a stored text such as "3" gives the default
// instead of being parsed.
bool isNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
}

// Fractions are cut towards zero (2.9 gives 2, -2.9 gives -2), large values stop at the int limits
// (5000000000 gives 2147483647), and NaN, infinities and non-numbers give the fallback.
int toInt (const juce::var& value, int fallback)
{
    if (value.isInt() || value.isBool())
        return (int) value;

    double number = 0.0;

    if (value.isInt64())
        number = (double) (juce::int64) value;
    else if (value.isDouble())
        number = std::trunc ((double) value);
    else
        return fallback;

    if (! std::isfinite (number))
        return fallback;

    // The limit has to come before the cast, because converting a double outside int's range is
    // undefined in C++.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                               (double) std::numeric_limits<int>::max(), number);
}

/** std::unique_ptr of a buffer read from a saved frozen spectrum, or null when its sizes do not
    match its data. */
std::unique_ptr<juce::AudioBuffer<float>> readFrozenBuffer (const juce::ValueTree& node)
{
    if (! node.isValid())
        return {};

    // A missing or non-numeric size becomes -1 and is rejected by the check below.
    const int numChannels = toInt (node[numChannelsKey], -1);
    const int numSamples = toInt (node[numSamplesKey], -1);
    const auto* data = node[sampleDataKey].getBinaryData();

    if (data == nullptr || numChannels < 0 || numChannels > maxFrozenChannels || numSamples < 0)
        return {};

    // Worked out in 64 bits, where 64 channels of the largest int sample count still fit. Two
    // channels of 61 values must come with exactly 488 bytes.
    const auto expectedBytes = (juce::int64) numChannels * numSamples * (juce::int64) sizeof (float);

    if ((juce::int64) data->getSize() != expectedBytes)
        return {};

    auto buffer = std::make_unique<juce::AudioBuffer<float>> (numChannels, numSamples);
    const auto* source = static_cast<const char*> (data->getData());

    // The channels lie one after the other as raw floats: with 61 values per channel, channel 1
    // starts at byte 244.
    for (int c = 0; c < numChannels; ++c)
        std::memcpy (buffer->getWritePointer (c), source + (size_t) c * (size_t) numSamples * sizeof (float),
                     (size_t) numSamples * sizeof (float));

    return buffer;
}

void removeChildrenOfType (juce::ValueTree& parent, const juce::Identifier& type)
{
    // Runs backwards so that a removal does not shift the children still to be visited; duplicates
    // of the type go too.
    for (int i = parent.getNumChildren(); --i >= 0;)
        if (parent.getChild (i).hasType (type))
            parent.removeChild (i, nullptr);
}

// The fill value counts as well, since it decides what indices past the end read. The stored
// lengths also matter: {0, 1} and {0, 1, -1} differ even when both fill with -1.
bool listsDiffer (const SpectrumAnalyzerConfiguration::IntList& a,
                  const SpectrumAnalyzerConfiguration::IntList& b)
{
    return a.fillValue != b.fillValue || a.values != b.values;
}
} // namespace

//==============================================================================
int SpectrumAnalyzerConfiguration::IntList::operator[] (int index) const noexcept
{
    // An index outside the list, negative ones included, reads as the fill value, so callers can
    // ask for more channels than were stored.
    return index >= 0 && index < size() ? values[(size_t) index] : fillValue;
}

bool SpectrumAnalyzerConfiguration::IntList::operator== (const IntList& other) const noexcept
{
    return ! listsDiffer (*this, other);
}

SpectrumAnalyzerConfiguration::InitialChannelColours::InitialChannelColours()
{
    // Each step turns the hue of blue by 0.3 of a circle, so index 10 has made three full turns
    // and is back at about the first colour. Colours are kept as signed ints holding the ARGB
    // bits.
    for (int i = 0; i < 16; ++i)
        colours.add ((int) juce::Colour (0xff0000ffu).withRotatedHue (0.3f * (float) i).getARGB());

    // Fixed colours replace two of the generated ones, so this has to follow the loop.
    colours.set (2, (int) 0xff008000u);
    colours.set (5, (int) 0xfff0e68cu);
}

//==============================================================================
SpectrumAnalyzerConfiguration::SpectrumAnalyzerConfiguration()
    : tree (configurationType)
    , resistantTree (resistantType)
{
    // The colours go in before the listener, so that a new configuration announces nothing.
    copyFrom (InitialChannelColours().colours);
    tree.addListener (this);
}

SpectrumAnalyzerConfiguration::~SpectrumAnalyzerConfiguration()
{
    tree.removeListener (this);
}

//==============================================================================
const juce::var* SpectrumAnalyzerConfiguration::findProperty (const juce::Identifier& key) const
{
    // The pointer leads into the tree, so the caller must hold the lock for as long as it uses the
    // result.
    return tree.getPropertyPointer (key);
}

int SpectrumAnalyzerConfiguration::readInt (const juce::Identifier& key, int defaultValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* value = findProperty (key);
    return value != nullptr ? toInt (*value, defaultValue) : defaultValue;
}

double SpectrumAnalyzerConfiguration::readDouble (const juce::Identifier& key, double defaultValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* value = findProperty (key);
    // NaN and infinities are numbers by this test and pass through, so a caller that needs a
    // finite value has to check, as readDisplayLevel does.
    return value != nullptr && isNumber (*value) ? (double) *value : defaultValue;
}

float SpectrumAnalyzerConfiguration::readFloat (const juce::Identifier& key, float defaultValue) const
{
    const double value = readDouble (key, (double) defaultValue);

    // Finite values beyond float's range become its largest value, not an infinity.
    if (std::isfinite (value))
        return (float) juce::jlimit ((double) -std::numeric_limits<float>::max(),
                                     (double) std::numeric_limits<float>::max(), value);

    // Reached just for NaN and infinities, which are handed on unchanged; a finite 1e300 has
    // already become float's largest value.
    return (float) value;
}

bool SpectrumAnalyzerConfiguration::readBool (const juce::Identifier& key, bool defaultValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* value = findProperty (key);
    // A number other than 0 reads as true; a text such as "true" gives the default.
    return value != nullptr && isNumber (*value) ? (bool) *value : defaultValue;
}

SpectrumAnalyzerConfiguration::IntList
SpectrumAnalyzerConfiguration::readList (const juce::Identifier& key, std::vector<int> defaultValues,
                                         int fillValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* value = findProperty (key);

    // The defaults stand in when there is no array at all. A stored empty array stays empty, and
    // then each index reads as the fill value.
    if (value == nullptr || ! value->isArray())
        return {std::move (defaultValues), fillValue};

    IntList list{{}, fillValue};
    list.values.reserve ((size_t) value->size());

    // An element that is not a number becomes 0 rather than being skipped, which keeps the later
    // elements at their own index.
    for (const auto& element : *value->getArray())
        list.values.push_back (toInt (element, 0));

    return list;
}

int SpectrumAnalyzerConfiguration::getAnalyzerMode() const
{
    // 1 is the FFT analyser and 2 the other one, as written by setAnalyzerMode.
    return readInt (analzerMode, 1);
}
int SpectrumAnalyzerConfiguration::getNumInputChannels() const
{
    return readInt (numInputChannels, 2);
}

SpectrumAnalyzerConfiguration::IntList SpectrumAnalyzerConfiguration::getWhichInputChannelsToUse() const
{
    // Without a stored list, positions 0 and 1 read inputs 0 and 1, and positions from 2 on read
    // -1.
    return readList (whichInputChannelsToUse, {0, 1}, -1);
}

SpectrumAnalyzerConfiguration::IntList SpectrumAnalyzerConfiguration::getIsMidOrSideProcessing() const
{
    return readList (isMidOrSideProcessing, {}, 1);
}

SpectrumAnalyzerConfiguration::IntList
SpectrumAnalyzerConfiguration::getCorrespondingMidOrSideChannelIds() const
{
    return readList (correspondingMidOrSideChannelId, {}, -1);
}

bool SpectrumAnalyzerConfiguration::getIsTimeBufferDefinedInMS() const
{
    return readBool (isTimeBufferDefinedInMS, true);
}

double SpectrumAnalyzerConfiguration::getTimeBufferInMS() const
{
    const juce::ScopedLock sl (lock);
    // Falls back in two steps: the value itself, then the stored default, then 40. The outer lock
    // keeps both reads on the same state; readDouble takes it again, which a re-entrant lock
    // allows.
    return readDouble (timeBufferInMS, readDouble (defaultTimeBufferInMS, 40.0));
}

int SpectrumAnalyzerConfiguration::getTimeBufferDivisor() const
{
    return readInt (timeBufferDivisor, 3);
}

int SpectrumAnalyzerConfiguration::getFFTSizePowerOfTwo() const
{
    const juce::ScopedLock sl (lock);
    return readInt (fftSizePowerOfTwo, readInt (defaultFFTSizePowerOfTwo, 14));
}

int SpectrumAnalyzerConfiguration::getFFTWindow() const
{
    return readInt (fftWindow, 1);
}
int SpectrumAnalyzerConfiguration::getBandsPerOctave() const
{
    // Returned as stored; SpectrumAnalyzerAnalog::buildBands limits it to 1..48.
    return readInt (bandsPerOctave, 3);
}
int SpectrumAnalyzerConfiguration::getBandWidth() const
{
    // The default of -1, like any value below 1, makes SpectrumAnalyzerAnalog::buildBands derive
    // the width from the bands per octave.
    return readInt (bandWidth, -1);
}
int SpectrumAnalyzerConfiguration::getFilterSteepness() const
{
    // SpectrumAnalyzerAnalog::buildBands uses this as the filter order, and an order above 50
    // leaves the bands without filters.
    return readInt (filterSteepness, 2);
}
bool SpectrumAnalyzerConfiguration::getHoldOn() const
{
    return readBool (holdOn, false);
}
bool SpectrumAnalyzerConfiguration::getFrozen() const
{
    return readBool (frozen, false);
}
float SpectrumAnalyzerConfiguration::getSmoothing() const
{
    return readFloat (smoothing, 0.0f);
}

float SpectrumAnalyzerConfiguration::getSmoothingAvg() const
{
    const juce::ScopedLock sl (lock);
    // Without a value of its own the average uses the plain smoothing, read under the same lock so
    // both come from one state.
    return readFloat (smoothingAvg, getSmoothing());
}

int SpectrumAnalyzerConfiguration::getGapSize() const
{
    return readInt (gapSize, 0);
}
bool SpectrumAnalyzerConfiguration::getShowContour() const
{
    return readBool (showContour, false);
}
float SpectrumAnalyzerConfiguration::readDisplayLevel (const juce::Identifier& key, float defaultValue) const
{
    // The displays draw a grid line per step between the two levels, so a stored level is kept
    // within -120..60 dB.
    const double value = readDouble (key, (double) defaultValue);

    // Tested before the limit because NaN has no place in a range: NaN and infinities give the
    // default, while a finite 200 is cut to 60.
    if (! std::isfinite (value))
        return defaultValue;

    return (float) juce::jlimit ((double) displayFloorLimitDb, (double) displayCeilingLimitDb, value);
}

float SpectrumAnalyzerConfiguration::getDisplayMinDb() const
{
    return readDisplayLevel (displayMinDb, defaultDisplayMinDb);
}
float SpectrumAnalyzerConfiguration::getDisplayMaxDb() const
{
    return readDisplayLevel (displayMaxDb, defaultDisplayMaxDb);
}
float SpectrumAnalyzerConfiguration::getAttackSpeed() const
{
    return readFloat (attackSpeed, 0.0f);
}
float SpectrumAnalyzerConfiguration::getReleaseSpeed() const
{
    return readFloat (releaseSpeed, 18.0f);
}
double SpectrumAnalyzerConfiguration::getHoldSpeed() const
{
    return readDouble (holdSpeed, 2.0);
}
double SpectrumAnalyzerConfiguration::getHoldTime() const
{
    return readDouble (holdTime, 3.0);
}
bool SpectrumAnalyzerConfiguration::getRMSOn() const
{
    return readBool (rmsOn, false);
}
double SpectrumAnalyzerConfiguration::getRMSIntegration() const
{
    return readDouble (rmsIntegration, 6.0);
}
bool SpectrumAnalyzerConfiguration::getRMSSinusWeighted() const
{
    return readBool (rmsSinusWeighted, true);
}
int SpectrumAnalyzerConfiguration::getThreeDEffectId() const
{
    return readInt (threeDEffectId, 0);
}
bool SpectrumAnalyzerConfiguration::getShowStatisticalData() const
{
    return readBool (showStatisticalData, false);
}

bool SpectrumAnalyzerConfiguration::getShowPinkNoiseAsFlatFrequencyResponse() const
{
    return readBool (showPinkNoiseAsFlat, true);
}

double SpectrumAnalyzerConfiguration::getFrequencyResponseCompensationPerOctave() const
{
    return readDouble (compensationPerOctave, 0.0);
}

double SpectrumAnalyzerConfiguration::getMinimumPeakDistanceInHalftones() const
{
    return readDouble (minimumPeakDistance, 5.0);
}

int SpectrumAnalyzerConfiguration::getNumberOfPeakFrequenciesToDetect() const
{
    return readInt (numberOfPeaks, 2);
}
double SpectrumAnalyzerConfiguration::getFrequencyPeakHold() const
{
    return readDouble (frequencyPeakHold, 3.0);
}
int SpectrumAnalyzerConfiguration::getChannelCombinerMode() const
{
    return readInt (channelCombinerMode, 1);
}

//==============================================================================
void SpectrumAnalyzerConfiguration::setProperty (const juce::Identifier& key, const juce::var& value)
{
    const juce::ScopedLock sl (lock);

    // Compares with the old value, so it must run before the write. Writing the same level again
    // does not count as a new choice of range.
    if ((key == displayMinDb || key == displayMaxDb) && tree[key] != value)
        userRangeChanged();

    // A changed value calls valueTreePropertyChanged from inside this call, while the lock is
    // still held.
    tree.setProperty (key, value, nullptr);
}

juce::ValueTree SpectrumAnalyzerConfiguration::getStateCopy() const
{
    const juce::ScopedLock sl (lock);
    // A deep copy that the caller can use without the lock. It holds the live display levels,
    // including automatic shifts; writeChosenRange puts the chosen ones back into such a copy.
    return tree.createCopy();
}

void SpectrumAnalyzerConfiguration::restoreState (const juce::ValueTree& state, bool keepResistant)
{
    const juce::ScopedLock sl (lock);
    restoreTree (state, keepResistant, true);
    notifyChange();
}

// The caller must hold this configuration's lock, since the tree and the range members are
// replaced without taking it here. An invalid state leaves the fresh tree empty, so the settings
// read as their defaults and the initial colours are used.
void SpectrumAnalyzerConfiguration::restoreTree (const juce::ValueTree& state, bool keepResistant,
                                                 bool readFrozenState)
{
    // Always gets the configuration type, whatever type the state has, and the removals below
    // touch this copy rather than the caller's tree.
    juce::ValueTree fresh (configurationType);

    if (state.isValid())
        fresh.copyPropertiesAndChildrenFrom (state, nullptr);

    if (const auto resistant = fresh.getChildWithName (resistantType); resistant.isValid())
    {
        // The first state that brings a resistant child decides it; later restores leave
        // resistantTree alone.
        if (keepResistant && ! resistantTaken)
        {
            resistantTree = resistant.createCopy();
            resistantTaken = true;
        }

        // Removed whether it was taken or not, so the child does not end up in the tree or in its
        // copies.
        removeChildrenOfType (fresh, resistantType);
    }

    // A snapshot's own "FrozenState" (only in crafted data) is dropped, never followed.
    if (const auto frozenState = fresh.getChildWithName (frozenStateType); frozenState.isValid())
    {
        if (readFrozenState)
            restoreFrozenState (frozenState);

        removeChildrenOfType (fresh, frozenStateType);
    }

    // The listener moves with the tree variable to the fresh tree; the swap itself notifies no
    // property change.
    tree = fresh;
    // The remembered levels and the counter describe the old tree and would be wrong for the new
    // one.
    chosenRange.clear();
    userRangeChanges = 0;

    auto colours = readIntArray();

    // A state without colours, or with an empty list, gets the initial ones, so channelColours is
    // not left empty after a restore.
    if (colours.isEmpty())
    {
        static const InitialChannelColours initialColours;
        colours = initialColours.colours;
    }

    // Brings the member and the tree property back in step, with entries that were not numbers now
    // stored as 0.
    copyFrom (colours);
}

void SpectrumAnalyzerConfiguration::restoreFrozenState (const juce::ValueTree& frozenState)
{
    // Made on demand, because a configuration that built its snapshot in the constructor would go
    // on building configurations without end.
    if (frozenSnapshot == nullptr)
        frozenSnapshot = std::make_unique<SpectrumAnalyzerConfiguration>();

    {
        const juce::ScopedLock snapshotLock (frozenSnapshot->lock);
        // Both flags are false, so the snapshot takes neither a resistant child nor frozen
        // spectra, and nesting stops at one level. A missing child leaves it with the defaults.
        frozenSnapshot->restoreTree (frozenState.getChildWithName (configurationType), false, false);
    }

    // Each buffer becomes null when it is missing or does not fit its sizes, and one null is
    // enough for hasMatchingFrozenState to refuse the set.
    frozenMagnitudes = readFrozenBuffer (frozenState.getChildWithName (frozenMagnitudeType));
    frozenHold = readFrozenBuffer (frozenState.getChildWithName (frozenHoldType));
    frozenRms = readFrozenBuffer (frozenState.getChildWithName (frozenRmsType));
}

void SpectrumAnalyzerConfiguration::notifyChange()
{
    // JUCE delivers this message later on the message thread, so listeners do not run inside the
    // change itself.
    sendChangeMessage();

    // removeThread takes the same lock, so a thread cannot unregister halfway through this loop
    // while its pointer is in use.
    const juce::ScopedLock sl (lock);

    for (auto* thread : registeredThreads)
        thread->startSettingsTimer();
}

void SpectrumAnalyzerConfiguration::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    notifyChange();
}

//==============================================================================
void SpectrumAnalyzerConfiguration::setAnalyzerMode (bool fftAnalyzer)
{
    // The smoothing widths are single-precision values, stored widened.
    const juce::ScopedLock sl (lock);
    // Switching the mode also resets both smoothing widths. The lock keeps other threads' getters
    // out between the writes, though each changed property still notifies separately.
    tree.setProperty (analzerMode, fftAnalyzer ? 1 : 2, nullptr);
    tree.setProperty (smoothingAvg, (double) (fftAnalyzer ? 0.2f : 0.0f), nullptr);
    tree.setProperty (smoothing, (double) (fftAnalyzer ? 0.1f : 0.0f), nullptr);
}

void SpectrumAnalyzerConfiguration::setDisplayRange (float rangeDb)
{
    // Written as a negated test so that NaN, for which every comparison is false, is refused along
    // with zero, negative and infinite ranges.
    if (! (rangeDb > 0.0f && std::isfinite (rangeDb)))
        return;

    const juce::ScopedLock sl (lock);
    // Keeps the middle of the current range: -80..0 dB with a new range of 40 becomes -60..-20. If
    // the maximum lies below the minimum, the span counts as 0 and the minimum is the middle.
    auto centre = getDisplayMinDb() + juce::jmax (getDisplayMaxDb() - getDisplayMinDb(), 0.0f) / 2.0f;

    if (! std::isfinite (centre))
        centre = (defaultDisplayMinDb + defaultDisplayMaxDb) / 2.0f;

    userRangeChanged();
    // Stored without limits; the getters apply them, so a range of 400 around -40 is stored as
    // -240..160 but reads as -120..60.
    tree.setProperty (displayMinDb, (double) (centre - rangeDb / 2.0f), nullptr);
    tree.setProperty (displayMaxDb, (double) (centre + rangeDb / 2.0f), nullptr);
}

float SpectrumAnalyzerConfiguration::getDisplayRange() const
{
    const juce::ScopedLock sl (lock);
    // Levels stored the wrong way round give a range of 0, not a negative one.
    return juce::jmax (getDisplayMaxDb() - getDisplayMinDb(), 0.0f);
}

bool SpectrumAnalyzerConfiguration::shiftDisplayRange (float deltaDb, bool byUser)
{
    const juce::ScopedLock sl (lock);
    const float minDb = getDisplayMinDb() + deltaDb;
    const float maxDb = minDb + getDisplayRange();

    // A shift is taken whole or refused with nothing changed, so the width stays the same. From
    // -80..0, a shift of 12 gives -68..12, while 70 would end at 70 and is refused.
    if (minDb < displayFloorLimitDb || maxDb > displayCeilingLimitDb)
        return false;

    // An automatic shift first notes the stored levels, and later ones keep that note: after two
    // shifts of 12 from -80..0, chosenRange still holds -80 and 0. This must precede the writes,
    // which overwrite those levels.
    if (byUser)
        userRangeChanged();
    else
        for (const auto& key : {displayMinDb, displayMaxDb})
            if (! chosenRange.contains (key))
                chosenRange.set (key, tree[key]);

    tree.setProperty (displayMinDb, minDb, nullptr);
    tree.setProperty (displayMaxDb, maxDb, nullptr);
    return true;
}

void SpectrumAnalyzerConfiguration::userRangeChanged()
{
    // A range set by the user replaces what automatic shifts had remembered, so the live levels
    // are the chosen ones again. The counter goes into state copies through writeChosenRange.
    chosenRange.clear();
    ++userRangeChanges;
}

void SpectrumAnalyzerConfiguration::writeChosenRange (juce::ValueTree& stateCopy) const
{
    // Changes just the copy that is passed in: levels moved by automatic shifts are replaced by
    // those chosen before, and the live tree keeps the shifted ones.
    const juce::ScopedLock sl (lock);
    stateCopy.setProperty (userRangeChangesKey, userRangeChanges, nullptr);

    for (const auto& level : chosenRange)
    {
        // Void means the level was not stored before the first shift, so the property is removed
        // and reads as its default again.
        if (level.value.isVoid())
            stateCopy.removeProperty (level.name, nullptr);
        else
            stateCopy.setProperty (level.name, level.value, nullptr);
    }
}

//==============================================================================
bool SpectrumAnalyzerConfiguration::analyzerLayoutDiffers (const SpectrumAnalyzerConfiguration& other) const
{
    // Compares the settings for mode, window, sizes, bands, hold and channel routing; smoothing,
    // colours and display levels may differ freely. The negated equality makes a NaN time buffer
    // count as different, even from another NaN.
    return getAnalyzerMode() != other.getAnalyzerMode() || getFFTWindow() != other.getFFTWindow() ||
           getFFTSizePowerOfTwo() != other.getFFTSizePowerOfTwo() ||
           ! (getTimeBufferInMS() == other.getTimeBufferInMS()) ||
           getTimeBufferDivisor() != other.getTimeBufferDivisor() ||
           getIsTimeBufferDefinedInMS() != other.getIsTimeBufferDefinedInMS() ||
           getBandsPerOctave() != other.getBandsPerOctave() || getBandWidth() != other.getBandWidth() ||
           getFilterSteepness() != other.getFilterSteepness() || getHoldOn() != other.getHoldOn() ||
           getNumInputChannels() != other.getNumInputChannels() ||
           listsDiffer (getWhichInputChannelsToUse(), other.getWhichInputChannelsToUse()) ||
           listsDiffer (getCorrespondingMidOrSideChannelIds(), other.getCorrespondingMidOrSideChannelIds()) ||
           listsDiffer (getIsMidOrSideProcessing(), other.getIsMidOrSideProcessing());
}

bool SpectrumAnalyzerConfiguration::hasMatchingFrozenState() const
{
    const juce::ScopedLock sl (lock);

    // The spectra are used as a set, so one missing buffer or a missing snapshot means there is no
    // match.
    if (frozenMagnitudes == nullptr || frozenHold == nullptr || frozenRms == nullptr ||
        frozenSnapshot == nullptr)
        return false;

    return ! analyzerLayoutDiffers (*frozenSnapshot);
}

void SpectrumAnalyzerConfiguration::storeFrozenState (const juce::AudioBuffer<float>& magnitudes,
                                                      const juce::AudioBuffer<float>& hold,
                                                      const juce::AudioBuffer<float>& meanSquares)
{
    const juce::ScopedLock sl (lock);
    frozenMagnitudes = std::make_unique<juce::AudioBuffer<float>> (magnitudes);
    frozenHold = std::make_unique<juce::AudioBuffer<float>> (hold);
    frozenRms = std::make_unique<juce::AudioBuffer<float>> (meanSquares);

    if (frozenSnapshot == nullptr)
        frozenSnapshot = std::make_unique<SpectrumAnalyzerConfiguration>();

    // Taken after this configuration's own lock, the same order as in restoreFrozenState;
    // reversing it in one place could deadlock.
    const juce::ScopedLock snapshotLock (frozenSnapshot->lock);
    // Records the settings in force at the moment of freezing, which hasMatchingFrozenState later
    // compares with the current ones.
    frozenSnapshot->restoreTree (tree.createCopy(), false, false);
}

//==============================================================================
void SpectrumAnalyzerConfiguration::setArrayValue (int index, int colour)
{
    const juce::ScopedLock sl (lock);

    // An index outside the existing colours is ignored, so the list does not grow here.
    if (juce::isPositiveAndBelow (index, channelColours.size()))
        channelColours.set (index, colour);

    copyFrom (channelColours);
}

void SpectrumAnalyzerConfiguration::copyFrom (const juce::Array<int>& colours)
{
    const juce::ScopedLock sl (lock);

    // setArrayValue passes the member itself, which is already up to date and needs no copy.
    if (&colours != &channelColours)
        channelColours = colours;

    juce::Array<juce::var> values;

    for (auto colour : channelColours)
        values.add (colour);

    tree.setProperty (channelColourArray, values, nullptr);
}

// Reads the tree rather than channelColours, which is what restoreTree needs just after the swap,
// while the member still holds the old colours. A missing property gives an empty list.
juce::Array<int> SpectrumAnalyzerConfiguration::readIntArray() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<int> colours;

    if (const auto* value = findProperty (channelColourArray); value != nullptr && value->isArray())
        for (const auto& element : *value->getArray())
            colours.add (toInt (element, 0));

    return colours;
}

juce::Array<int> SpectrumAnalyzerConfiguration::getChannelColours() const
{
    const juce::ScopedLock sl (lock);
    // The copy is made while the lock is held, so the caller can use it without locking.
    return channelColours;
}

//==============================================================================
void SpectrumAnalyzerConfiguration::addThread (SpectrumAnalyzerThread& thread)
{
    const juce::ScopedLock sl (lock);
    // Just the address is kept, once per thread, and it gives no ownership.
    registeredThreads.addIfNotAlreadyThere (&thread);
}

void SpectrumAnalyzerConfiguration::removeThread (SpectrumAnalyzerThread& thread)
{
    const juce::ScopedLock sl (lock);
    // Has to happen before the thread is destroyed, because notifyChange calls through the stored
    // pointer.
    registeredThreads.removeAllInstancesOf (&thread);
}

} // namespace VantLib
