/*
 * Hands out zeroed, 16-byte aligned blocks and records each one, so that those not released are
 * freed with the manager. The caller holds the aligned address; its record also keeps the malloc
 * address, which release looks up for free. Nothing here locks the records.
 */
#include "convolution/MemoryManager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace TOVICONVOLUTION4
{
namespace
{
constexpr size_t alignment = 16;

size_t checkedSum (size_t a, size_t b)
{
    if (a > std::numeric_limits<size_t>::max() - b)
        throw std::bad_alloc();

    return a + b;
}
} // namespace

MemoryManager::~MemoryManager()
{
    for (auto& record : records)
        std::free (record.raw);
}

size_t MemoryManager::checkedProduct (size_t a, size_t b)
{
    // Dividing avoids the very wrap being tested for; b = 0 skips it.
    if (b != 0 && a > std::numeric_limits<size_t>::max() / b)
        throw std::bad_alloc();

    return a * b;
}

void* MemoryManager::allocate (size_t bytes, const std::string& name)
{
    if (bytes % alignment != 0)
        bytes = checkedSum (bytes - bytes % alignment, alignment);

    const auto total = checkedSum (bytes, alignment);
    auto* raw = std::malloc (total);

    if (raw == nullptr)
        throw std::bad_alloc();

    // FFTWork relies on these zeros: ip[0] = 0 makes the table rule build the tables.
    std::memset (raw, 0, total);

    const auto address = reinterpret_cast<std::uintptr_t> (raw);
    // Rounds up within the spare 16 bytes: raw 0x1008 gives 0x1010.
    auto* aligned = reinterpret_cast<void*> ((address + alignment - 1) & ~(std::uintptr_t) (alignment - 1));

    try
    {
        records.push_front ({{name, aligned, bytes, total}, raw});
    }
    catch (...)
    {
        // Without a record nothing could free the block later.
        std::free (raw);
        throw;
    }

    return aligned;
}

void MemoryManager::release (void* aligned) noexcept
{
    if (aligned == nullptr)
        return;

    // An address without a record is ignored.
    for (auto it = records.begin(); it != records.end(); ++it)
    {
        if (it->allocation.aligned == aligned)
        {
            std::free (it->raw);
            records.erase (it);
            return;
        }
    }
}

size_t MemoryManager::getTotalBytes() const noexcept
{
    size_t total = 0;

    // Includes rounding and spare bytes: a 100-byte request counts as 112 + 16 = 128.
    for (const auto& record : records)
        total += record.allocation.totalBytes;

    return total;
}

std::vector<MemoryManager::Allocation> MemoryManager::getAllocations() const
{
    std::vector<Allocation> result;
    result.reserve (records.size());

    for (const auto& record : records)
        result.push_back (record.allocation);

    return result;
}

} // namespace TOVICONVOLUTION4
