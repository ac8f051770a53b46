// The launch plan as bytes: every number as 8 bytes, every string as its
// length and its bytes, every list as its size and its strings, in the
// order of the struct. Both ends are built from this file, so the order is
// one. Orders are a header (the order, the size of what follows) and the
// plan's bytes; a run order's descriptors come with its header.
#include "launch_plan.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace hexpaths::run::detail {
namespace {

// Builds the plan's bytes by appending; a Writer is used once and handed over through bytes().
class Writer {
 public:
  // Eight bytes in this machine's own byte order, so both ends must share one.
  void number(std::uint64_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  // A length, then the raw bytes: "ab" becomes 8 bytes holding 2, then 'a' and 'b', 10 bytes in
  // all.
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

// Reads back what Writer wrote, consuming from the front; each read returns false, leaving the
// output partly set, when too few bytes remain.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  bool number(std::uint64_t& value) {
    if (rest_.size() < sizeof value) return false;
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return true;
  }
  // Narrows the 8 stored bytes to T: a uid of -1 is written as 2^64-1 and comes back as -1 in an
  // int64_t.
  template <typename T>
  bool integer(T& value) {
    std::uint64_t raw;
    if (!number(raw)) return false;
    value = static_cast<T>(raw);
    return true;
  }
  bool text(std::string& s) {
    std::uint64_t size;
    // A length longer than what remains fails before any copy is made.
    if (!number(size) || size > rest_.size()) return false;
    s.assign(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return true;
  }
  bool list(std::vector<std::string>& items) {
    std::uint64_t size;
    // The item count is checked against the bytes remaining before resize, which keeps a corrupt
    // count from reserving a huge vector.
    if (!number(size) || size > rest_.size()) return false;
    items.resize(size);
    for (std::string& item : items)
      if (!text(item)) return false;
    return true;
  }
  // decode requires this, so trailing bytes make the whole plan invalid.
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

// Field order here must match decode exactly; a field added to one must be added to the other at
// the same place.
std::string encode(const LaunchPlan& plan) {
  Writer w;
  w.list(plan.argv);
  w.list(plan.env);
  w.text(plan.directory);
  w.list(plan.read_only);
  w.list(plan.writable);
  w.number(plan.sealed);
  // A uid or gid of -1 travels as all ones and is narrowed back by Reader::integer.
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

// Every field is read in encode's order; any short read, leftover byte or empty argv yields
// nothing.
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
  // Booleans travel as 0 or 1; any nonzero number reads as true.
  plan.sealed = sealed != 0;
  plan.private_directory = private_directory != 0;
  return plan;
}

// Zeroes what may differ between runs so two plans of one setting encode to equal bytes; disk, the
// account, the views and the group fields are kept.
std::string setting_of(const LaunchPlan& plan) {
  LaunchPlan setting = plan;
  setting.argv.clear();
  setting.env.clear();
  setting.cpu_ms = setting.resident = setting.address_space = setting.stack = setting.file_size = setting.processes = 0;
  // Contained runs may each have their own directory; sealed, it stays part of the setting.
  if (!setting.sealed) setting.directory.clear();
  return encode(setting);
}

namespace {

// Sent as raw bytes, so its layout, reserved field included, is the same at both ends only because
// both compile it.
struct OrderHeader {
  Order order;
  std::uint32_t reserved;
  std::uint64_t size;  // bytes after the header
};

// Sends all of `size` bytes at `data`, the first with `control` (ancillary
// data) when given.
bool send_all(int channel, const char* data, std::size_t size, msghdr* control = nullptr) {
  while (size > 0) {
    iovec part{const_cast<char*>(data), size};
    msghdr message{};
    // Copying the control header first, then setting the vector, keeps the caller's descriptors on
    // this message.
    if (control != nullptr) message = *control;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    const ssize_t sent = ::sendmsg(channel, &message, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    // Ancillary data goes with the first part only; a short send must not pass the descriptors
    // again.
    control = nullptr;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool receive_all(int channel, char* data, std::size_t size) {
  while (size > 0) {
    // MSG_WAITALL may still return early, on a signal or a shutdown, so the loop goes on until
    // `size` is reached or the peer is gone.
    const ssize_t got = ::recv(channel, data, size, MSG_WAITALL);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool send_run(int channel, const LaunchPlan& plan, const int (&streams)[3]) {
  const std::string bytes = encode(plan);
  const OrderHeader header{Order::kRun, 0, bytes.size()};
  // Room for one SCM_RIGHTS message holding exactly the three stream descriptors.
  alignas(cmsghdr) char space[CMSG_SPACE(sizeof streams)] = {};
  msghdr control{};
  control.msg_control = space;
  control.msg_controllen = sizeof space;
  cmsghdr* rights = CMSG_FIRSTHDR(&control);
  rights->cmsg_level = SOL_SOCKET;
  rights->cmsg_type = SCM_RIGHTS;
  rights->cmsg_len = CMSG_LEN(sizeof streams);
  std::memcpy(CMSG_DATA(rights), streams, sizeof streams);
  // The descriptors ride with the header, so the receiver gets them on its first recvmsg.
  return send_all(channel, reinterpret_cast<const char*>(&header), sizeof header, &control) &&
         send_all(channel, bytes.data(), bytes.size());
}

bool send_stop(int channel) {
  const OrderHeader header{Order::kStop, 0, 0};
  return send_all(channel, reinterpret_cast<const char*>(&header), sizeof header);
}

std::optional<ReceivedOrder> receive_order(int channel) {
  OrderHeader header{};
  // Sized for three descriptors, the most a run order carries.
  alignas(cmsghdr) char space[CMSG_SPACE(3 * sizeof(int))] = {};
  iovec part{&header, sizeof header};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = space;
  message.msg_controllen = sizeof space;
  ssize_t got;
  // Reads at most a header; the descriptors arrive with these first bytes, and close-on-exec is
  // set as they are received.
  do got = ::recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
  while (got < 0 && errno == EINTR);
  if (got <= 0) return std::nullopt;
  ReceivedOrder received;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    // A message with fewer than three descriptors leaves the rest at -1; a later SCM_RIGHTS
    // message overwrites an earlier one.
    const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    int fds[3] = {-1, -1, -1};
    std::memcpy(fds, CMSG_DATA(c), std::min<std::size_t>(count, 3) * sizeof(int));
    for (std::size_t i = 0; i < 3; ++i) received.streams[i] = fds[i];
  }
  const auto close_streams = [&] {
    for (int& fd : received.streams)
      if (fd >= 0) ::close(std::exchange(fd, -1));
  };
  // The header may have come in part; the rest is read, and a bad order or a size over 1 GiB
  // fails, closing any received descriptors.
  if (!receive_all(channel, reinterpret_cast<char*>(&header) + got, sizeof header - static_cast<std::size_t>(got)) ||
      (header.order != Order::kRun && header.order != Order::kStop) || header.size > (std::uint64_t{1} << 30)) {
    close_streams();
    return std::nullopt;
  }
  received.order = header.order;
  std::string bytes(header.size, '\0');
  if (!receive_all(channel, bytes.data(), bytes.size())) {
    close_streams();
    return std::nullopt;
  }
  // A stop carries no plan; a run whose bytes do not decode comes back with an empty plan and its
  // streams.
  if (header.order == Order::kRun) received.plan = decode(bytes);
  return received;
}

Pending pending_order(int channel) {
  OrderHeader header{};
  // Peeking leaves the bytes in place, so anything but a stop can still be read in full by
  // receive_order.
  const ssize_t got = ::recv(channel, &header, sizeof header, MSG_PEEK | MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Pending::kNone;
  if (got == 0 || got < 0) return Pending::kGone;
  // A header that has come only in part is left until it is whole.
  if (static_cast<std::size_t>(got) < sizeof header) return Pending::kNone;  // the rest is on its way
  if (header.order != Order::kStop) return Pending::kGone;
  // A stop has no body, so taking its header consumes the whole order.
  [[maybe_unused]] const ssize_t taken = ::recv(channel, &header, sizeof header, MSG_DONTWAIT);
  return Pending::kStop;
}

}  // namespace hexpaths::run::detail
