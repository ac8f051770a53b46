// Internal: a column buffer of counts (32-bit residues, or doubles for the
// approximate magnitudes), zeroed. Buffers of 256 KB and
// more sit on 2 MB boundaries and ask the kernel for huge pages: a 4 KB
// page fault costs some 10 µs here, and the faults of a million-row column
// cost more than sweeping it.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace hexpaths::detail {

template <class T = std::uint32_t>
class ColumnBuffer {
 public:
  explicit ColumnBuffer(std::size_t rows) : rows_(rows) {
    const std::size_t bytes = rows * sizeof(T);
    if (bytes >= kHugeFrom) {
      const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
      data_.reset(static_cast<T*>(std::aligned_alloc(kHugePage, rounded)));
      if (data_) ::madvise(data_.get(), rounded, MADV_HUGEPAGE);  // a hint: without it, small pages
    } else {
      data_.reset(static_cast<T*>(std::malloc(bytes + sizeof(T))));
    }
    if (!data_) throw std::bad_alloc();
    std::fill(data_.get(), data_.get() + rows, T{0});
  }

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](std::size_t i) { return data_.get()[i]; }
  T operator[](std::size_t i) const { return data_.get()[i]; }
  std::size_t size() const { return rows_; }

  friend void swap(ColumnBuffer& x, ColumnBuffer& y) noexcept {
    std::swap(x.data_, y.data_);
    std::swap(x.rows_, y.rows_);
  }

 private:
  static constexpr std::size_t kHugeFrom = 256 << 10, kHugePage = 2 << 20;
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::size_t rows_;
  std::unique_ptr<T, Free> data_;
};

}  // namespace hexpaths::detail
