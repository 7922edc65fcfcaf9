#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace tovi::test
{

/** A few bytes at the end of a readable and writable page, followed by a page of no access: whoever
    reads or writes past them faults at once. */
class PageEndBlock
{
public:
    /** At most a page. */
    explicit PageEndBlock (std::size_t size);
    ~PageEndBlock();

    char* getData() noexcept { return data; }
    std::size_t getSize() const noexcept { return numBytes; }

private:
    std::size_t pageSize;
    char* pages;
    std::size_t numBytes;
    char* data;

    JUCE_DECLARE_NON_COPYABLE (PageEndBlock)
};

} // namespace tovi::test
