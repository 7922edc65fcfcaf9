#pragma once

#include "core/BasicPool.h"
#include "core/InheritablePool.h"
#include "dsp_filters/FilterDesign.h"
#include "equalizer/EqualizerCoreFilter.h"

namespace VantLib::Equalizer
{

/** A plain design whose objects recycle their memory through a pool of 30 blocks of their own
    class. Everything the design holds lives inside the object, so its destructor releases nothing
    and a recycled block is constructed afresh like a new one. */
template <class Design, int Channels, class StateType>
class Core::Filter::FilterDesignUsingObjectPool final
    : public Dsp::FilterDesign<Design, Channels, StateType>,
      public virtual InheritablePool<FilterDesignUsingObjectPool<Design, Channels, StateType>, 30, BasicPool>
{
public:
    FilterDesignUsingObjectPool() = default;
    ~FilterDesignUsingObjectPool() override = default;
};

} // namespace VantLib::Equalizer
