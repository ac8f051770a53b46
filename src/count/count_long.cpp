// The long route: grids of few rows and any number of columns.
//
// A whole column is the state of the sweep, and two column steps are a
// fixed linear map of it (the parity of the first column is fixed), so the
// end row's count every other column is a linearly recurrent sequence of
// order at most n. Its first 2n + 2 terms determine
// it: Berlekamp–Massey finds the recurrence, Bostan–Mori the term at the
// end column.
//
// Checked against the sweep on random grids of up to 40 rows and against
// the tall route on fixed huge cases.
#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "column_block.hpp"
#include "column_buffer.hpp"
#include "column_wavefront.hpp"
#include "count_internal.hpp"
#include "modular.hpp"

namespace hexpaths::detail {
namespace {}  // namespace

std::uint32_t count_long(const Case& k, const SweepProgress& progress) {
  assert(is_inside(k) && k.b <= k.d);
  // Terms from column b + first on, two columns apart, so that every term
  // comes after the same pair of column steps.
  const std::int64_t gap = k.d - k.b, first = gap % 2;
  const auto target = static_cast<std::uint64_t>(gap / 2);
  const auto terms =
      static_cast<std::size_t>(std::min<std::uint64_t>(2 * static_cast<std::uint64_t>(k.n) + 2, target + 1));
  const std::int64_t columns = first + 2 * static_cast<std::int64_t>(terms - 1);  // past column b

  // Row c of every column from b to b + columns, swept in whole columns:
  // wavefront steps that record it as they pass, then single columns.
  std::vector<std::uint32_t> end_row(static_cast<std::size_t>(columns) + 1);
  ColumnBuffer<> dp(static_cast<std::size_t>(k.n + 2 + kBlockPadding)), next(dp.size());
  std::fill(dp.data() + k.a, dp.data() + k.n + 1, 1u);
  end_row[0] = dp[static_cast<std::size_t>(k.c)];
  const Wavefront wide = block_step_available() ? choose_wavefront(k.n) : Wavefront::kNone;
  const std::int64_t width = wavefront_columns(wide);
  std::int64_t done = 0;  // columns past b swept
  const auto report = [&] {
    if (progress) progress(done / 2 + 1, columns / 2 + 1);
  };
  for (; width > 0 && columns - done >= width; done += width) {
    const std::int64_t y = k.b + done;
    if (y % 2 == 0) dp[static_cast<std::size_t>(k.n)] = 0;  // passes nothing on
    step_wavefront(wide, dp.data(), y, k.n, 1, k.n, next.data(), k.c, end_row.data() + done + 1);
    swap(dp, next);
    report();
  }
  // The single steps read row n of an even column themselves; it is 0 in
  // the buffer only when a wavefront step cleared it, and then it was a
  // count no step reads any more.
  for (; done < columns; ++done) {
    step_column(dp.data(), (k.b + done) % 2 == 1, k.n, 1, k.n, next.data());
    swap(dp, next);
    end_row[static_cast<std::size_t>(done + 1)] = dp[static_cast<std::size_t>(k.c)];
    report();
  }
  std::vector<std::uint32_t> sequence(terms);
  for (std::size_t i = 0; i < terms; ++i) sequence[i] = end_row[static_cast<std::size_t>(first) + 2 * i];
  return modular::recurrent_term(sequence, target);
}

}  // namespace hexpaths::detail
