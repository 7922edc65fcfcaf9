#pragma once

#include "gui/analyzer/VertexPos2DAttribute.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>

namespace VantLib
{

/** Shows a rendered spectrum image through OpenGL: uploads it as a texture and draws it over the
    whole viewport with a small shader of its own. Lives on the OpenGL thread, from the context's
    creation to its closing, with the context active.

    Textures have power-of-two sizes, the image filling their top left part; the shader reads only
    that part, so any image size fills the viewport exactly.
*/
class SpectrumImageTexture
{
public:
    struct ShaderSources
    {
        juce::String vertex;
        juce::String fragment;
    };

    /** The shader the display draws with. */
    static ShaderSources standardShaders();

    /** Builds the shader, the vertex buffer and an empty texture in the current context. When the
        shader does not compile or link, nothing is built and draw does nothing. */
    explicit SpectrumImageTexture (juce::OpenGLContext& context,
                                   const ShaderSources& sources = standardShaders());
    ~SpectrumImageTexture();

    bool hasShader() const noexcept { return program != nullptr; }
    bool hasImage() const noexcept { return imageLoaded; }

    /** Loads an image into the texture. */
    void upload (const juce::Image& image);

    /** Draws the texture over the viewport (nothing without a shader or an image). */
    void draw();

    /** Clears colour, depth and stencil buffers to a colour. */
    static void clear (juce::Colour colour);

    static constexpr int textureUnit = 0;

private:
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> lookupScaling;
    std::unique_ptr<VertexPos2DAttribute> vertexPosition;
    GLuint vertexBuffer = 0;
    std::unique_ptr<juce::OpenGLTexture> texture;

    juce::HeapBlock<juce::PixelARGB> uploadPixels;
    int textureWidth = 0, textureHeight = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    bool imageLoaded = false;

    JUCE_DECLARE_NON_COPYABLE (SpectrumImageTexture)
};

} // namespace VantLib
