/*
 * Gives tests an audio processor with fixed, empty answers: it leaves the buffers it is handed
 * untouched, has no editor and stores no state. Its name and, if wanted, its bus layout are set at
 * construction.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tovi::test
{
/** A plain juce::AudioProcessor that does nothing: a parameter list, or a host's processor that
    is not one of the library's. */
class BareProcessor : public juce::AudioProcessor
{
public:
    explicit BareProcessor (const juce::String& nameToUse)
        : name (nameToUse)
    {
    }

    // Hands the layout to the base class, for a processor that needs particular buses; the other
    // constructor leaves the base class at its default.
    BareProcessor (const juce::String& nameToUse, const BusesProperties& buses)
        : AudioProcessor (buses)
        , name (nameToUse)
    {
    }

    const juce::String getName() const override { return name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // Some hosts cope badly with a count of zero, so one nameless program is reported.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    const juce::String name;
};
} // namespace tovi::test
