#pragma once

namespace VantLib
{

/** What a control mixes in to say which host parameter (by index in its processor) it stands
    for; -1 when it stands for none. */
class PluginParameterAssociated
{
public:
    virtual ~PluginParameterAssociated() = default;

    int getParameterIndex() const noexcept { return parameterIndex; }
    void setParameterIndex (int newIndex) noexcept { parameterIndex = newIndex; }

private:
    int parameterIndex = -1;
};

} // namespace VantLib
