/*
 * Reports hooked heap calls to RealtimeGuard and to the counter armed on the calling thread, if
 * there is one. A thread-local pointer names that counter; constructors and scopes swap it and
 * their destructors put the earlier value back, so they have to nest on one thread. The hooks are
 * the sanitizer's malloc callbacks where the build has them, and otherwise replacements of the
 * malloc family and the global operators new and delete that go straight to glibc.
 */
#include "support/AllocationCounter.h"

#include "support/RealtimeGuard.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace tovi::test
{
namespace
{
// Plain pointer in static TLS of the executable: reading it never allocates.
thread_local AllocationCounter* armedCounter = nullptr;
} // namespace

AllocationCounter::AllocationCounter()
    : previousOnConstructingThread (armedCounter)
{
    armedCounter = this;
}

AllocationCounter::~AllocationCounter()
{
    // If another counter is armed on the destroying thread, its arming is left as it is.
    if (armedCounter == this)
        armedCounter = previousOnConstructingThread;
}

AllocationCounter::ScopedArm::ScopedArm (AllocationCounter& counter)
    : previous (armedCounter)
{
    armedCounter = &counter;
}

AllocationCounter::ScopedArm::~ScopedArm()
{
    armedCounter = previous;
}

AllocationCounter::ScopedPause::ScopedPause()
    : previous (armedCounter)
{
    // Pausing affects this counter only: RealtimeGuard is told of heap calls before the armed
    // pointer is looked at.
    armedCounter = nullptr;
}

AllocationCounter::ScopedPause::~ScopedPause()
{
    armedCounter = previous;
}

void AllocationCounter::reset() noexcept
{
    allocations = 0;
    deallocations = 0;
    liveBytes = 0;
    peakBytes = 0;
}

void AllocationCounter::noteAllocation (size_t bytes) noexcept
{
    RealtimeGuard::note (RealtimeGuard::Kind::heapCall, "heap allocation");
    auto* c = armedCounter;

    if (c == nullptr)
        return;

    c->allocations.fetch_add (1, std::memory_order_relaxed);
    // fetch_add returns the value before the addition, so the bytes are added again to get the new
    // figure: 100 live bytes and a block of 50 give 150.
    const auto live = c->liveBytes.fetch_add ((int64_t) bytes, std::memory_order_relaxed) + (int64_t) bytes;
    auto peak = c->peakBytes.load (std::memory_order_relaxed);

    // A failed exchange reloads peak, so the loop ends either when this thread has stored its
    // figure or when another has stored one at least as high.
    while (live > peak && ! c->peakBytes.compare_exchange_weak (peak, live, std::memory_order_relaxed))
    {
    }
}

void AllocationCounter::noteDeallocation (size_t bytes) noexcept
{
    RealtimeGuard::note (RealtimeGuard::Kind::heapCall, "heap release");
    auto* c = armedCounter;

    if (c == nullptr)
        return;

    c->deallocations.fetch_add (1, std::memory_order_relaxed);
    // The figure is signed and may go below zero: releasing a 64-byte block from before the reset,
    // with nothing allocated since, gives -64.
    c->liveBytes.fetch_sub ((int64_t) bytes, std::memory_order_relaxed);
}

} // namespace tovi::test

using tovi::test::AllocationCounter;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizers own malloc and operator new; they report every allocation to these hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size (const volatile void*);

namespace
{
void mallocHook (const volatile void*, size_t size)
{
    AllocationCounter::noteAllocation (size);
}

// The free hook runs before the block is released, so its size can still be asked for.
void freeHook (const volatile void* p)
{
    if (p != nullptr)
        AllocationCounter::noteDeallocation (__sanitizer_get_allocated_size (p));
}

struct HookInstaller
{
    HookInstaller()
        : installed (__sanitizer_install_malloc_and_free_hooks (mallocHook, freeHook) != 0)
    {
    }

    const bool installed;
};

const HookInstaller hookInstaller;
} // namespace

bool tovi::test::AllocationCounter::seesHeapCalls() noexcept
{
    return hookInstaller.installed;
}

#else

#include <malloc.h>

// The executable's own malloc and operator new below see every call.
bool tovi::test::AllocationCounter::seesHeapCalls() noexcept
{
    return true;
}

// Without a sanitizer the executable interposes glibc's allocator and the global operator new.
// Bytes are counted as glibc's usable size on both sides, so that a block adds what it later takes.
extern "C"
{
    // These entry points reach glibc's allocator without passing through the replacements below,
    // which would otherwise call themselves without end.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);
    void* __libc_pvalloc (size_t);
    void __libc_free (void*);
}

