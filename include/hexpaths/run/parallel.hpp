// Work spread over threads: every index once, or the indexes in order up to
// the first that answers yes. The runs they start wait on child processes,
// so threads, not the CPU count, bound how many go at once.
//
// Checked by the stress tests: the same seed gives the same counterexample
// with one job and with two.
#pragma once

#include <cstddef>
#include <functional>

namespace hexpaths::run {

// Calls work(i) for i in [0, count) on up to `jobs` threads (this one
// included). Constraints: jobs >= 1. Complexity: count calls.
void parallel_for(std::size_t count, int jobs, const std::function<void(std::size_t)>& work);

// Calls check(0), check(1), ... on up to `jobs` threads, started in that
// order, until one returns true; returns the smallest i for which it did
// (every smaller i has been checked), or `count` when none did.
// Constraints: jobs >= 1. Complexity: up to count calls, at most jobs - 1
// past the answer.
std::size_t first_true(std::size_t count, int jobs, const std::function<bool(std::size_t)>& check);

// Runs at once by default: half the CPUs this process may run on, at least
// one, so that each run has a CPU to itself and its times stay near what a
// judge measures. Complexity: O(1).
int default_jobs();

}  // namespace hexpaths::run
