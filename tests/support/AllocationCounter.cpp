#include "support/AllocationCounter.h"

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
}

void AllocationCounter::noteAllocation() noexcept
{
    if (auto* c = armedCounter; c != nullptr)
        c->allocations.fetch_add (1, std::memory_order_relaxed);
}

void AllocationCounter::noteDeallocation() noexcept
{
    if (auto* c = armedCounter; c != nullptr)
        c->deallocations.fetch_add (1, std::memory_order_relaxed);
}

} // namespace tovi::test

using tovi::test::AllocationCounter;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizers own malloc and operator new; they report every allocation to these hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                         void (*) (const volatile void*));

namespace
{
void mallocHook (const volatile void*, size_t) { AllocationCounter::noteAllocation(); }
void freeHook (const volatile void* p)
{
    if (p != nullptr)
        AllocationCounter::noteDeallocation();
}

struct HookInstaller
{
    HookInstaller() { __sanitizer_install_malloc_and_free_hooks (mallocHook, freeHook); }
};

[[maybe_unused]] const HookInstaller hookInstaller;
} // namespace

#else

// Without a sanitizer the executable interposes glibc's allocator and the global operator new.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void* __libc_valloc (size_t);
void* __libc_pvalloc (size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    AllocationCounter::noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t n, size_t size)
{
    AllocationCounter::noteAllocation();
    return __libc_calloc (n, size);
}

void* realloc (void* p, size_t size)
{
    AllocationCounter::noteAllocation();
    return __libc_realloc (p, size);
}

void* memalign (size_t alignment, size_t size)
{
    AllocationCounter::noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    AllocationCounter::noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL

    AllocationCounter::noteAllocation();
    auto* p = __libc_memalign (alignment, size);

    if (p == nullptr)
        return 12; // ENOMEM

    *result = p;
    return 0;
}

void* valloc (size_t size)
{
    AllocationCounter::noteAllocation();
    return __libc_valloc (size);
}

void* pvalloc (size_t size)
{
    AllocationCounter::noteAllocation();
    return __libc_pvalloc (size);
}

void free (void* p)
{
    if (p != nullptr)
        AllocationCounter::noteDeallocation();

    __libc_free (p);
}
}

namespace
{
void* countedNew (std::size_t size, std::size_t alignment = 0)
{
    AllocationCounter::noteAllocation();

    if (size == 0)
        size = 1;

    for (;;)
    {
        void* p = alignment > alignof (std::max_align_t) ? __libc_memalign (alignment, size)
                                                         : __libc_malloc (size);
        if (p != nullptr)
            return p;

        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void countedDelete (void* p) noexcept
{
    if (p != nullptr)
        AllocationCounter::noteDeallocation();

    __libc_free (p);
}
} // namespace

void* operator new (std::size_t n) { return countedNew (n); }
void* operator new[] (std::size_t n) { return countedNew (n); }
void* operator new (std::size_t n, std::align_val_t a) { return countedNew (n, (std::size_t) a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return countedNew (n, (std::size_t) a); }

void* operator new (std::size_t n, const std::nothrow_t&) noexcept
{
    try { return countedNew (n); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept
{
    try { return countedNew (n); } catch (...) { return nullptr; }
}

void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return countedNew (n, (std::size_t) a); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return countedNew (n, (std::size_t) a); } catch (...) { return nullptr; }
}

void operator delete (void* p) noexcept { countedDelete (p); }
void operator delete[] (void* p) noexcept { countedDelete (p); }
void operator delete (void* p, std::size_t) noexcept { countedDelete (p); }
void operator delete[] (void* p, std::size_t) noexcept { countedDelete (p); }
void operator delete (void* p, std::align_val_t) noexcept { countedDelete (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { countedDelete (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { countedDelete (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { countedDelete (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { countedDelete (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { countedDelete (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedDelete (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedDelete (p); }

#endif
