// The path count: the generator's largest grid and a 10^4 × 10^4 grid,
// corner to corner, by the sweep count_paths picks and by the plain
// column-by-column sweep for comparison.
#include <benchmark/benchmark.h>

#include "count_internal.hpp"
#include "hexpaths/count.hpp"

namespace {

void count_case(benchmark::State& state, std::uint32_t (*count)(const hexpaths::Case&, const hexpaths::SweepProgress&),
                std::int64_t side) {
  const hexpaths::Case k{side, side, 1, 1, side, side};
  for (auto _ : state) benchmark::DoNotOptimize(count(k, {}));
  state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_Count100x100(benchmark::State& state) { count_case(state, &hexpaths::count_paths, 100); }
void BM_Count10kx10k(benchmark::State& state) { count_case(state, &hexpaths::count_paths, 10'000); }
void BM_CountByColumns100x100(benchmark::State& state) {
  count_case(state, &hexpaths::detail::count_paths_by_columns, 100);
}
void BM_CountByColumns10kx10k(benchmark::State& state) {
  count_case(state, &hexpaths::detail::count_paths_by_columns, 10'000);
}

BENCHMARK(BM_Count100x100);
BENCHMARK(BM_CountByColumns100x100);
BENCHMARK(BM_Count10kx10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountByColumns10kx10k)->Unit(benchmark::kMillisecond);

}  // namespace
