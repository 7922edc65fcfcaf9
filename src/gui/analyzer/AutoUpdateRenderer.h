#pragma once

#include "gui/analyzer/MeterShaderProgram.h"
#include "shared/NestedTimer.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <memory>

namespace VantLib
{

/** The renderer base of the meter arrays: a component that an OpenGL context can draw through.

    Its owner attaches a context to the component with this as the renderer; each frame then
    clears to the background colour, binds the meter shader and a vertex buffer, and lets the
    subclass draw its meters (renderMeters) under the render lock. Whether the meters are drawn
    that way or as ordinary child components is the OpenGL-active flag: stored, then applied by
    the subclass (openGLActiveChanged). Without OpenGL an update callback, when set, runs every
    33 ms on the message thread; with OpenGL it runs once per frame.
*/
class AutoUpdateRenderer : public juce::Component, public juce::OpenGLRenderer
{
public:
    AutoUpdateRenderer();
    ~AutoUpdateRenderer() override;

    /** The context the owner attached with this as its renderer (or null). */
    void setOpenGLContext (juce::OpenGLContext* context);

    /** Stores the flag, then applies it. Message thread. */
    void setOpenGLActive (bool shouldBeActive);
    bool isOpenGLActive() const noexcept { return openGLActive; }

    void setUpdateCallback (std::function<void()> callback);

    /** The shader sources the next context builds (the standard ones unless set). */
    void setShaderSources (const MeterShaderProgram::Sources& sources);

    /** Whether the current context has a working meter shader. */
    bool hasShader() const noexcept { return shaderReady.load(); }

    /** The timer that runs the update callback without OpenGL. */
    NestedTimer& getUpdateTimer() noexcept { return updateTimer; }

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    static constexpr int updateIntervalMs = 33;

protected:
    /** Draws the meters with the shader in use and the vertex buffer bound; OpenGL thread,
        under the render lock. */
    virtual void renderMeters (const MeterShaderProgram& shader) = 0;

    /** Makes the components follow the OpenGL-active flag; message thread, under the lock. */
    virtual void openGLActiveChanged() = 0;

    /** Guards the subclass's drawing state; the OpenGL frames hold it. */
    juce::CriticalSection renderLock;

    juce::OpenGLContext* openGLContext = nullptr;
    bool openGLActive = false;
    SkinColourReference background{"_NOCOLOURID", juce::Colours::transparentWhite};

private:
    void runUpdateCallback();
    void followUpdateCallback();

    std::function<void()> updateCallback;
    NestedTimer updateTimer;
    MeterShaderProgram::Sources shaderSources = MeterShaderProgram::standardSources();
    std::unique_ptr<MeterShaderProgram> meterShader;
    GLuint vertexBuffer = 0;
    std::atomic<bool> shaderReady{false};

    JUCE_DECLARE_NON_COPYABLE (AutoUpdateRenderer)
};

} // namespace VantLib
