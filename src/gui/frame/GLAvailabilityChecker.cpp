#include "gui/frame/GLAvailabilityChecker.h"

namespace VantLib
{

GLAvailabilityChecker::GLAvailabilityChecker (juce::OpenGLContext& contextToTry,
                                              std::function<void (bool)> onResult)
    : context (contextToTry)
    , resultCallback (std::move (onResult))
{
    setBounds (0, 0, 1, 1);
    context.setRenderer (this);
    context.attachTo (*this);
}

GLAvailabilityChecker::~GLAvailabilityChecker()
{
    releaseContext();
}

void GLAvailabilityChecker::newOpenGLContextCreated()
{
    // The OpenGL thread: only the pointer made on the message thread is copied here.
    juce::MessageManager::callAsync (
        [checker = safeThis]
        {
            if (auto* stillThere = checker.getComponent())
                stillThere->report (true);
        });
}

void GLAvailabilityChecker::report (bool result)
{
    auto callback = std::move (resultCallback);
    resultCallback = nullptr;
    releaseContext();

    if (callback != nullptr)
        callback (result);
}

void GLAvailabilityChecker::releaseContext()
{
    if (context.getTargetComponent() == this)
        context.detach();

    if (context.getTargetComponent() == nullptr)
        context.setRenderer (nullptr);
}

} // namespace VantLib
