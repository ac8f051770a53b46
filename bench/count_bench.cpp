// The path count on the generator's largest grid, corner to corner.
#include <benchmark/benchmark.h>

#include "hexpaths/count.hpp"

namespace {

void BM_Count100x100(benchmark::State& state) {
  const hexpaths::Case k{100, 100, 1, 1, 100, 100};
  for (auto _ : state) benchmark::DoNotOptimize(hexpaths::count_paths(k));
  state.SetItemsProcessed(state.iterations() * 100 * 100);
}
BENCHMARK(BM_Count100x100);

}  // namespace

namespace {

void BM_Count10kx10k(benchmark::State& state) {
  const hexpaths::Case k{10000, 10000, 1, 1, 10000, 10000};
  for (auto _ : state) benchmark::DoNotOptimize(hexpaths::count_paths(k));
  state.SetItemsProcessed(state.iterations() * 10000 * 10000);
}
BENCHMARK(BM_Count10kx10k)->Unit(benchmark::kMillisecond);

}  // namespace
