/*
 * Holds the GLSL sources of a two-colour fill and builds the program from them. build compiles
 * both shaders, links, and then looks up the uniforms and the attribute, whose locations exist
 * only after linking. setColour writes the uniforms into the program that is current, so use() has
 * to come first.
 */
#include "gui/analyzer/MeterShaderProgram.h"

namespace VantLib
{

MeterShaderProgram::Sources MeterShaderProgram::standardSources()
{
    // Maps (0, 0) to the top left corner (-1, 1) of clip space and (1, 1) to the bottom right (1,
    // -1). yPos runs against y, 0 at the bottom and 1 at the top, so it compares as a height.
    return {"attribute vec2 vertexPos2D;\n"
            "varying float yPos;\n"
            "vec2 jucePosToGLPos (vec2 pos) { return vec2 (pos.x * 2.0 - 1.0, pos.y * -2.0 + 1.0); }\n"
            "void main()\n"
            "{\n"
            "    yPos = 1.0 - vertexPos2D.y;\n"
            "    gl_Position = vec4 (jucePosToGLPos (vertexPos2D), 0.0, 1.0);\n"
            "}\n",
            "varying float yPos;\n"
            "uniform vec4 upperColour;\n"
            "uniform vec4 lowerColour;\n"
            "uniform float colourThreshold;\n"
            "void main()\n"
            "{\n"
            "    gl_FragColor = yPos > colourThreshold ? upperColour : lowerColour;\n"
            "}\n"};
}

MeterShaderProgram::MeterShaderProgram (juce::OpenGLContext& openGLContext)
    : juce::OpenGLShaderProgram (openGLContext)
{
}

std::unique_ptr<MeterShaderProgram> MeterShaderProgram::build (juce::OpenGLContext& openGLContext,
                                                               juce::String& errorText,
                                                               const Sources& sources)
{
    std::unique_ptr<MeterShaderProgram> shader (new MeterShaderProgram (openGLContext));

    // The first failing step ends the chain, so getLastError tells about that step.
    if (! (shader->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (sources.vertex)) &&
           shader->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (sources.fragment)) &&
           shader->link()))
    {
        errorText = shader->getLastError();
        return {};
    }

    shader->use();
    shader->upperColour = shader->findUniform ("upperColour");
    shader->lowerColour = shader->findUniform ("lowerColour");
    shader->colourThreshold = shader->findUniform ("colourThreshold");
    shader->attribute = std::make_unique<VertexPos2DAttribute> (*shader);
    return shader;
}

std::unique_ptr<juce::OpenGLShaderProgram::Uniform> MeterShaderProgram::findUniform (const char* name) const
{
    // A GLSL compiler may drop a uniform that does not affect the result, and custom sources may
    // lack one. Such a name yields null, which setColour skips.
    if (getUniformIDFromName (name) < 0)
        return {};

    return std::make_unique<Uniform> (*this, name);
}

void MeterShaderProgram::setColour (juce::Colour colour) const
{
    for (const auto* uniform : {upperColour.get(), lowerColour.get()})
        if (uniform != nullptr)
            uniform->set (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                          colour.getFloatAlpha());

    if (colourThreshold != nullptr)
        colourThreshold->set (0.5f);
}

} // namespace VantLib
