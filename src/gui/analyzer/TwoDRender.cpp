/*
 * Records a frame as coloured layers of shapes, then replays it through juce::Graphics or as
 * OpenGL triangles. Both drawing calls first run buildFrame, which empties the layers and lets the
 * subclass's render refill them, and then walk from layer 0 to the current one, so later layers
 * cover earlier ones. Within a layer the order is fixed: rectangles, ellipses, diamonds, then the
 * polyline. The render lock is re-entrant, which lets these calls nest while holding it.
 */
#include "gui/analyzer/TwoDRender.h"

#include "gui/analyzer/MeterShaderProgram.h"

#include <cmath>

namespace VantLib
{

void TwoDRender::render (TwoDRender&) {}

void TwoDRender::beginFrame()
{
    const juce::ScopedLock sl (renderLock);

    for (auto& layer : layers)
    {
        layer.rectangles.clear();
        layer.ellipses.clear();
        layer.diamonds.clear();
        layer.polyline.clear();
    }

    // Layer 0 stays in the list from then on and newLayer only colours the layers after it, so
    // shapes added before the first newLayer are black. A render that starts with newLayer leaves
    // layer 0 empty, and it draws nothing.
    if (layers.empty())
        layers.push_back ({juce::Colours::black, {}, {}, {}, {}});

    currentLayer = 0;
}

void TwoDRender::newLayer (juce::Colour colour)
{
    const juce::ScopedLock sl (renderLock);
    ++currentLayer;

    // beginFrame has to come first: with layer 0 in place, currentLayer is at most layers.size()
    // here, so an appended layer gets exactly that index.
    if ((size_t) currentLayer < layers.size())
        current().colour = colour;
    else
        layers.push_back ({colour, {}, {}, {}, {}});
}

void TwoDRender::addRectangle (float x, float y, float w, float h)
{
    const juce::ScopedLock sl (renderLock);

    // A NaN size fails this comparison too and is dropped.
    if (w > 0.0f && h > 0.0f)
        current().rectangles.push_back ({x, y, w, h});
}

void TwoDRender::addEllipse (float x, float y, float w, float h)
{
    const juce::ScopedLock sl (renderLock);

    if (w > 0.0f && h > 0.0f)
        current().ellipses.push_back ({x, y, w, h});
}

void TwoDRender::addDiamond (float x, float y, float w, float h)
{
    const juce::ScopedLock sl (renderLock);

    if (w > 0.0f && h > 0.0f)
        current().diamonds.push_back ({x, y, w, h});
}

void TwoDRender::addPolylinePoint (float x, float y)
{
    const juce::ScopedLock sl (renderLock);
    current().polyline.push_back ({x, y});
}

void TwoDRender::buildFrame (int drawingWidth, int drawingHeight)
{
    const juce::ScopedLock sl (renderLock);
    // Set before render runs, since the subclass can read the drawing area's size there.
    width = drawingWidth;
    height = drawingHeight;
    beginFrame();
    render (*this);
}

void TwoDRender::paintLayers (juce::Graphics& g, int drawingWidth, int drawingHeight)
{
    const juce::ScopedLock sl (renderLock);
    buildFrame (drawingWidth, drawingHeight);

    // Stops at currentLayer, because the list can still hold emptied layers of an earlier, longer
    // frame.
    for (int i = 0; i <= currentLayer; ++i)
    {
        const auto& layer = layers[(size_t) i];
        g.setColour (layer.colour);

        for (const auto& r : layer.rectangles)
            g.fillRect (r);

        for (const auto& e : layer.ellipses)
            g.fillEllipse (e);

        for (const auto& d : layer.diamonds)
        {
            // Restores the transform after each diamond; otherwise the turns would add up and tilt
            // everything drawn later.
            const juce::Graphics::ScopedSaveState state (g);
            g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 4.0f,
                                                             d.getCentreX(), d.getCentreY()));
            g.fillRect (d);
        }

        if (layer.polyline.empty())
            continue;

        juce::Path path;
        bool startsLine = true;

