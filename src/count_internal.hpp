// Internal: the two sweeps behind count_paths, open to the tests so that
// both are checked on any processor that can run them.
#pragma once

#include <cstdint>

#include "hexpaths/count.hpp"

namespace hexpaths::detail {

// count_paths sweeping one column at a time; runs everywhere.
// Constraints: is_inside(k). Complexity: as count_paths.
std::uint32_t count_paths_by_columns(const Case& k, const SweepProgress& progress = {});

// count_paths sweeping blocks of columns (column_block.hpp).
// Constraints: is_inside(k); block_step_available(). Complexity: as count_paths.
std::uint32_t count_paths_by_blocks(const Case& k, const SweepProgress& progress = {});

}  // namespace hexpaths::detail
