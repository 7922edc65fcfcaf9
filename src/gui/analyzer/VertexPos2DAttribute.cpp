/*
 * Looks up a shader's vertexPos2D input once and switches its array on or off on request, doing
 * nothing when the program has no such input.
 */
#include "gui/analyzer/VertexPos2DAttribute.h"

namespace VantLib
{

VertexPos2DAttribute::VertexPos2DAttribute (const juce::OpenGLShaderProgram& program)
{
    if (juce::gl::glGetAttribLocation (program.getProgramID(), "vertexPos2D") >= 0)
        location = std::make_unique<juce::OpenGLShaderProgram::Attribute> (program, "vertexPos2D");
}

void VertexPos2DAttribute::enable() const
{
    using namespace juce::gl;

    if (location == nullptr)
        return;

    // The null pointer means offset 0 into the array buffer bound at this moment, so bind that
    // first.
    glVertexAttribPointer (location->attributeID, 2, GL_FLOAT, GL_FALSE, 2 * sizeof (GLfloat), nullptr);
    glEnableVertexAttribArray (location->attributeID);
}

void VertexPos2DAttribute::disable() const
{
    if (location != nullptr)
        juce::gl::glDisableVertexAttribArray (location->attributeID);
}

} // namespace VantLib
