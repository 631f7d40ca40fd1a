// The image an operation moves between the board and a file.
//
// Page-aligned, so that the unbuffered reads of the board's files land
// straight in it instead of in a bounce buffer and a copy; and grown without
// zero-filling, since every byte of it is either read from the board or the
// input file before it is used (a run that moved less fails as a whole).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

template <typename T> struct PageAlignedAllocator {
    using value_type = T;
    static constexpr std::size_t kAlignment = 4096;

    PageAlignedAllocator() = default;
    template <typename U> PageAlignedAllocator(const PageAlignedAllocator<U> &) noexcept {}

    T *allocate(std::size_t n) {
        return static_cast<T *>(::operator new (n * sizeof(T), std::align_val_t{kAlignment}));
    }
    void deallocate(T *p, std::size_t) noexcept {
        ::operator delete (p, std::align_val_t{kAlignment});
    }
    // Value-initialisation (what resize() asks for) becomes default
    // initialisation: no zero-fill of a buffer about to be overwritten.
    template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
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