namespace
{
void* noted (void* p)
{
    // A failed allocation is passed on as null and is not counted.
    if (p != nullptr)
        AllocationCounter::noteAllocation (malloc_usable_size (p));

    return p;
}
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        return noted (__libc_malloc (size));
    }

    void* calloc (size_t n, size_t size)
    {
        return noted (__libc_calloc (n, size));
    }

    void* realloc (void* p, size_t size)
    {
        // Has to be read before the call, since reallocating may release the old block.
        const auto oldBytes = p != nullptr ? malloc_usable_size (p) : 0;
        auto* result = __libc_realloc (p, size);

        if (result == nullptr && size != 0)
            return nullptr; // the old block stays

        // A successful resize counts as one release and one allocation, even if the block stayed
        // in place. With size 0 glibc frees the block and returns null, so only the release is
        // counted.
        if (p != nullptr)
            AllocationCounter::noteDeallocation (oldBytes);

        return noted (result);
    }

    void* memalign (size_t alignment, size_t size)
    {
        return noted (__libc_memalign (alignment, size));
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        return noted (__libc_memalign (alignment, size));
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        // The second test finds powers of two: 24 is a multiple of 8, but 24 & 23 is 16, so it is
        // refused. Errors are returned as codes and *result is left unwritten.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL

        auto* p = noted (__libc_memalign (alignment, size));

        if (p == nullptr)
            return 12; // ENOMEM

        *result = p;
        return 0;
    }

    void* valloc (size_t size)
    {
        return noted (__libc_valloc (size));
    }

    void* pvalloc (size_t size)
    {
        return noted (__libc_pvalloc (size));
    }

    void free (void* p)
    {
        if (p != nullptr)
            AllocationCounter::noteDeallocation (malloc_usable_size (p));

        __libc_free (p);
    }
}

namespace
{
void* countedNew (std::size_t size, std::size_t alignment = 0)
{
    // operator new must return a non-null pointer even for zero bytes, whereas malloc (0) is
    // allowed to return null.
    if (size == 0)
        size = 1;

    // A new-handler that returns may have made memory available, so the allocation is tried again;
    // the loop is left by success or by an exception.
    for (;;)
    {
        // Where max_align_t is aligned to 16, alignments of 0 and 16 take the plain path and 32
        // takes memalign. Calling glibc directly keeps the block from being counted a second time
        // by malloc above.
        void* p =
            alignment > alignof (std::max_align_t) ? __libc_memalign (alignment, size) : __libc_malloc (size);
        if (p != nullptr)
            return noted (p);

        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void countedDelete (void* p) noexcept
{
    if (p != nullptr)
        AllocationCounter::noteDeallocation (malloc_usable_size (p));

    // Not free(), which would count the release again. glibc takes plain and aligned blocks alike
    // here, so one function serves all forms of delete.
    __libc_free (p);
}
} // namespace

void* operator new (std::size_t n)
{
    return countedNew (n);
}
void* operator new[] (std::size_t n)
{
    return countedNew (n);
}
void* operator new (std::size_t n, std::align_val_t a)
{
    return countedNew (n, (std::size_t) a);
}
void* operator new[] (std::size_t n, std::align_val_t a)
{
    return countedNew (n, (std::size_t) a);
}

void* operator new (std::size_t n, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would terminate the process, so bad_alloc and
    // whatever a new-handler throws both become null.
    try
    {
        return countedNew (n);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept
{
    try
    {
        return countedNew (n);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return countedNew (n, (std::size_t) a);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return countedNew (n, (std::size_t) a);
    }
    catch (...)
    {
        return nullptr;
    }
}

void operator delete (void* p) noexcept
{
    countedDelete (p);
}
void operator delete[] (void* p) noexcept
{
    countedDelete (p);
}
// The size passed by the compiler is ignored: the usable size is measured instead, to match what
// was added on allocation.
void operator delete (void* p, std::size_t) noexcept
{
    countedDelete (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    countedDelete (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    countedDelete (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    countedDelete (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    countedDelete (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    countedDelete (p);
}
// The language calls the nothrow forms itself when a constructor throws during a nothrow new
// expression.
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    countedDelete (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    countedDelete (p);
}
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    countedDelete (p);
}
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    countedDelete (p);
}

#endif
