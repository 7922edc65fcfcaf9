/*
 * Ties a file descriptor to one owner, which closes it on destruction or when another replaces it.
 * Moving passes ownership on and copying is ruled out, so no two objects close the same number.
 */
#pragma once

#include <unistd.h>

#include <utility>

/** Owns an open file descriptor and closes it. */
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor (int descriptorToOwn = -1) noexcept
        : descriptor (descriptorToOwn)
    {
    }
    ~ScopedDescriptor() { reset(); }

    ScopedDescriptor (ScopedDescriptor&& other) noexcept
        : descriptor (std::exchange (other.descriptor, -1))
    {
    }

    ScopedDescriptor& operator= (ScopedDescriptor&& other) noexcept
    {
        /* The source is emptied before reset runs, so moving an object onto itself keeps its
           descriptor open. */
        reset (std::exchange (other.descriptor, -1));
        return *this;
    }

    /* Must not be given the descriptor already held: it would be closed and then stored. */
    void reset (int descriptorToOwn = -1) noexcept
    {
        if (descriptor >= 0)
            ::close (descriptor);

        descriptor = descriptorToOwn;
    }

    /** Hands the descriptor over to the caller. */
    int release() noexcept { return std::exchange (descriptor, -1); }

    int get() const noexcept { return descriptor; }
    bool isOpen() const noexcept { return descriptor >= 0; }

    ScopedDescriptor (const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator= (const ScopedDescriptor&) = delete;

private:
    int descriptor;
};
