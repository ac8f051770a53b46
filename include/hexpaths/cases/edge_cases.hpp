// The edge cases: hand-chosen cases, each showing one rule of the task that
// random data tends to miss (a single row, ends that no path reaches, the
// bottom row of even columns, ...), all within the task's bounds
// (1 <= n, m <= 100).
//
// Checked by the tests: every answer against an independent sweep (and, on
// small grids, an enumeration of paths), and every wrong answer of the
// problem package, and each one-rule mistake of the tests, rejected by the
// generator's cases together with these.
#pragma once

#include <span>

#include "hexpaths/case.hpp"

namespace hexpaths {

struct EdgeCase {
  const char* name;  // "edge-<what it shows>": the file name without extension
  Case k;
  const char* shows;  // one line: the rule it holds a solution to
};

// Every edge case, in a fixed order, names distinct. Complexity: O(1).
std::span<const EdgeCase> edge_cases();

}  // namespace hexpaths
