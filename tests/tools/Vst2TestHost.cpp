/*
 * Loads a plug-in module, takes its effect record from VSTPluginMain and drives it through the
 * record's dispatcher and processReplacing pointers. A failure to open becomes a test failure and
 * leaves effect null, so isOpen() has to hold before anything but close() talks to the plug-in.
 * Callbacks take the other way: the static hostCallback finds the host that owns the effect, and
 * handleCallback adds the opcode to a list under callbacksLock, which tests copy or wait on from
 * their own thread. Processing is switched on by the caller with resume(), not by the constructor
 * or process().
 */
#include "tools/Vst2TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <new>
#include <utility>

namespace tovi::test
{
namespace
{
/** The host whose instance is being made: the plug-in calls back before its record exists. */
std::atomic<Vst2TestHost*> hostOpening{nullptr};

/** A mono or stereo arrangement of the interface's speakers. */
Vst2Interface::SpeakerArrangement makeSpeakerArrangement (int numChannels)
{
    EXPECT_TRUE (numChannels == 1 || numChannels == 2) << numChannels;
    Vst2Interface::SpeakerArrangement arrangement{};
    arrangement.numChannels = numChannels;

    if (numChannels == 1)
    {
        arrangement.type = Vst2Interface::speakerArrangementMono;
        arrangement.speakers[0].type = Vst2Interface::speakerM;
    }
    else
    {
        arrangement.type = Vst2Interface::speakerArrangementStereo;
        arrangement.speakers[0].type = Vst2Interface::speakerL;
        arrangement.speakers[1].type = Vst2Interface::speakerR;
    }

    return arrangement;
}
} // namespace

// timePage is declared before timeInfo, so its storage exists when the record is built in it. Each
// early return leaves effect null.
Vst2TestHost::Vst2TestHost (const juce::File& module, double sampleRate, int blockSizeToUse)
    : blockSize (blockSizeToUse)
    , timePage (sizeof (TimeInfo))
    , timeInfo (new (timePage.getData()) TimeInfo{})
{
    // The module stays loaded for the rest of the process.
    auto* handle = dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        ADD_FAILURE() << dlerror();
        return;
    }

    using EntryPoint = Effect* (*) (HostCallback);
    const auto entry = reinterpret_cast<EntryPoint> (dlsym (handle, "VSTPluginMain"));

    if (entry == nullptr)
    {
        ADD_FAILURE() << module.getFullPathName() << " has no VSTPluginMain";
        return;
    }

    // One slot serves all hosts, so two of them must not be opened at the same time.
    hostOpening = this;
    auto* made = entry (&Vst2TestHost::hostCallback);

    if (made == nullptr || made->magic != effectMagic)
    {
        hostOpening = nullptr;
        ADD_FAILURE() << module.getFullPathName() << " made no effect";
        return;
    }

    // The record gets its host before the slot is emptied, so a callback from another thread finds
    // this host at every moment between.
    made->hostReserved = reinterpret_cast<std::intptr_t> (this);
    hostOpening = nullptr;
    effect = made;

    // dispatch() goes through effect, so these come after it is set. They also come before any
    // resume(), while the plug-in is still switched off.
    dispatch (effOpen);
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
    dispatch (effSetBlockSize, 0, blockSize);
}

Vst2TestHost::~Vst2TestHost()
{
    close();
}

void Vst2TestHost::close()
{
    // Makes a second call do nothing, which the destructor relies on after an explicit close().
    if (effect == nullptr)
        return;

    suspend();
    dispatch (effClose);
    // effClose ends the instance, so the record must not be touched again.
    effect = nullptr;
}

