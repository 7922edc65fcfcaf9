#pragma once

#include "gui/analyzer/VertexPos2DAttribute.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>

namespace VantLib
{

/** The meters' shader: positions 0..1 with the origin at the top left (as component
    coordinates) in the attribute "vertexPos2D", and a colour that is "upperColour" above the
    height "colourThreshold" and "lowerColour" below it. OpenGL thread only. */
class MeterShaderProgram : public juce::OpenGLShaderProgram
{
public:
    struct Sources
    {
        juce::String vertex;
        juce::String fragment;
    };

    static Sources standardSources();

    /** Compiles and links the sources in the current context (through JUCE's translation to the
        context's GLSL version); null, with the error text, when that fails. */
    static std::unique_ptr<MeterShaderProgram> build (juce::OpenGLContext& openGLContext,
                                                      juce::String& errorText,
                                                      const Sources& sources = standardSources());

    /** Draws in one colour (both colours the same). */
    void setColour (juce::Colour colour) const;

    const VertexPos2DAttribute& getAttribute() const noexcept { return *attribute; }

private:
    explicit MeterShaderProgram (juce::OpenGLContext& openGLContext);

    std::unique_ptr<Uniform> findUniform (const char* name) const;

    std::unique_ptr<Uniform> upperColour, lowerColour, colourThreshold;
    std::unique_ptr<VertexPos2DAttribute> attribute;
};

} // namespace VantLib
