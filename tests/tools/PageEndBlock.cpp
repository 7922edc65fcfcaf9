/*
 * Maps two adjacent pages, closes the second to any access and sets the block so that its last
 * byte is the first page's last.
 */
#include "tools/PageEndBlock.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

namespace tovi::test
{

// With 4096-byte pages, 64 bytes start at offset 4032 and data[64] is the first closed byte.
PageEndBlock::PageEndBlock (std::size_t size)
    : pageSize ((std::size_t) sysconf (_SC_PAGESIZE))
    , pages (static_cast<char*> (
          mmap (nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    , numBytes (size)
    , data (pages + pageSize - size)
{
    if (size > pageSize)
        ADD_FAILURE() << size << " bytes do not fit a page";

    if (mprotect (pages + pageSize, pageSize, PROT_NONE) != 0)
        ADD_FAILURE() << "the page after the block stays readable";
}

PageEndBlock::~PageEndBlock()
{
    munmap (pages, 2 * pageSize);
}

} // namespace tovi::test
