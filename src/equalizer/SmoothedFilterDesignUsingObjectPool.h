#pragma once

#include "core/BasicPool.h"
#include "core/InheritablePool.h"
#include "dsp_filters/SmoothedFilterDesign.h"
#include "equalizer/EqualizerCoreFilter.h"

namespace VantLib::Equalizer
{

/** A gliding design whose objects recycle their memory through a pool of 30 blocks of their own
    class. Everything the design holds lives inside the object, so its destructor releases nothing
    and a recycled block is constructed afresh like a new one. */
template <class Design, int Channels, class StateType>
class Core::Filter::SmoothedFilterDesignUsingObjectPool final
    : public Dsp::SmoothedFilterDesign<Design, Channels, StateType>,
      public virtual InheritablePool<SmoothedFilterDesignUsingObjectPool<Design, Channels, StateType>, 30,
                                     BasicPool>
{
public:
    explicit SmoothedFilterDesignUsingObjectPool (int initialTransitionLength) noexcept
        : Dsp::SmoothedFilterDesign<Design, Channels, StateType> (initialTransitionLength)
    {
    }

    ~SmoothedFilterDesignUsingObjectPool() override = default;
};

} // namespace VantLib::Equalizer
