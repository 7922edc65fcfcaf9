#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <vector>

namespace TOVICONVOLUTION4
{

/** Hands out the engine's numeric buffers: zero-filled, 16-byte aligned (for the 4-float vector
    loops) and recorded under a descriptive name, so that an engine's memory can be listed and
    everything is returned when the manager goes.

    Only set-up and tear-down allocate or release; lookups are linear and never happen while
    processing. No locking: a manager belongs to one owner.
*/
class MemoryManager
{
public:
    /** One recorded buffer, as listed by getAllocations. */
    struct Allocation
    {
        std::string name;
        void* aligned = nullptr;
        size_t usableBytes = 0; ///< the request rounded up to a multiple of 16
        size_t totalBytes = 0;  ///< what was taken from the system: usableBytes + 16
    };

    MemoryManager() = default;
    virtual ~MemoryManager();

    /** A zero-filled block of at least `bytes` bytes, aligned to 16. Throws std::bad_alloc when
        the size overflows or the system has no memory; nothing is recorded then. */
    void* allocate (size_t bytes, const std::string& name);

    /** allocate for `count` elements of T, with the multiplication checked for overflow. */
    template <typename T>
    T* allocateArray (size_t count, const std::string& name)
    {
        return static_cast<T*> (allocate (checkedProduct (count, sizeof (T)), name));
    }

    /** Frees a block handed out by this manager; an unknown pointer (or null) is ignored. */
    void release (void* aligned) noexcept;

    /** Number of blocks held. */
    int getCount() const noexcept { return (int) records.size(); }

    /** The bytes taken from the system for the blocks held (their totalBytes). */
    size_t getTotalBytes() const noexcept;

    /** The blocks held, newest first. */
    std::vector<Allocation> getAllocations() const;

    /** a × b, throwing std::bad_alloc when it does not fit a size_t. */
    static size_t checkedProduct (size_t a, size_t b);

    MemoryManager (const MemoryManager&) = delete;
    MemoryManager& operator= (const MemoryManager&) = delete;

private:
    struct Record
    {
        Allocation allocation;
        void* raw = nullptr;
    };

    std::list<Record> records;
};

} // namespace TOVICONVOLUTION4
