#pragma once

#include "exchange/BackgroundDeleteQueue.h"

namespace VantLib
{

/** The deletion queue that the kernel exchange shares per kernel type: 100 slots. */
template <typename T, typename WriterLock>
class BackgroundDeleteQueue100 : public BackgroundDeleteQueue<T, WriterLock>
{
public:
    static constexpr int capacity = 100;

    BackgroundDeleteQueue100()
        : BackgroundDeleteQueue<T, WriterLock> (capacity)
    {
    }

    // The most derived class stops the thread, before destruction changes what its run() is.
    ~BackgroundDeleteQueue100() override { this->stopThread (-1); }
};

} // namespace VantLib
