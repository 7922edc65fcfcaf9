#pragma once

#include "framework/VantAudioProcessor.h"
#include "shared/NestedTimerAutoStop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The library's base of a plug-in editor: a plain component over the processor base, shown by
    the host-facing scaling wrapper.

    So far it holds what the zoom needs: its processor, its size constrainer and the points where
    OpenGL drawing is let go and taken up again around a zoom step. Message thread only.
*/
class VantAudioProcessorEditor : public juce::Component
{
public:
    /** Works on the processor when it is a VantAudioProcessor; otherwise it has none. */
    explicit VantAudioProcessorEditor (juce::AudioProcessor* processorToUse);
    ~VantAudioProcessorEditor() override;

    /** The editor's size limits, or null; the zoom keeps the wrapper within them. */
    virtual juce::ComponentBoundsConstrainer* getConstrainer() = 0;

    /** Takes up OpenGL drawing. Not drawing through OpenGL yet, the editor has nothing to do. */
    void attachOpenGL() {}

    /** Lets go of OpenGL drawing (nothing to do yet, see attachOpenGL). */
    void detachOpenGL() {}

    /** After a zoom step: OpenGL as the properties say once openGLRestartDelayMs have passed
        since the last step (the wait goes with the editor). */
    void restartOpenGLLater();
    bool isOpenGLRestartPending() const { return openGLRestartTimer.isTimerRunning(); }

    /** Attaches OpenGL when "OpenGLEnabled" is set (the processor's default when absent), else
        detaches it; without plug-in properties nothing happens. */
    void applyOpenGLSetting();

    static constexpr int openGLRestartDelayMs = 1000;

    VantAudioProcessor* getProcessor() const noexcept { return processor; }

private:
    VantAudioProcessor* const processor;
    NestedTimerAutoStop openGLRestartTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantAudioProcessorEditor)
};

} // namespace VantLib
