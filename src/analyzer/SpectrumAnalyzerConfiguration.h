#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace VantLib
{

class SpectrumAnalyzerThread;

/** Every setting of the spectrum analyser and of its display, held in one tree of type
    "SpectrumAnalyzerConfiguration" behind a recursive lock.

    The processor saves the tree with its state and restores it; the analyser thread and its
    analysers read it through the typed getters, each of which takes the lock and answers the
    setting's default for a missing key or a value that is not a number. Every property change is
    broadcast (asynchronously) and starts the settings timer of every registered analyser thread,
    which then rebuilds its analyser or updates it in place.

    The configuration also keeps the spectra of a frozen analyser with a snapshot of the settings
    they were made with, so that a frozen picture survives a rebuild and a saved project.
*/
class SpectrumAnalyzerConfiguration : public juce::ChangeBroadcaster, public juce::ValueTree::Listener
{
public:
    /** Integers per analysed channel; every index past the end reads fillValue. */
    struct IntList
    {
        int operator[] (int index) const noexcept;
        int size() const noexcept { return (int) values.size(); }
        bool operator== (const IntList& other) const noexcept;
        bool operator!= (const IntList& other) const noexcept { return ! operator== (other); }

        std::vector<int> values;
        int fillValue = 0;
    };

    /** The channel colours of a fresh configuration: 16 opaque colours around the colour circle. */
    class InitialChannelColours
    {
    public:
        InitialChannelColours();
        virtual ~InitialChannelColours() = default;

        juce::Array<int> colours;
    };

    /** The range the automatic display range keeps "DisplayMinDb" and "DisplayMaxDb" in. */
    static constexpr float displayFloorLimitDb = -120.0f;
    static constexpr float displayCeilingLimitDb = 60.0f;

    /** The shown level range where the settings give none (or no finite one). */
    static constexpr float defaultDisplayMinDb = -72.0f;
    static constexpr float defaultDisplayMaxDb = -12.0f;

    SpectrumAnalyzerConfiguration();
    ~SpectrumAnalyzerConfiguration() override;

    // What is analysed; a change of any of these needs a new analyser.
    int getAnalyzerMode() const;
    int getNumInputChannels() const;
    IntList getWhichInputChannelsToUse() const;
    IntList getIsMidOrSideProcessing() const;
    IntList getCorrespondingMidOrSideChannelIds() const;
    bool getIsTimeBufferDefinedInMS() const;
    double getTimeBufferInMS() const;
    int getTimeBufferDivisor() const;
    int getFFTSizePowerOfTwo() const;
    int getFFTWindow() const;
    int getBandsPerOctave() const;
    int getBandWidth() const;
    int getFilterSteepness() const;
    bool getHoldOn() const;

    // How the spectra are aged, combined and shown; applied to a running analyser.
    bool getFrozen() const;
    float getSmoothing() const;
    float getSmoothingAvg() const;
    int getGapSize() const;
    bool getShowContour() const;
    /** The shown level range: a stored level beyond displayFloorLimitDb and displayCeilingLimitDb
        is read as that limit, one that is no finite number as the default. */
    float getDisplayMinDb() const;
    float getDisplayMaxDb() const;
    float getAttackSpeed() const;
    float getReleaseSpeed() const;
    double getHoldSpeed() const;
    double getHoldTime() const;
    bool getRMSOn() const;
    double getRMSIntegration() const;
    bool getRMSSinusWeighted() const;
    int getThreeDEffectId() const;
    bool getShowStatisticalData() const;
    bool getShowPinkNoiseAsFlatFrequencyResponse() const;
    double getFrequencyResponseCompensationPerOctave() const;
    double getMinimumPeakDistanceInHalftones() const;
    int getNumberOfPeakFrequenciesToDetect() const;
    double getFrequencyPeakHold() const;
    int getChannelCombinerMode() const;

    /** Sets one setting (no undo); an equal value changes and broadcasts nothing. */
    void setProperty (const juce::Identifier& key, const juce::var& value);

    /** A deep copy of the settings tree, as the processor saves it. */
    juce::ValueTree getStateCopy() const;

    /** Replaces the settings by a deep copy of state (an invalid state gives all defaults).
        A "SpectrumAnalyzerConfigurationResistant" child is removed (kept once when keepResistant
        is set); a "FrozenState" child restores the frozen spectra and their settings snapshot and
        is removed. Colours missing from the state become the initial colours. One change message
        follows, and every registered thread's settings timer starts. */
    void restoreState (const juce::ValueTree& state, bool keepResistant);

    /** The two kinds the equaliser's menu offers: the FFT analyser ("AnalzerMode" 1, smoothing
        0.2 and 0.1 octaves) or the band-pass filter bank (2, no smoothing). Listeners hear of a
        value only when it changes. */
    void setAnalyzerMode (bool fftAnalyzer);

    /** Sets the shown level range to rangeDb around its present centre; nothing for a range
        that is not positive and finite. */
    void setDisplayRange (float rangeDb);

    /** The shown level range in dB, never negative. */
    float getDisplayRange() const;

    /** Moves the shown level range by deltaDb, keeping its span; refused (false) where it would
        leave displayFloorLimitDb .. displayCeilingLimitDb. A move the plug-in makes by itself
        (byUser false) is kept out of writeChosenRange() until the user sets the range or a
        state is restored. */
    bool shiftDisplayRange (float deltaDb, bool byUser);

    /** Writes into a copy of the settings tree the shown level range as the user or a restored
        state last set it, and the count of the user's changes of it since: a range the plug-in
        moved by itself is no change of the user's, while each of the user's is one, even back to
        a range written before. */
    void writeChosenRange (juce::ValueTree& stateCopy) const;

    /** True when the two configurations need different analysers. */
    bool analyzerLayoutDiffers (const SpectrumAnalyzerConfiguration& other) const;

    /** True when frozen spectra and their settings snapshot exist and the snapshot needs the same
        analyser as the present settings. */
    bool hasMatchingFrozenState() const;

    /** Keeps copies of a freezing analyser's spectra and a snapshot of the present settings. */
    void storeFrozenState (const juce::AudioBuffer<float>& magnitudes, const juce::AudioBuffer<float>& hold,
                           const juce::AudioBuffer<float>& meanSquares);

    /** The kept frozen spectra and snapshot, or null; read them under getLock(). */
    const juce::AudioBuffer<float>* getFrozenMagnitudes() const noexcept { return frozenMagnitudes.get(); }
    const juce::AudioBuffer<float>* getFrozenHold() const noexcept { return frozenHold.get(); }
    const juce::AudioBuffer<float>* getFrozenRms() const noexcept { return frozenRms.get(); }
    const SpectrumAnalyzerConfiguration* getFrozenSnapshot() const noexcept { return frozenSnapshot.get(); }

    /** Sets the colour of one channel; an index outside the list changes nothing. */
    void setArrayValue (int index, int colour);

    /** Replaces the channel colours and writes them into the tree as "ChannelColourArray". */
    void copyFrom (const juce::Array<int>& colours);

    /** "ChannelColourArray" as stored; empty when missing or not a list. */
    juce::Array<int> readIntArray() const;

    /** The channel colours (ARGB). */
    juce::Array<int> getChannelColours() const;

    /** Any setting by its key, as a number or a flag: the default for a missing key or a value
        that is not a number. For the display's settings, which have no getter of their own. */
    double readDouble (const juce::Identifier& key, double defaultValue) const;
    bool readBool (const juce::Identifier& key, bool defaultValue) const;

    /** The lock every accessor takes; callers may hold it across several reads. */
    juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Analyser threads register while they live; a settings change starts their timers. */
    void addThread (SpectrumAnalyzerThread& thread);
    void removeThread (SpectrumAnalyzerThread& thread);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

private:
    void restoreTree (const juce::ValueTree& state, bool keepResistant, bool readFrozenState);
    void restoreFrozenState (const juce::ValueTree& frozenState);
    void notifyChange();
    void userRangeChanged();

    const juce::var* findProperty (const juce::Identifier& key) const;
    int readInt (const juce::Identifier& key, int defaultValue) const;
    float readFloat (const juce::Identifier& key, float defaultValue) const;
    float readDisplayLevel (const juce::Identifier& key, float defaultValue) const;
    IntList readList (const juce::Identifier& key, std::vector<int> defaultValues, int fillValue) const;

    juce::Array<SpectrumAnalyzerThread*> registeredThreads;
    mutable juce::CriticalSection lock;
    juce::ValueTree tree;
    juce::ValueTree resistantTree;
    bool resistantTaken = false;

    /** The range levels as they were before the plug-in's own moves (void where none was set). */
    juce::NamedValueSet chosenRange;

    /** The user's changes of the range since construction or the last restore. */
    int userRangeChanges = 0;
    juce::Array<int> channelColours;
    std::unique_ptr<juce::AudioBuffer<float>> frozenMagnitudes, frozenHold, frozenRms;
    std::unique_ptr<SpectrumAnalyzerConfiguration> frozenSnapshot;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyzerConfiguration)
};

} // namespace VantLib
