/*
 * Answers whether OpenGL can be used in two ways: canCreateContext() asks the X server over a
 * short connection of its own, and an instance attaches the real context and waits for it to come
 * up. That news arrives on the OpenGL thread and is posted to report() on the message thread,
 * which gives the context back before it calls the callback. The context is held by reference and
 * must outlive the checker.
 */
#include "gui/frame/GLAvailabilityChecker.h"

// Xlib's macros (None, Bool, Status, ...) stay in this file: it is kept out of unity batches.
#include <GL/glx.h>

namespace VantLib
{

GLAvailabilityChecker::GLAvailabilityChecker (juce::OpenGLContext& contextToTry,
                                              std::function<void (bool)> onResult)
    : context (contextToTry)
    , resultCallback (std::move (onResult))
{
    // JUCE makes the native context only for a component that has an area, so the size cannot be
    // zero.
    setBounds (0, 0, 1, 1);
    // JUCE wants the renderer set before the context is attached.
    context.setRenderer (this);
    context.attachTo (*this);
}

GLAvailabilityChecker::~GLAvailabilityChecker()
{
    releaseContext();
}

bool GLAvailabilityChecker::canCreateContext (const juce::OpenGLPixelFormat& format)
{
    auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (name.isEmpty())
        name = ":0.0";

    auto* display = XOpenDisplay (name.toRawUTF8());

    if (display == nullptr)
        return false;

    int errorBase = 0, eventBase = 0;
    auto fits = false;

    if (glXQueryExtension (display, &errorBase, &eventBase))
    {
        // The attributes JUCE asks for, without its optional multisampling ones.
        const int attributes[] = {GLX_RENDER_TYPE,
                                  GLX_RGBA_BIT,
                                  GLX_DOUBLEBUFFER,
                                  True,
                                  GLX_RED_SIZE,
                                  format.redBits,
                                  GLX_GREEN_SIZE,
                                  format.greenBits,
                                  GLX_BLUE_SIZE,
                                  format.blueBits,
                                  GLX_ALPHA_SIZE,
                                  format.alphaBits,
                                  GLX_DEPTH_SIZE,
                                  format.depthBufferBits,
                                  GLX_STENCIL_SIZE,
                                  format.stencilBufferBits,
                                  GLX_ACCUM_RED_SIZE,
                                  format.accumulationBufferRedBits,
                                  GLX_ACCUM_GREEN_SIZE,
                                  format.accumulationBufferGreenBits,
                                  GLX_ACCUM_BLUE_SIZE,
                                  format.accumulationBufferBlueBits,
                                  GLX_ACCUM_ALPHA_SIZE,
                                  format.accumulationBufferAlphaBits,
                                  None};
        int count = 0;

        // GLX takes the colour sizes as minimums, so a request for 8 red bits also accepts a
        // configuration with 10. Null means that nothing fits; otherwise the array belongs to the
        // caller.
        if (auto* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count))
        {
            fits = count > 0;
            XFree (configs);
        }
    }

    XCloseDisplay (display);
    return fits;
}

void GLAvailabilityChecker::newOpenGLContextCreated()
{
    // The OpenGL thread: only the pointer made on the message thread is copied here.
    juce::MessageManager::callAsync (
        [checker = safeThis]
        {
            // Null when the checker was deleted between the posting and this call; the result is
            // then dropped.
            if (auto* stillThere = checker.getComponent())
                stillThere->report (true);
        });
}

void GLAvailabilityChecker::report (bool result)
{
    // A moved-from std::function has no defined content, so the member is set to null as well; a
    // second report then calls nothing. The context is released first so that the callback can
    // attach it elsewhere.
    auto callback = std::move (resultCallback);
    resultCallback = nullptr;
    releaseContext();

    if (callback != nullptr)
        callback (result);
}

void GLAvailabilityChecker::releaseContext()
{
    // The context may be attached to another component by now, and that attachment is left alone.
    // The renderer is cleared only once nothing is attached, as JUCE does not allow changing it
    // before.
    if (context.getTargetComponent() == this)
        context.detach();

    if (context.getTargetComponent() == nullptr)
        context.setRenderer (nullptr);
}

} // namespace VantLib
