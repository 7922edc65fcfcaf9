/*
 * Drives the update callback from one of two sources, a timer or the OpenGL frames, and manages
 * the shader and vertex buffer that the frames draw with. Changing the callback or the active flag
 * passes through followUpdateCallback, which starts or stops the timer. The render lock is held
 * during frames, timer updates and state changes, so these never overlap.
 */
#include "gui/analyzer/AutoUpdateRenderer.h"

namespace VantLib
{

AutoUpdateRenderer::AutoUpdateRenderer()
{
    updateTimer.callback = [this] { runUpdateCallback(); };
}

AutoUpdateRenderer::~AutoUpdateRenderer()
{
    // The timer's callback captures this, so it has to stop before the members it uses are
    // destroyed.
    updateTimer.stopTimer();
}

void AutoUpdateRenderer::setOpenGLContext (juce::OpenGLContext* context)
{
    const juce::ScopedLock sl (renderLock);
    openGLContext = context;
}

void AutoUpdateRenderer::setOpenGLActive (bool shouldBeActive)
{
    {
        // The flag and the subclass's reaction change under one lock, so no frame can run between
        // the two.
        const juce::ScopedLock sl (renderLock);
        openGLActive = shouldBeActive;
        openGLActiveChanged();
    }

    followUpdateCallback();
}

void AutoUpdateRenderer::setUpdateCallback (std::function<void()> callback)
{
    {
        const juce::ScopedLock sl (renderLock);
        updateCallback = std::move (callback);
    }

    followUpdateCallback();
}

void AutoUpdateRenderer::setShaderSources (const MeterShaderProgram::Sources& sources)
{
    const juce::ScopedLock sl (renderLock);
    shaderSources = sources;
}

void AutoUpdateRenderer::followUpdateCallback()
{
    const juce::ScopedLock sl (renderLock);

    if (updateCallback != nullptr && ! openGLActive)
        updateTimer.startTimer (updateIntervalMs);
    else
        updateTimer.stopTimer();
}

void AutoUpdateRenderer::runUpdateCallback()
{
    // The callback runs with the lock held, so it must not wait for a thread that needs this lock.
    const juce::ScopedLock sl (renderLock);

    if (updateCallback != nullptr)
        updateCallback();
}

void AutoUpdateRenderer::newOpenGLContextCreated()
{
    using namespace juce::gl;
    const juce::ScopedLock sl (renderLock);
    auto* context = juce::OpenGLContext::getCurrentContext();

    // A shader that does not build leaves frames cleared and empty; its error text goes nowhere.
    juce::String errorText;
    meterShader =
        context != nullptr ? MeterShaderProgram::build (*context, errorText, shaderSources) : nullptr;

    // The buffer exists only alongside a shader; renderOpenGL returns before binding it when there
    // is none.
    if (meterShader != nullptr)
        glGenBuffers (1, &vertexBuffer);

    shaderReady = meterShader != nullptr;
}

void AutoUpdateRenderer::renderOpenGL()
{
    using namespace juce::gl;
    const juce::ScopedLock sl (renderLock);

    // Updating first lets this frame draw the new values, and it happens even without a shader.
    if (updateCallback != nullptr)
        updateCallback();

    // Cleared to the background, or to transparent black: any other hue would show between bars.
    const auto clearColour =
        background.getColour().getAlpha() != 0 ? background.getColour() : juce::Colours::transparentBlack;
    glClearColor (clearColour.getFloatRed(), clearColour.getFloatGreen(), clearColour.getFloatBlue(),
                  clearColour.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (meterShader == nullptr)
        return;

    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    meterShader->use();
    meterShader->getAttribute().enable();
    renderMeters (*meterShader);
    // The attribute and buffer binding are undone so that later drawing in this context does not
    // inherit them.
    meterShader->getAttribute().disable();
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void AutoUpdateRenderer::openGLContextClosing()
{
    using namespace juce::gl;
    const juce::ScopedLock sl (renderLock);
    // GL objects belong to their context and must go while it is still active. Zeroing the buffer
    // name lets the next context start afresh.
    meterShader.reset();
    shaderReady = false;

    if (vertexBuffer != 0)
        glDeleteBuffers (1, &vertexBuffer);

    vertexBuffer = 0;
}

} // namespace VantLib
