#pragma once

namespace VantLib
{

/** Takes an extra GUI scale factor on top of the rendering scale of an OpenGL context. */
class ExtraScaleFacorReceiver
{
public:
    virtual ~ExtraScaleFacorReceiver() = default;

    virtual void setExtraScaleFactor (double factor) = 0;
};

} // namespace VantLib
