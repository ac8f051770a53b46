// Internal: a column buffer of 32-bit counts, zeroed. Buffers of 256 KB and
// more sit on 2 MB boundaries and ask the kernel for huge pages: a 4 KB
// page fault costs some 10 µs here, and the faults of a million-row column
// cost more than sweeping it.
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace hexpaths::detail {

class ColumnBuffer {
 public:
  explicit ColumnBuffer(std::size_t rows) : rows_(rows) {
    const std::size_t bytes = rows * sizeof(std::uint32_t);
    if (bytes >= kHugeFrom) {
      const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
      data_.reset(static_cast<std::uint32_t*>(std::aligned_alloc(kHugePage, rounded)));
      if (data_) ::madvise(data_.get(), rounded, MADV_HUGEPAGE);  // a hint: without it, small pages
    } else {
      data_.reset(static_cast<std::uint32_t*>(std::malloc(bytes + sizeof(std::uint32_t))));
    }
    if (!data_) throw std::bad_alloc();
    std::fill(data_.get(), data_.get() + rows, 0u);
  }

  std::uint32_t* data() { return data_.get(); }
  const std::uint32_t* data() const { return data_.get(); }
  std::uint32_t& operator[](std::size_t i) { return data_.get()[i]; }
  std::uint32_t operator[](std::size_t i) const { return data_.get()[i]; }
  std::size_t size() const { return rows_; }

  friend void swap(ColumnBuffer& x, ColumnBuffer& y) noexcept {
    std::swap(x.data_, y.data_);
    std::swap(x.rows_, y.rows_);
  }

 private:
  static constexpr std::size_t kHugeFrom = 256 << 10, kHugePage = 2 << 20;
  struct Free {
    void operator()(std::uint32_t* p) const { std::free(p); }
  };
  std::size_t rows_;
  std::unique_ptr<std::uint32_t, Free> data_;
};

}  // namespace hexpaths::detail
