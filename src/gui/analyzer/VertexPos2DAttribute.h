#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>

namespace VantLib
{

/** The two-float vertex position attribute "vertexPos2D" of a shader program, read from the
    bound vertex buffer (8 bytes per vertex, not normalised). Use it on the OpenGL thread. */
class VertexPos2DAttribute
{
public:
    /** Finds the attribute in a linked program; a program without it gives an absent one. */
    explicit VertexPos2DAttribute (const juce::OpenGLShaderProgram& program);

    bool isPresent() const noexcept { return location != nullptr; }

    /** Points the attribute at the bound vertex buffer and enables it (nothing when absent). */
    void enable() const;
    void disable() const;

private:
    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> location;
};

} // namespace VantLib
