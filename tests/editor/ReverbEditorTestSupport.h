#pragma once

// What the reverb editor's tests share: the plug-in's processor over a generated content library
// recorded for the test's own home, its editor inside the scaling wrapper, and the geometry the
// tests compare with.

#include "editor/Tovi3AudioProcessorEditor.h"
#include "editor/Tovi3AudioProcessorEditorScaleWrapper.h"
#include "editor/Tovi3AudioProcessorWithEditor.h"

#include "content_library/ContentLibraryWriter.h"
#include "gui/WidgetTestSupport.h"
#include "gui/frame/FileTreeBrowser.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace tovi::test::reverbeditor
{

/** The default impulse, generated once per test program and recorded as this user's content
    library, as an installation does. */
inline void installEditorContentLibrary()
{
    static const bool installed = []
    {
        const auto folder = makeTemporaryFolder ("library");
        juce::String error;
        const auto written =
            ContentLibrary::writeLibrary (folder, {"Church true stereo.tovi3"}, error) &&
            ContentLibrary::recordInstallation (folder, InstarroProperties::Scope::currentUser,
                                                VantLib::Platform::FolderLocations::forCurrentUser(), error);
        EXPECT_TRUE (written) << error;
        return written;
    }();
    (void) installed;
}

/** A plug-in instance and, when asked, its editor as the host gets it. */
struct EditorHarness
{
    explicit EditorHarness (bool openEditor = true)
    {
        allowDesktopWindows();
        installEditorContentLibrary();
        processor = std::make_unique<Tovi3AudioProcessorWithEditor>();

        if (openEditor)
            open();
    }

    ~EditorHarness()
    {
        wrapper.reset();

        // The browser's selection timers end at their next tick once their tree is gone.
        using SelectionTimer = VantLib::FileTreeBrowser::SelectDeeplyNestedFileTimer;

        for (auto* timer : juce::Array<SelectionTimer*> (SelectionTimer::getLiveTimers()))
            timer->timerCallback();

        processor.reset();
    }

    void open()
    {
        wrapper.reset (dynamic_cast<Tovi3AudioProcessorEditorScaleWrapper*> (processor->createEditor()));
        ASSERT_NE (wrapper, nullptr);
    }

    Tovi3AudioProcessorEditor& editor() { return *wrapper->getContent(); }
    VantLib::PresetIndepenentState& state() { return *processor->getPresetIndependentState(); }

    /** Sets a layout key as the user's actions do (counted, frames follow through their values). */
    void setKey (const char* key, const juce::var& value)
    {
        if (value.isBool())
            state().setBoolProperty (key, (bool) value);
        else
            state().setIntProperty (key, (int) value);

        // The frames hear their values' changes asynchronously.
        drainPendingMessages();
    }

    std::unique_ptr<Tovi3AudioProcessorWithEditor> processor;
    std::unique_ptr<Tovi3AudioProcessorEditorScaleWrapper> wrapper;
};

inline juce::Rectangle<int> boundsOf (const juce::Component& component)
{
    return component.getBounds();
}

} // namespace tovi::test::reverbeditor
