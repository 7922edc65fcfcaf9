#pragma once

#include "core/CircularFIFO.h"

namespace VantLib
{

/** A CircularFIFO that owns the items still queued: clearing it or destroying it deletes them. */
template <typename ItemPointer, typename WriterLock, typename ReaderLock>
class CircularFIFOOwned : public CircularFIFO<ItemPointer, WriterLock, ReaderLock>
{
public:
    using CircularFIFO<ItemPointer, WriterLock, ReaderLock>::CircularFIFO;

    ~CircularFIFOOwned() override { deleteReadyItems(); }

    void clear() override { deleteReadyItems(); }

private:
    void deleteReadyItems()
    {
        ItemPointer item = nullptr;

        while (this->pop (item))
            delete item;
    }
};

} // namespace VantLib
