#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_opengl/juce_opengl.h>

#include <vector>

namespace VantLib
{

class MeterShaderProgram;

/** A frame description: an ordered list of coloured layers of rectangles, ellipses, diamonds and
    a polyline, which the subclass fills in render and which is then drawn either through
    juce::Graphics (paintLayers) or through OpenGL (renderOpenGL). Both draw from the same
    description, so both give the same picture.

    The layers and their shape lists keep their storage from frame to frame (beginFrame only
    empties them): a steady picture is described without allocating. Everything is guarded by the
    render lock, which the drawing holds while it builds and draws a frame.
*/
class TwoDRender
{
public:
    struct Layer
    {
        juce::Colour colour;
        std::vector<juce::Rectangle<float>> rectangles;
        std::vector<juce::Rectangle<float>> ellipses; ///< filled as the inscribed ellipse
        std::vector<juce::Rectangle<float>> diamonds; ///< filled turned by 45 degrees about the centre
        std::vector<juce::Point<float>> polyline;     ///< stroked; a point with a NaN x starts a new line
    };

    TwoDRender() = default;
    virtual ~TwoDRender() = default;

    /** Fills the layers for one frame, by calling newLayer and the add functions on target. */
    virtual void render (TwoDRender& target);

    /** Empties every layer (keeping its storage), makes sure one layer exists (black on a new
        list) and makes layer 0 the current one. */
    void beginFrame();

    /** Makes the next layer current (reusing one that exists) and gives it the colour. */
    void newLayer (juce::Colour colour);

    /** Adds to the current layer; rectangles, ellipses and diamonds only with a positive size. */
    void addRectangle (float x, float y, float w, float h);
    void addEllipse (float x, float y, float w, float h);
    void addDiamond (float x, float y, float w, float h);
    void addPolylinePoint (float x, float y);

    /** Describes one frame of a drawing area of the given size: beginFrame, then render. */
    void buildFrame (int drawingWidth, int drawingHeight);

    /** Builds a frame for a drawing area as wide as given and draws it in the context. */
    void paintLayers (juce::Graphics& g, int drawingWidth, int drawingHeight);

    /** Builds a frame and draws it through OpenGL with the meter shader, shifted by the offset,
        into a viewport of renderWidth x renderHeight (the whole renderer's size). OpenGL thread,
        with the shader's program in use and the array buffer bound. */
    void renderOpenGL (int xOffset, int yOffset, int renderWidth, int renderHeight,
                       const MeterShaderProgram& shader);

    /** The layers of the last frame (the current one and those before it); read under the lock. */
    int getNumLayersInFrame() const noexcept { return currentLayer + 1; }
    const Layer& getLayer (int index) const { return layers[(size_t) index]; }

    juce::CriticalSection& getRenderLock() noexcept { return renderLock; }

protected:
    int width = -1, height = -1; ///< the drawing area of the last frame

private:
    Layer& current() { return layers[(size_t) currentLayer]; }
    void drawVertices (GLenum mode);

    std::vector<Layer> layers;
    int currentLayer = 0;
    std::vector<GLfloat> vertices; ///< scratch for OpenGL, kept between frames
    juce::CriticalSection renderLock;

    JUCE_DECLARE_NON_COPYABLE (TwoDRender)
};

} // namespace VantLib
