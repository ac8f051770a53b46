// The path count under Google Benchmark: the sweep on squares, on a tall
// band and on long thin spans, by every sweep this processor can run (the
// plain column sweep, the vector blocks, and count_paths, which picks); the
// long route at 10^18 columns and the tall route at 10^18 rows.
#include <benchmark/benchmark.h>

#include "count/column_block.hpp"
#include "count/column_wavefront.hpp"
#include "count/count_internal.hpp"
#include "hexpaths/count/count.hpp"

namespace {

using hexpaths::Case;
using Count = std::uint32_t (*)(const Case&, const hexpaths::SweepProgress&);
using hexpaths::detail::Wavefront;

template <Wavefront wide>
std::uint32_t by_blocks(const Case& k, const hexpaths::SweepProgress& progress) {
  return hexpaths::detail::count_paths_by_blocks(k, progress, wide);
}

constexpr std::int64_t kHuge = 1'000'000'000'000'000'000;

std::uint32_t by_route(const Case& k, const hexpaths::SweepProgress&) { return hexpaths::count_paths(k); }

void count(benchmark::State& state, Count method, Case k, Wavefront needs) {
  if (needs != Wavefront::kNone && !hexpaths::detail::wavefront_available(needs)) {
    state.SkipWithError("this processor cannot run it");
    return;
  }
  if (method != &hexpaths::detail::count_paths_by_columns && method != &by_route &&
      !hexpaths::detail::block_step_available()) {
    state.SkipWithError("no AVX2 here");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(method(k, {}));
  const std::int64_t cells = hexpaths::swept_cells(k);
  if (hexpaths::count_route(k) == hexpaths::CountRoute::kSweep || method != &by_route) {
    state.counters["Gcells"] = benchmark::Counter(
        static_cast<double>(cells) * static_cast<double>(state.iterations()) / 1e9, benchmark::Counter::kIsRate);
  }
}

Wavefront needs_of(Count method) {
  if (method == &by_blocks<Wavefront::kAvx2By8>) return Wavefront::kAvx2By8;
  if (method == &by_blocks<Wavefront::kAvx2By4>) return Wavefront::kAvx2By4;
  if (method == &by_blocks<Wavefront::kAvx512By2>) return Wavefront::kAvx512By2;
  if (method == &by_blocks<Wavefront::kAvx512By4>) return Wavefront::kAvx512By4;
  if (method == &by_blocks<Wavefront::kAvx512By8>) return Wavefront::kAvx512By8;
  return Wavefront::kNone;
}

void sweeps(const char* name, Case k) {
  const std::pair<const char*, Count> methods[] = {{"columns", &hexpaths::detail::count_paths_by_columns},
                                                   {"blocks", &by_blocks<Wavefront::kNone>},
                                                   {"avx2x8", &by_blocks<Wavefront::kAvx2By8>},
                                                   {"avx2x4", &by_blocks<Wavefront::kAvx2By4>},
                                                   {"avx512x2", &by_blocks<Wavefront::kAvx512By2>},
                                                   {"avx512x4", &by_blocks<Wavefront::kAvx512By4>},
                                                   {"avx512x8", &by_blocks<Wavefront::kAvx512By8>},
                                                   {"count_paths", &by_route}};
  for (const auto& [method_name, method] : methods)
    benchmark::RegisterBenchmark((std::string(name) + "/" + method_name).c_str(), count, method, k, needs_of(method))
        ->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
  sweeps("100x100", {100, 100, 1, 1, 100, 100});
  sweeps("10^4x10^4", {10'000, 10'000, 1, 1, 10'000, 10'000});
  sweeps("10^5x2000", {100'000, 2'000, 1, 1, 100'000, 2'000});
  sweeps("1x2*10^9", {1, 2'000'000'000, 1, 1, 1, 2'000'000'000});
  sweeps("4x2*10^9", {4, 2'000'000'000, 1, 1, 4, 2'000'000'000});
  for (const std::int64_t n : {2'000, 16'000})
    benchmark::RegisterBenchmark(("long/n=" + std::to_string(n) + ",m=10^18").c_str(), count, &by_route,
                                 Case{n, kHuge, 1, 1, n, kHuge}, Wavefront::kNone)
        ->Unit(benchmark::kMillisecond);
  for (const std::int64_t width : {1'000, 5'000}) {
    const Case middle{kHuge, width + 1, 1, 1, kHuge / 2, width + 1}, bottom{kHuge, width + 1, 1, 1, kHuge, width + 1};
    benchmark::RegisterBenchmark(("tall/d-b=" + std::to_string(width) + ",n=10^18,middle").c_str(), count, &by_route,
                                 middle, Wavefront::kNone)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("tall/d-b=" + std::to_string(width) + ",n=10^18,bottom").c_str(), count, &by_route,
                                 bottom, Wavefront::kNone)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
