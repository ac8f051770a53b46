// Work spread over threads: an atomic counter hands out the indexes in
// order, so that the smallest true index of first_true is found by checking
// every smaller one first.
#include "hexpaths/run/parallel.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace hexpaths::run {

void parallel_for(std::size_t count, int jobs, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i; (i = next++) < count;) work(i);
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < std::min<int>(jobs, static_cast<int>(count)); ++t) threads.emplace_back(worker);
  worker();
  for (std::thread& thread : threads) thread.join();
}

std::size_t first_true(std::size_t count, int jobs, const std::function<bool(std::size_t)>& check) {
  std::atomic<std::size_t> next{0}, first{count};
  const auto worker = [&] {
    for (std::size_t i; (i = next++) < count && i < first;) {
      if (!check(i)) continue;
      for (std::size_t seen = first; i < seen && !first.compare_exchange_weak(seen, i);) {
      }
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < std::min(static_cast<std::size_t>(jobs), count); ++t) threads.emplace_back(worker);
  worker();
  for (std::thread& thread : threads) thread.join();
  return first;
}

int default_jobs() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int cpus = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                       ? CPU_COUNT(&allowed)
                       : static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, cpus / 2);
}

}  // namespace hexpaths::run
