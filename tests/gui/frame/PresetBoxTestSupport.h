#pragma once

// What the preset box tests share: a product with a preset folder of its own that records its
// fades and loads (and can hold a load on the loader thread), the box on it, preset files, and the
// edit menu as the desktop shows it.

#include "framework/PluginProperties.h"
#include "gui/frame/PluginPresetBox.h"

#include "support/ChangeCounter.h"
#include "support/DesktopWindows.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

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

/** A host that plays the product on a thread of its own while it lives, so that fades wait as
    they do while a host plays (a stopped host makes them wait for nothing). Blocks of 50 ms keep
    every fade's wait at its length plus the longest margin, 50 ms, as in a processor that was
    never prepared. */
class PlayingHost : private juce::Thread
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 2400;

    explicit PlayingHost (TestProcessor& productToPlay)
        : juce::Thread ("Playing host")
        , product (productToPlay)
    {
        product.prepareLikeHost (sampleRate, blockSize);
        startThread();
        EXPECT_TRUE (pumpMessagesUntil ([this] { return product.isHostCalling(); }, 60000));
    }

    ~PlayingHost() override { stopThread (-1); }

private:
    void run() override
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        while (! threadShouldExit())
        {
            buffer.clear();
            product.runBlock (buffer);
            wait (1);
        }
    }

    TestProcessor& product;
};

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

//==============================================================================
/** The popup menu open on the desktop, or null. */
inline juce::Component* findOpenMenu()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i))
            if (auto* handler = window->getAccessibilityHandler())
                if (handler->getRole() == juce::AccessibilityRole::popupMenu)
                    return window;

    return nullptr;
}

/** The handlers of a menu's items, in order. */
inline juce::Array<juce::AccessibilityHandler*> menuItemsOf (juce::Component& menu)
{
    juce::Array<juce::AccessibilityHandler*> items;

    for (auto* child : menu.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler();
            handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
            items.add (handler);

        items.addArray (menuItemsOf (*child));
    }

    return items;
}

/** The texts of the open menu's items; empty without a menu. */
inline juce::StringArray openMenuItems()
{
    juce::StringArray texts;

    if (auto* menu = findOpenMenu())
        for (auto* item : menuItemsOf (*menu))
            texts.add (item->getTitle());

    return texts;
}

/** Chooses an item of the open menu as a user would, and lets its action run. */
inline bool chooseMenuItem (const juce::String& text)
{
    if (auto* menu = findOpenMenu())
        for (auto* item : menuItemsOf (*menu))
            if (item->getTitle() == text)
                return item->getActions().invoke (juce::AccessibilityActionType::press) &&
                       drainPendingMessages();

    return false;
}

} // namespace tovi::test::frame