// Needs an open effect. Sending effMainsChanged through here directly would bypass the resumed
// flag that resume() and suspend() keep.
std::intptr_t Vst2TestHost::dispatch (std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                      float opt)
{
    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

void Vst2TestHost::resume()
{
    // The exchange sends the opcode only when the state changes: two calls in a row switch the
    // plug-in on once.
    if (! std::exchange (resumed, true))
        dispatch (effMainsChanged, 0, 1);
}

void Vst2TestHost::suspend()
{
    if (std::exchange (resumed, false))
        dispatch (effMainsChanged, 0, 0);
}

bool Vst2TestHost::setSpeakerArrangement (int numInputs, int numOutputs)
{
    auto inputs = makeSpeakerArrangement (numInputs);
    auto outputs = makeSpeakerArrangement (numOutputs);
    // The input arrangement travels in value and the output one in ptr. Both are locals, valid
    // only during the call.
    return dispatch (effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t> (&inputs), &outputs) != 0;
}

juce::AudioBuffer<float> Vst2TestHost::process (const juce::AudioBuffer<float>& input)
{
    const int numInputs = effect->numInputs, numOutputs = effect->numOutputs;
    juce::AudioBuffer<float> output (numOutputs, input.getNumSamples());
    juce::AudioBuffer<float> inBlock (numInputs, blockSize), outBlock (numOutputs, blockSize);

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // With a block size of 512, 1200 samples run as 512, 512 and 176.
        const int length = juce::jmin (blockSize, input.getNumSamples() - start);
        // Plug-in inputs the buffer has no channel for stay silent, and a short last block holds
        // nothing of the one before.
        inBlock.clear();

        for (int c = 0; c < juce::jmin (numInputs, input.getNumChannels()); ++c)
            inBlock.copyFrom (c, 0, input, c, start, length);

        outBlock.clear();
        effect->processReplacing (effect, const_cast<float**> (inBlock.getArrayOfWritePointers()),
                                  const_cast<float**> (outBlock.getArrayOfWritePointers()), length);

        for (int c = 0; c < numOutputs; ++c)
            output.copyFrom (c, start, outBlock, c, 0, length);
    }

    return output;
}

juce::MemoryBlock Vst2TestHost::getChunk()
{
    void* data = nullptr;
    const auto size = dispatch (effGetChunk, 0, 0, &data);
    // The plug-in owns data, so the bytes are copied out at once. A missing or empty chunk gives
    // an empty block.
    return data != nullptr && size > 0 ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

void Vst2TestHost::setChunk (const juce::MemoryBlock& chunk)
{
    // The opcode takes a pointer to non-const data, so the plug-in gets a copy and the caller's
    // chunk stays as it was.
    juce::MemoryBlock copy (chunk);
    dispatch (effSetChunk, 0, (std::intptr_t) copy.getSize(), copy.getData());
}

std::vector<std::int32_t> Vst2TestHost::getCallbacks() const
{
    const std::lock_guard<std::mutex> guard (callbacksLock);
    return callbacks;
}

bool Vst2TestHost::waitForCallback (const std::function<bool (std::int32_t)>& condition, int timeoutMs)
{
    std::unique_lock<std::mutex> guard (callbacksLock);
    // The whole list is searched, before waiting too, so a callback that came earlier counts. The
    // condition runs with callbacksLock held and must not call getCallbacks(), which would lock it
    // again.
    return callbackCame.wait_for (guard, std::chrono::milliseconds (timeoutMs),
                                  [&]
                                  { return std::any_of (callbacks.begin(), callbacks.end(), condition); });
}

std::intptr_t Vst2TestHost::hostCallback (Effect* effect, std::int32_t opcode, std::int32_t, std::intptr_t,
                                          void*, float)
{
    auto* host = effect != nullptr && effect->hostReserved != 0
                     ? reinterpret_cast<Vst2TestHost*> (effect->hostReserved)
                     : hostOpening.load();

    return host != nullptr ? host->handleCallback (opcode) : 0;
}

std::intptr_t Vst2TestHost::handleCallback (std::int32_t opcode)
{
    {
        const std::lock_guard<std::mutex> guard (callbacksLock);
        callbacks.push_back (opcode);
    }

    // Notified after the lock is released, so a woken waiter can take it at once.
    callbackCame.notify_all();

    if (opcode == audioMasterGetTime)
        return reinterpret_cast<std::intptr_t> (timeInfo);

    return opcode == audioMasterVersion ? 2400 : 0;
}

} // namespace tovi::test
