#pragma once

#include <juce_opengl/juce_opengl.h>

#include <functional>

namespace VantLib
{

/** A hidden 1 x 1 component that tries the editor's OpenGL context once, before the first real
    attachment on a machine. When the context comes up, the result reaches the message thread:
    the context is taken off the checker and the callback runs with true. A context that never
    comes up never reports; deleting the checker lets the context go.
*/
class GLAvailabilityChecker : public juce::Component, public juce::OpenGLRenderer
{
public:
    /** Makes itself the context's renderer and attaches the context to itself. */
    GLAvailabilityChecker (juce::OpenGLContext& contextToTry, std::function<void (bool)> onResult);
    ~GLAvailabilityChecker() override;

    /** Whether a context of this pixel format can be made on the display the editors use (the
        one DISPLAY names, as JUCE opens it): the X server answers for GLX and offers a
        framebuffer configuration that fits. JUCE's context dereferences a missing configuration
        on its OpenGL thread, so nothing may be attached without it. Message thread. */
    static bool canCreateContext (const juce::OpenGLPixelFormat& format);

    void newOpenGLContextCreated() override;
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

private:
    /** Message thread: frees the context, then hands the result on. The callback is taken out of
        the checker first, so it may delete the checker. */
    void report (bool result);
    void releaseContext();

    juce::OpenGLContext& context;
    std::function<void (bool)> resultCallback;
    juce::Component::SafePointer<GLAvailabilityChecker> safeThis{this};

    JUCE_DECLARE_NON_COPYABLE (GLAvailabilityChecker)
};

} // namespace VantLib
