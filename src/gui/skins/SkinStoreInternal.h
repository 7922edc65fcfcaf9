#pragma once

#include <juce_core/juce_core.h>

namespace VantLib::SkinDb
{

/** The process-wide colour store. Everyone holds it through a
    juce::SharedResourcePointer<SkinStoreInternal>: the first holder constructs it and the last
    one deletes it. It holds no colours yet.
*/
class SkinStoreInternal
{
public:
    SkinStoreInternal();
    ~SkinStoreInternal();

private:
    JUCE_DECLARE_NON_COPYABLE (SkinStoreInternal)
};

} // namespace VantLib::SkinDb
