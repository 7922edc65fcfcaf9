/*
 * Draws several components through one OpenGL context. add fills two lists that share an index,
 * one with components and one with their renderers; each frame walks both, turns a component's
 * bounds into OpenGL pixels and lets its renderer draw there. The context callbacks are passed on
 * to each renderer, and the context pointer is kept only between creation and closing. Closing
 * leaves the entries registered, while clear empties them.
 */
#include "gui/frame/MultiRenderer.h"

#include "gui/analyzer/ExtraScaleFacorReceiver.h"

#include <cmath>
#include <limits>

namespace VantLib
{
namespace
{
// Converting a double outside int's range is undefined in C++, so the value is limited first. NaN
// has no place in a range and becomes 0.
int saturatedToInt (double value)
{
    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();

    if (std::isnan (value))
        return 0;

    return (int) juce::jlimit (lowest, highest, value);
}
} // namespace

MultiRenderer::~MultiRenderer()
{
    clear();
}

void MultiRenderer::add (juce::Component* component, juce::OpenGLRenderer* renderer, bool owned,
                         bool placeInEditor)
{
    // Both lists must grow together, since renderOpenGL pairs them by index. An entry with a null
    // component or renderer keeps its place but is not drawn.
    entries.push_back ({component, owned, placeInEditor});
    renderers.add (renderer);
}

void MultiRenderer::clear()
{
    // Both lists are emptied before anything is deleted, so a component's destructor that looks in
    // here finds no pointer to itself.
    auto toDelete = std::move (entries);
    entries.clear();
    renderers.clear();

    for (auto& entry : toDelete)
        if (entry.owned)
            delete entry.component;
}

juce::ReadWriteLock& MultiRenderer::getOpenGLLock()
{
    static juce::ReadWriteLock lock;
    return lock;
}

juce::Rectangle<int> MultiRenderer::toViewport (juce::Rectangle<int> areaInTarget, int targetHeight,
                                                double scale)
{
    // An area at 10, 20 of 30 by 40 in a target 100 high at scale 1.25 has edges 12.5 and 50
    // across, 50 and 100 up. Rounded outward, that is x 12, y 50, width 38 and height 50.
    const auto left = (double) areaInTarget.getX() * scale;
    const auto right = (double) areaInTarget.getRight() * scale;
    const auto targetTop = (double) targetHeight * scale;
    const auto bottom = targetTop - (double) areaInTarget.getBottom() * scale;
    const auto top = targetTop - (double) areaInTarget.getY() * scale;

    const auto x = saturatedToInt (std::floor (left));
    const auto y = saturatedToInt (std::floor (bottom));
    // The difference of two limited ints can exceed int, so it is taken in 64 bits and limited
    // again.
    const auto width = (juce::int64) saturatedToInt (std::ceil (right)) - x;
    const auto height = (juce::int64) saturatedToInt (std::ceil (top)) - y;

    return {x, y, saturatedToInt ((double) juce::jmax<juce::int64> (0, width)),
            saturatedToInt ((double) juce::jmax<juce::int64> (0, height))};
}

void MultiRenderer::newOpenGLContextCreated()
{
    active = true;
    context = juce::OpenGLContext::getCurrentContext();

    for (auto* renderer : renderers)
        if (renderer != nullptr)
            renderer->newOpenGLContextCreated();
}

void MultiRenderer::renderOpenGL()
{
    // Held until the frame ends, so a writer waits for a frame already being drawn.
    const juce::ScopedTryReadLock lock (getOpenGLLock());

    if (! lock.isLocked())
    {
        ++skippedFrames;
        return;
    }

    frameTime = juce::Time::getMillisecondCounterHiRes();

    auto* target = context != nullptr ? context->getTargetComponent() : nullptr;

    if (target == nullptr)
        return;

    using namespace juce::gl;
    const auto scale = context->getRenderingScale() * extraScale;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto* component = entries[i].component;
        auto* renderer = renderers[(int) i];

        if (component == nullptr || renderer == nullptr)
            continue;

        // Set before the renderer runs, so the component draws this frame with the same extra
        // scale as its viewport.
        if (auto* receiver = dynamic_cast<ExtraScaleFacorReceiver*> (component))
            receiver->setExtraScaleFactor (extraScale);

        const auto area = target->getLocalArea (component, component->getLocalBounds());
        const auto viewport = toViewport (area, target->getHeight(), scale);

        glViewport (viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());
        // The viewport does not confine glClear, but the scissor does: without it one renderer's
        // clear would wipe what the others drew.
        glScissor (viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());
        glEnable (GL_SCISSOR_TEST);
        renderer->renderOpenGL();
        glDisable (GL_SCISSOR_TEST);
    }
}

void MultiRenderer::openGLContextClosing()
{
    // The renderers go first, while the context still exists for releasing their OpenGL objects.
    for (auto* renderer : renderers)
        if (renderer != nullptr)
            renderer->openGLContextClosing();

    context = nullptr;
    active = false;
}

} // namespace VantLib
