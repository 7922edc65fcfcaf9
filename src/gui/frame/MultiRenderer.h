#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <vector>

namespace VantLib
{

/** The renderer of an editor's OpenGL context: draws each registered component with its own
    renderer, in the component's place (viewport and scissor), in registration order.

    Attaching and detaching any editor's context take the process-wide lock (getOpenGLLock) for
    writing; a frame only tries it for reading and is skipped while a writer holds it, so the
    OpenGL thread never waits for the message thread. The renderer callbacks run on the OpenGL
    thread, everything else on the message thread.
*/
class MultiRenderer : public juce::OpenGLRenderer
{
public:
    struct Entry
    {
        juce::Component* component = nullptr;
        bool owned = false;         ///< deleted by clear()
        bool placeInEditor = false; ///< the editor shows it as its child
    };

    MultiRenderer() = default;
    ~MultiRenderer() override;

    /** Registers a component and the renderer that draws it. */
    void add (juce::Component* component, juce::OpenGLRenderer* renderer, bool owned, bool placeInEditor);

    /** Deletes the owned components and forgets every entry. */
    void clear();

    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    void setExtraScale (double scale) noexcept { extraScale = scale; }
    double getExtraScale() const noexcept { return extraScale; }

    /** True while a context exists for this renderer. */
    bool isActive() const noexcept { return active; }

    /** The high-resolution millisecond counter at the start of the last frame drawn. */
    double getFrameTime() const noexcept { return frameTime; }

    /** Frames left out because an attach or detach held the lock. */
    int getSkippedFrames() const noexcept { return skippedFrames; }

    /** Serialises attaching, detaching and drawing across every editor of the process. */
    static juce::ReadWriteLock& getOpenGLLock();

    /** Where an area of the target component lies in OpenGL's pixels (origin bottom-left):
        scaled, flipped against the target's height and rounded outward. */
    static juce::Rectangle<int> toViewport (juce::Rectangle<int> areaInTarget, int targetHeight,
                                            double scale);

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

private:
    std::vector<Entry> entries;
    juce::Array<juce::OpenGLRenderer*> renderers;
    juce::OpenGLContext* context = nullptr;
    std::atomic<bool> active{false};
    std::atomic<double> extraScale{1.0};
    std::atomic<double> frameTime{0.0};
    std::atomic<int> skippedFrames{0};

    JUCE_DECLARE_NON_COPYABLE (MultiRenderer)
};

} // namespace VantLib