        for (const auto& p : layer.polyline)
        {
            if (std::isnan (p.x))
            {
                startsLine = true;
                continue;
            }

            if (startsLine)
                path.startNewSubPath (p);
            else
                path.lineTo (p);

            startsLine = false;
        }

        g.strokePath (
            path, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void TwoDRender::renderOpenGL (int xOffset, int yOffset, int renderWidth, int renderHeight,
                               const MeterShaderProgram& shader)
{
    using namespace juce::gl;
    const juce::ScopedLock sl (renderLock);

    if (renderWidth <= 0 || renderHeight <= 0)
        return;

    buildFrame (renderWidth, renderHeight);

    const float a = (float) xOffset, b = (float) yOffset;
    const float sx = 1.0f / (float) renderWidth, sy = 1.0f / (float) renderHeight;
    // Scales pixels to fractions of the viewport, with y still running downwards: in a viewport
    // 200 pixels wide, x = 50 with an offset of 50 becomes 0.5.
    const auto put = [&] (float x, float y)
    {
        vertices.push_back ((x + a) * sx);
        vertices.push_back ((y + b) * sy);
    };

    // A regular polygon as a fan of triangles around its centre.
    const auto polygon = [&] (const juce::Rectangle<float>& box, int corners, float radiusScale)
    {
        const float cx = box.getCentreX(), cy = box.getCentreY();
        const float rx = box.getWidth() * 0.5f * radiusScale, ry = box.getHeight() * 0.5f * radiusScale;
        const float step = juce::MathConstants<float>::twoPi / (float) corners;

        for (int k = 0; k < corners; ++k)
        {
            put (cx, cy);
            put (std::cos ((float) k * step) * rx + cx, std::sin ((float) k * step) * ry + cy);
            put (std::cos ((float) (k + 1) * step) * rx + cx, std::sin ((float) (k + 1) * step) * ry + cy);
        }
    };

    for (int i = 0; i <= currentLayer; ++i)
    {
        const auto& layer = layers[(size_t) i];
        shader.setColour (layer.colour);
        vertices.clear();

        for (const auto& r : layer.rectangles)
        {
            put (r.getX(), r.getY());
            put (r.getX(), r.getBottom());
            put (r.getRight(), r.getBottom());
            put (r.getX(), r.getY());
            put (r.getRight(), r.getBottom());
            put (r.getRight(), r.getY());
        }

        for (const auto& e : layer.ellipses)
            polygon (e, 16, 1.0f);

        // The corners of a square turned by 45 degrees lie on the circle through its corners.
        for (const auto& d : layer.diamonds)
            polygon (d, 4, juce::MathConstants<float>::sqrt2);

        drawVertices (GL_TRIANGLES);

        // Each line as two crossing strips, one vertex pair per point.
        for (const float slant : {1.0f, -1.0f})
        {
            vertices.clear();

            for (const auto& p : layer.polyline)
            {
                if (std::isnan (p.x))
                {
                    drawVertices (GL_TRIANGLE_STRIP);
                    vertices.clear();
                    continue;
                }

                // For a point at (10, 20) the first pass gives (9, 19) and (11, 21), the second
                // (9, 21) and (11, 19). A line running along one of these diagonals flattens one
                // strip to nothing, and the other still shows it.
                put (p.x - 1.0f, p.y - slant);
                put (p.x + 1.0f, p.y + slant);
            }

            drawVertices (GL_TRIANGLE_STRIP);
        }
    }
}

void TwoDRender::drawVertices (GLenum mode)
{
    using namespace juce::gl;

    if (vertices.empty())
        return;

    // Replaces the buffer's contents on each call, so vertices can be refilled straight
    // afterwards. The floats are x, y pairs, the layout VertexPos2DAttribute::enable describes,
    // hence half as many vertices as floats.
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (vertices.size() * sizeof (GLfloat)), vertices.data(),
                  GL_DYNAMIC_DRAW);
    glDrawArrays (mode, 0, (GLsizei) (vertices.size() / 2));
}

} // namespace VantLib
