#pragma once

// A VST 2 host of the tests' own, written with the interface's numbers: JUCE's hosting shares the
// plug-in's headers (cmake/vst2), so it agrees with the plug-in on any number they get wrong.

#include "support/Vst2Interface.h"
#include "tools/PageEndBlock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace tovi::test
{

class Vst2TestHost : public Vst2Interface
{
public:
    /** Loads the module and opens one instance (effOpen, rate and block size); check isOpen(). */
    Vst2TestHost (const juce::File& module, double sampleRate, int blockSize);

    /** Closes the instance if close() has not. */
    ~Vst2TestHost();

    /** Suspends and closes the instance (effClose): no callback comes after it. */
    void close();

    bool isOpen() const { return effect != nullptr; }
    Effect& getEffect() { return *effect; }

    /** The time record the host answers audioMasterGetTime with, zeroed at first (a sample rate of
        0: no position). Its last byte ends a readable page, so a plug-in that reads past the
        interface's record faults. */
    TimeInfo& getTimeInfo() { return *timeInfo; }

    std::intptr_t dispatch (std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                            void* ptr = nullptr, float opt = 0.0f);

    void resume();
    void suspend();

    /** Offers the main buses of one or two channels each (effSetSpeakerArrangement); returns
        whether the plug-in took them. */
    bool setSpeakerArrangement (int numInputs, int numOutputs);

    /** Runs processReplacing over the whole input, in blocks of the block size. */
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input);

    juce::MemoryBlock getChunk();
    void setChunk (const juce::MemoryBlock& chunk);

    /** Every host opcode the plug-in called with so far, in order. */
    std::vector<std::int32_t> getCallbacks() const;

    /** Waits up to timeoutMs for a callback the condition holds for; true once one came. */
    bool waitForCallback (const std::function<bool (std::int32_t)>& condition, int timeoutMs);

private:
    static std::intptr_t hostCallback (Effect*, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void* ptr, float opt);
    std::intptr_t handleCallback (std::int32_t opcode);

    int blockSize;
    PageEndBlock timePage;
    TimeInfo* timeInfo;
    Effect* effect = nullptr;
    bool resumed = false;

    mutable std::mutex callbacksLock;
    std::condition_variable callbackCame;
    std::vector<std::int32_t> callbacks;

    JUCE_DECLARE_NON_COPYABLE (Vst2TestHost)
};

} // namespace tovi::test
