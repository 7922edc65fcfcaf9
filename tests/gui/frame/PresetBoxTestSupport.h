#pragma once

// What the preset box tests share: a product with a preset folder of its own that records its
// fades and loads (and can hold a load on the loader thread), the box on it and preset files.

#include "framework/PluginProperties.h"
#include "gui/frame/PluginPresetBox.h"

#include "MenuTestSupport.h"

#include "support/ChangeCounter.h"
#include "support/DesktopWindows.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tovi::test::frame
{

/** Lines from any thread, in order. */
class EventLog
{
public:
    void add (const juce::String& line)
    {
        const juce::ScopedLock sl (lock);
        lines.add (line);
    }

    juce::StringArray get() const
    {
        const juce::ScopedLock sl (lock);
        return lines;
    }

    void clear()
    {
        const juce::ScopedLock sl (lock);
        lines.clear();
    }

private:
    juce::CriticalSection lock;
    juce::StringArray lines;
};

/** The test product on a preset folder of its own ("Tovi3Preset" files). Fades log "fade <ms>"
    instead of waiting; loads log the thread they run on and, while holdsLoads is set, wait on the
    loader thread until release is signalled; the preset-loaded message logs "preset loaded". */
class PresetProduct : public TestProcessor, private juce::ChangeListener
{
public:
    explicit PresetProduct (
        const juce::File& folder = makeTemporaryFolder ("presets").getChildFile ("Tovi3 Presets"))
    {
        properties = &pluginProperties;
        scanPresetFolder (folder, "Tovi3Preset", false);
        endFreshState();
        setSleepDuringFade ([this] (int milliseconds) { log.add ("fade " + juce::String (milliseconds)); });
        getPresetLoadedBroadcaster().addChangeListener (this);
    }

    ~PresetProduct() override { getPresetLoadedBroadcaster().removeChangeListener (this); }

    /** A host plays throughout, so every fade waits (and logs). */
    bool isHostCalling() const noexcept override { return true; }

    void loadState (const juce::ValueTree& data, bool isPresetLoad) override
    {
        TestProcessor::loadState (data, isPresetLoad);
        auto* thread = juce::Thread::getCurrentThread();
        log.add ("load on " +
                 (thread != nullptr ? thread->getThreadName() : juce::String ("the message thread")));

        if (holdsLoads && thread != nullptr)
        {
            heldLoader = thread;
            loadHeld.signal();
            release.wait (-1);
            log.add ("held load done");
        }
    }

    juce::MemoryBlock getState()
    {
        juce::MemoryBlock chunk;
        getStateInformation (chunk);
        return chunk;
    }

    /** Writes the current state as a preset file (parent folders made). */
    juce::File writePreset (const juce::String& relativePath)
    {
        const auto file = getPresetFolder().getChildFile (relativePath);
        const auto chunk = getState();
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithData (chunk.getData(), chunk.getSize()));
        return file;
    }

    /** Writes a file with the given bytes (parent folders made). */
    juce::File writeFile (const juce::String& relativePath, const juce::MemoryBlock& bytes = {})
    {
        const auto file = getPresetFolder().getChildFile (relativePath);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (bytes.isEmpty() ? file.create().wasOk()
                                     : file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    /** The error lines so far, emptied. */
    juce::StringArray takeErrors()
    {
        const auto lines = getErrors().getLines();
        getErrors().clear();
        return lines;
    }

    juce::File home = makeTemporaryFolder ("home");
    VantLib::PluginProperties pluginProperties{"Tovi3", "Kelvarn", home.getFullPathName(), true};
    EventLog log;
    std::atomic<bool> holdsLoads{false};
    std::atomic<juce::Thread*> heldLoader{nullptr};
    juce::WaitableEvent loadHeld, release;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { log.add ("preset loaded"); }
};

/** Plays blocks of 512 ones through the product, prepared by the test, for at least the given
    time (one block at least), as a host does; answers the lowest and highest sample of the last
    block's first channel. */
inline juce::Range<float> playOnes (PresetProduct& product, double seconds)
{
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> block (2, blockSize);
    const auto blocks = juce::jmax (1, (int) std::ceil (seconds * product.getSampleRate() / blockSize));

    for (int i = 0; i < blocks; ++i)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, blockSize);

        product.runBlock (block);
    }

    return juce::Range<float>::findMinAndMax (block.getReadPointer (0), blockSize);
}

/** The box on a product, sized, with its list read; its dialogs and menus may open windows. */
struct BoxOnProduct
{
    explicit BoxOnProduct (PresetProduct& productToUse)
        : product (productToUse)
        , box (product)
    {
        allowDesktopWindows();
        box.setSize (300, 400);
    }

    /** Runs the message loop until the load in progress has ended on the message thread. */
    bool waitForLoad()
    {
        return pumpMessagesUntil ([this] { return box.isReadyToLoad(); }, 60000);
    }

    /** The relative paths of the list, in order. */
    juce::StringArray paths()
    {
        juce::StringArray result;

        for (int i = 0; i < box.getNumPresets(); ++i)
            result.add (box.getPresetRelativePath (i));

        return result;
    }

    int indexOf (const juce::String& relativePath) { return paths().indexOf (relativePath); }

    PresetProduct& product;
    VantLib::PluginPresetBox box;
};

} // namespace tovi::test::frame
