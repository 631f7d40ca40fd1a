// The image an operation moves between the board and a file.
//
// Page-aligned, so that the unbuffered reads of the board's files land
// straight in it instead of in a bounce buffer and a copy; and grown without
// zero-filling, since every byte of it is either read from the board or the
// input file before it is used (a run that moved less fails as a whole).
//
// An image of 2 MiB or more is also aligned to, and asks the kernel for,
// 2 MiB pages. Every byte of an image is touched three times (the read
// lands in it, the checks read it, the file is written from it), each time
// through the page tables; with 4 KiB pages a 32 MiB image is 8,192 pages
// whose translations miss the TLB on every pass. Measured on a virtual
// machine, where each miss is dearer still, the kernel's share of a 32 MiB
// dump fell to a quarter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

template <typename T> struct PageAlignedAllocator {
    using value_type = T;
    static constexpr std::size_t kAlignment = 4096;
    static constexpr std::size_t kLargePage = std::size_t{2} << 20;

    PageAlignedAllocator() = default;
    template <typename U> PageAlignedAllocator(const PageAlignedAllocator<U> &) noexcept {}

    // Decided by the size alone, so that deallocate finds the same.
    static std::size_t alignmentFor(std::size_t bytes) {
        return bytes >= kLargePage ? kLargePage : kAlignment;
    }

    T *allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        void *p = ::operator new (bytes, std::align_val_t{alignmentFor(bytes)});
#ifdef __linux__
        if (bytes >= kLargePage) {
            // Advice only: where large pages are off or none is free, the
            // buffer works as before.
            ::madvise(p, bytes / kLargePage * kLargePage, MADV_HUGEPAGE);
        }
#endif
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t n) noexcept {
        ::operator delete (p, std::align_val_t{alignmentFor(n * sizeof(T))});
    }
    // Value-initialisation (what resize() asks for) becomes default
    // initialisation: no zero-fill of a buffer about to be overwritten.
    template <typename U> void construct(U *p) noexcept {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args> void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const PageAlignedAllocator &, const PageAlignedAllocator &) {
        return true;
    }
    friend bool operator!=(const PageAlignedAllocator &, const PageAlignedAllocator &) {
        return false;
    }
};

using TransferBuffer = std::vector<uint8_t, PageAlignedAllocator<uint8_t>>;
