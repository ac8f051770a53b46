// The launch plan as bytes: every number as 8 bytes, every string as its
// length and its bytes, every list as its size and its strings, in the
// order of the struct. Both ends are built from this file, so the order is
// one.
#include "launch_plan.hpp"

#include <cstring>

namespace hexpaths::run::detail {
namespace {

class Writer {
 public:
  void number(std::uint64_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  void text(const std::string& s) {
    number(s.size());
    bytes_ += s;
  }
  void list(const std::vector<std::string>& items) {
    number(items.size());
    for (const std::string& item : items) text(item);
  }
  std::string bytes() && { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  bool number(std::uint64_t& value) {
    if (rest_.size() < sizeof value) return false;
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return true;
  }
  template <typename T>
  bool integer(T& value) {
    std::uint64_t raw;
    if (!number(raw)) return false;
    value = static_cast<T>(raw);
    return true;
  }
  bool text(std::string& s) {
    std::uint64_t size;
    if (!number(size) || size > rest_.size()) return false;
    s.assign(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return true;
  }
  bool list(std::vector<std::string>& items) {
    std::uint64_t size;
    if (!number(size) || size > rest_.size()) return false;
    items.resize(size);
    for (std::string& item : items)
      if (!text(item)) return false;
    return true;
  }
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

std::string encode(const LaunchPlan& plan) {
  Writer w;
  w.list(plan.argv);
  w.list(plan.env);
  w.text(plan.directory);
  w.list(plan.read_only);
  w.list(plan.writable);
  w.number(plan.sealed);
  w.number(static_cast<std::uint64_t>(plan.uid));
  w.number(static_cast<std::uint64_t>(plan.gid));
  for (const std::uint64_t limit :
       {plan.cpu_ms, plan.resident, plan.address_space, plan.stack, plan.file_size, plan.processes, plan.disk})
    w.number(limit);
  w.number(plan.private_directory);
  w.number(static_cast<std::uint64_t>(plan.group_kind));
  w.list(plan.group_parents);
  w.number(static_cast<std::uint64_t>(plan.parent));
  return std::move(w).bytes();
}

std::optional<LaunchPlan> decode(std::string_view bytes) {
  LaunchPlan plan;
  Reader r(bytes);
  std::uint64_t sealed = 0, private_directory = 0;
  const bool whole = r.list(plan.argv) && r.list(plan.env) && r.text(plan.directory) && r.list(plan.read_only) &&
                     r.list(plan.writable) && r.number(sealed) && r.integer(plan.uid) && r.integer(plan.gid) &&
                     r.number(plan.cpu_ms) && r.number(plan.resident) && r.number(plan.address_space) &&
                     r.number(plan.stack) && r.number(plan.file_size) && r.number(plan.processes) &&
                     r.number(plan.disk) && r.number(private_directory) && r.integer(plan.group_kind) &&
                     r.list(plan.group_parents) && r.integer(plan.parent) && r.done();
  if (!whole || plan.argv.empty()) return std::nullopt;
  plan.sealed = sealed != 0;
  plan.private_directory = private_directory != 0;
  return plan;
}

}  // namespace hexpaths::run::detail
