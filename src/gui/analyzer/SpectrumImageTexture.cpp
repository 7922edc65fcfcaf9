/*
 * Puts an image rendered on the CPU on screen as one textured quad. The constructor builds the
 * shader program, the vertex buffer and the texture; upload copies an image into a power-of-two
 * pixel buffer and loads that into the texture; draw paints the quad, reading just the part of the
 * texture that the image fills. A null program marks a failed build, and both upload and draw
 * return early on it. An upload has to come first for draw to show something.
 */
#include "gui/analyzer/SpectrumImageTexture.h"

#include <cstring>

namespace VantLib
{
namespace
{
/** The quad over the viewport, as a triangle strip, in coordinates 0..1 with y downwards. */
constexpr GLfloat quadVertices[] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};

std::unique_ptr<juce::OpenGLShaderProgram> buildProgram (juce::OpenGLContext& context,
                                                         const SpectrumImageTexture::ShaderSources& sources)
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);

    // The translation adapts the old-style GLSL of the sources to contexts that demand the newer
    // syntax. The chain stops at the first step that fails, and the caller then gets null.
    if (program->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (sources.vertex)) &&
        program->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (sources.fragment)) &&
        program->link())
        return program;

    return {};
}

std::unique_ptr<juce::OpenGLShaderProgram::Uniform> findUniform (const juce::OpenGLShaderProgram& program,
                                                                 const char* name)
{
    // A uniform that the GLSL compiler drops as unused has a negative ID. The result is null then,
    // so callers check it before setting a value.
    if (program.getUniformIDFromName (name) < 0)
        return {};

    return std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, name);
}
} // namespace

// The uniform names must match those the constructor looks up. With a y scaling of 0.586, the
// quad's top edge (y = 0) reads at 0.586 + 0.414 = 1 and its bottom edge (y = 1) at 0.414.
SpectrumImageTexture::ShaderSources SpectrumImageTexture::standardShaders()
{
    // The texture's origin is at its bottom left and the image fills its top part: the lookup is
    // flipped, scaled to the image's share and raised by what the image leaves free below it.
    return {"attribute vec2 vertexPos2D;\n"
            "uniform vec2 lookupScaling;\n"
            "varying vec2 textureLookupPos;\n"
            "vec2 jucePosToGLPos (vec2 pos) { return vec2 (2.0 * pos.x - 1.0, 1.0 - 2.0 * pos.y); }\n"
            "void main()\n"
            "{\n"
            "    textureLookupPos = vec2 (vertexPos2D.x, 1.0 - vertexPos2D.y) * lookupScaling;\n"
            "    textureLookupPos.y += 1.0 - lookupScaling.y;\n"
            "    gl_Position = vec4 (jucePosToGLPos (vertexPos2D), 0.0, 1.0);\n"
            "}\n",
            "varying vec2 textureLookupPos;\n"
            "uniform sampler2D backgroundImage;\n"
            "void main()\n"
            "{\n"
            "    gl_FragColor = texture2D (backgroundImage, textureLookupPos);\n"
            "}\n"};
}

SpectrumImageTexture::SpectrumImageTexture (juce::OpenGLContext& context, const ShaderSources& sources)
    : program (buildProgram (context, sources))
{
    using namespace juce::gl;

    if (program == nullptr)
        return;

    // OpenGL sets uniforms on the program in use, so this has to precede setting the sampler
    // below.
    program->use();
    lookupScaling = findUniform (*program, "lookupScaling");
    vertexPosition = std::make_unique<VertexPos2DAttribute> (*program);

    glGenBuffers (1, &vertexBuffer);
    texture = std::make_unique<juce::OpenGLTexture>();

    if (const auto image = findUniform (*program, "backgroundImage"))
        image->set ((GLint) textureUnit);

    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (quadVertices), quadVertices, GL_STATIC_DRAW);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

SpectrumImageTexture::~SpectrumImageTexture()
{
    // The name is still 0 when the shader could not be built. Deleting needs the context to be
    // active.
    if (vertexBuffer != 0)
        juce::gl::glDeleteBuffers (1, &vertexBuffer);
}

void SpectrumImageTexture::upload (const juce::Image& image)
{
    if (program == nullptr || ! image.isValid())
        return;

    const int width = image.getWidth(), height = image.getHeight();
    // An 800 x 300 image, for example, gets a 1024 x 512 texture.
    const int paddedWidth = juce::nextPowerOfTwo (width), paddedHeight = juce::nextPowerOfTwo (height);

    // Kept between frames: the texture's pixels only move when the size changes.
    if (paddedWidth != textureWidth || paddedHeight != textureHeight)
    {
        textureWidth = paddedWidth;
        textureHeight = paddedHeight;
        uploadPixels.calloc ((size_t) textureWidth * (size_t) textureHeight);
    }

    // Bottom-up rows, the image's top row in the texture's top row.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    // With 300 rows in a 512-row texture, row 0 lands in buffer row 511 and row 299 in row 212.
    // Rows are copied as PixelARGB, so the image must be in ARGB format.
    for (int y = 0; y < height; ++y)
        std::memcpy (uploadPixels + (size_t) (textureHeight - 1 - y) * (size_t) textureWidth,
                     pixels.getLinePointer (y), (size_t) width * sizeof (juce::PixelARGB));

    texture->loadARGB (uploadPixels, textureWidth, textureHeight);
    // The image's share of the texture, which draw passes to the shader: 800 / 1024 = 0.781 and
    // 300 / 512 = 0.586.
    scaleX = (float) width / (float) textureWidth;
    scaleY = (float) height / (float) textureHeight;
    imageLoaded = true;
}

void SpectrumImageTexture::draw()
{
    using namespace juce::gl;

    if (program == nullptr || ! imageLoaded)
        return;

    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    program->use();

    if (lookupScaling != nullptr)
        lookupScaling->set (scaleX, scaleY);

    glActiveTexture ((GLenum) (GL_TEXTURE0 + textureUnit));
    texture->bind();
    // An OpenGL vertex attribute reads from the buffer bound when its pointer is set, hence the
    // binding before enable.
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    vertexPosition->enable();
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    vertexPosition->disable();
    texture->unbind();
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void SpectrumImageTexture::clear (juce::Colour colour)
{
    using namespace juce::gl;
    glClearColor (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                  colour.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

} // namespace VantLib
