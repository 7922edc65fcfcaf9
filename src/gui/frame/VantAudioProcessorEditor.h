#pragma once

#include "framework/VantAudioProcessor.h"
#include "gui/frame/DisableKeyboardTool.h"
#include "gui/frame/GLAvailabilityChecker.h"
#include "gui/frame/MultiRenderer.h"
#include "gui/frame/SharedDefaultLookAndFeel.h"
#include "gui/frame/VantToolTipWindow.h"
#include "gui/frame/XEventBacklog.h"
#include "gui/widgets/NonModalDialogContainer.h"
#include "shared/Diagnostics.h"
#include "shared/NestedTimerAutoStop.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinStoreInternal.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>

namespace VantLib
{

/** The library's base of a plug-in editor: a plain component over the processor base, shown by
    the host-facing scaling wrapper.

    It holds what every editor shares: the shared look and skin store, a tooltip window that
    follows "ShowHints", one non-modal dialog, the "Editor" diagnostics section, the open-editor
    counts, the beta notice, the stored size ("GuiWidth"/"GuiHeight"), and OpenGL drawing. The
    first editor installs the HostXErrorFilter, so that X errors of JUCE's never end the host, and
    open editors hold the XEventBacklog, so that no X event waits unhandled for the pointer.

    OpenGL is attached only while "OpenGLEnabled" is set, and only where the display offers GLX
    and a framebuffer configuration for the editor's pixel format (without, the editor draws in
    software and says so once). Every attachment is guarded across runs
    of the host: "OpenGLErrorIndicatorFlag" is saved as false before it and set true 5 s later
    (or when the last editor closes). The first editor of a later run that finds it still false
    turns OpenGL off and has the user told. The first attachment on a machine passes an
    availability test on a hidden 1 x 1 child first ("OpenGLChecked").

    With a processor that is not a VantAudioProcessor the base is inert: no counts, OpenGL,
    tooltips, diagnostics or size storing. Message thread only, but for the renderers and the
    error callback (see createOpenGLComponents).
*/
class VantAudioProcessorEditor : public juce::Component, public DisableKeyboardTool
{
public:
    /** Works on the processor when it is a VantAudioProcessor; otherwise it has none. */
    explicit VantAudioProcessorEditor (juce::AudioProcessor* processorToUse);
    ~VantAudioProcessorEditor() override;

    /** Called after the components of the new drawing mode are in place, just before resized. */
    virtual void renderingModeChanged() {}

    /** Registers the components OpenGL draws. onError may be called from the OpenGL thread; it
        falls back to software drawing for this editor and logs "GL Error:" with the text. */
    virtual void createOpenGLComponents (MultiRenderer& renderer, juce::OpenGLContext& context,
                                         std::function<void (juce::String)> onError);

    /** Registers the components drawn without OpenGL. */
    virtual void createSoftwareComponents (MultiRenderer& renderer);

    /** The editor's size limits, or null; the zoom and the wrapper keep within them. */
    virtual juce::ComponentBoundsConstrainer* getConstrainer() = 0;

    /** Lays out the children; resized calls it. */
    virtual void layoutContent() = 0;

    /** Stores the size (when it is a real one and not the one the state gave), then lays out. */
    void resized() override;

    /** Starts OpenGL drawing, guarded by the error detection; through the availability test
        until it has passed once. Does nothing while the context is attached (or being tried). */
    void attachOpenGL();

    /** Stops OpenGL drawing and sets up the software components; nothing when not attached. */
    void detachOpenGL();

    /** After a zoom step: OpenGL as the properties say once openGLRestartDelayMs have passed
        since the last step (the wait goes with the editor). */
    void restartOpenGLLater();
    bool isOpenGLRestartPending() const { return openGLSettingTimer.isTimerRunning(); }

    /** Attaches OpenGL when "OpenGLEnabled" is set (the processor's default when absent), else
        detaches it; without plug-in properties nothing happens. */
    void applyOpenGLSetting();

    static constexpr int openGLRestartDelayMs = 1000;
    static constexpr int openGLCheckedDelayMs = 1;
    static constexpr int betaNoticeDelayMs = 3000;
    static constexpr int tooltipDelayMs = 700;
    static constexpr int tooltipAppearMs = 2000;
    static constexpr int minimumStoredSize = 11;

    VantAudioProcessor* getProcessor() const noexcept { return processor; }

    juce::OpenGLContext& getOpenGLContext() noexcept { return openGLContext; }
    MultiRenderer& getMultiRenderer() noexcept { return multiRenderer; }

    /** How often this editor has attached its context, to itself or to an availability test. */
    int getOpenGLAttachmentCount() const noexcept { return openGLAttachments; }

    /** The availability test in progress, or null. */
    GLAvailabilityChecker* getAvailabilityChecker() const noexcept { return availabilityChecker.get(); }

    VantToolTipWindow* getToolTipWindow() const noexcept { return toolTipWindow.get(); }
    NonModalDialogContainer<juce::Component>& getDialogContainer() noexcept { return dialogContainer; }

    /** The "Editor" section of the diagnostics report. */
    juce::String getDiagnosticsSection();

protected:
    /** Sizes the editor as the state asks (or its defaults): opening at it stores nothing. */
    void setSizeFromState (int width, int height);

    /** The delayed OpenGL re-evaluation and the beta notice; tests step them. */
    NestedTimerAutoStop& getOpenGLSettingTimer() noexcept { return openGLSettingTimer; }
    NestedTimerAutoStop& getBetaNoticeTimer() noexcept { return betaNoticeTimer; }

private:
    PluginProperties* getPluginProperties() const;
    juce::PropertiesFile* getPropertiesFile() const;
    bool isOpenGLEnabled() const;

    void checkForOpenGLCrashInLastRun();
    void scheduleOpenGLReevaluation();
    void showBetaNotice();
    void applyShowHints();

    void attachOpenGLNowIntern();
    void openGLAvailabilityTested (bool available);
    void handleOpenGLError (const juce::String& message);
    MultiRenderer& prepareOpenGLComponents (juce::OpenGLContext& context,
                                            std::function<void (juce::String)> onError);
    void prepareSoftwareComponents();
    void placeComponents();
    void dismissOwnModalComponents();

    const juce::OpenGLPixelFormat openGLPixelFormat{8, 8, 16, 0};
    juce::OpenGLContext openGLContext;
    std::unique_ptr<GLAvailabilityChecker> availabilityChecker;
    int openGLAttachments = 0;
    bool openGLMissingReported = false;
    MultiRenderer multiRenderer;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;
    ScopedChangeListener changeListener{"VantAudioProcessorEditor"};
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> sharedLookAndFeel;
    juce::SharedResourcePointer<XEventBacklog> xEventBacklog;
    NonModalDialogContainer<juce::Component> dialogContainer;
    std::unique_ptr<VantToolTipWindow> toolTipWindow;
    VantAudioProcessor* const processor;
    Diagnostics diagnostics;
    juce::Point<int> sizeInState{-1, -1};

    NestedTimerAutoStop openGLSettingTimer;
    NestedTimerAutoStop betaNoticeTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantAudioProcessorEditor)
};

} // namespace VantLib
