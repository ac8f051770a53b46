// What the subcommands that run solutions (judge, stress) share: the watch
// for interruptions, a scratch directory of their own, work spread over
// threads, the choice between sealed and contained runs, and the first
// lines of a long text.
#pragma once

#include <signal.h>

#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "commands.hpp"
#include "hexpaths/judge/judge.hpp"
#include "hexpaths/judge/solutions.hpp"

namespace hexpaths::commands {

// While alive: SIGINT, SIGTERM, SIGHUP and SIGQUIT write a byte into a pipe
// whose read end runs and builds watch (fd()), so that all of them stop.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  int fd() const;
  bool interrupted() const;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction old_[std::size(kSignals)]{};
};

// A directory of its own under $TMPDIR, named hexpaths-<what>-<pid>-XXXXXX,
// removed with all it holds. Before making it, removes the directories of
// such runs that were killed outright: this account's own, named for a
// process that no longer exists (links and others' directories are left).
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& what);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }  // "" when it could not be made
  // Whether it was made; when not, says why on io.err.
  bool made(Streams io) const;
  const std::string& root() const { return root_; }  // $TMPDIR, or /tmp

 private:
  std::string root_, path_;
};

// The solutions that `arguments` name (judge::find_solutions), or nothing
// when an argument is none or there are none, with the reason on io.err.
std::optional<std::vector<judge::Solution>> solutions_named(const std::vector<std::string>& arguments,
                                                            judge::Verdict expected, Streams io);

// Calls work(i) for i in [0, count) on up to `jobs` threads.
void parallel_for(std::size_t count, int jobs, const std::function<void(std::size_t)>& work);

// Calls check(0), check(1), ... on up to `jobs` threads, started in that
// order, until one returns true; returns the smallest i for which it did
// (every smaller i has been checked), or `count` when none did.
std::size_t first_true(std::size_t count, int jobs, const std::function<bool(std::size_t)>& check);

// How runs are made, from --sandbox: auto, on, off or none. auto and on
// seal runs where the kernel allows; off, and auto where it cannot seal,
// contain them; none runs them as the caller, contained only by limits,
// with a warning on io.err that says what a run can then do. Under root,
// sealed and contained runs each get an account of their own from the
// reserved range, `jobs` accounts in all; without root, contained runs are
// refused (they would run as the caller). Runs are cancelled by
// `cancel_fd`. Else the exit status, with the reason on io.err: kBadInput
// when `on` cannot seal, or when runs could only be contained and this
// process is not root (naming the choices); kFailed when contained runs'
// account cannot pass through to `scratch` or no reserved ids are free.
std::variant<judge::RunSetting, int> choose_run_setting(const std::string& sandbox, const std::string& scratch,
                                                        int jobs, int cancel_fd, Streams io);

// The first `lines` lines of `text`, each cut to 200 bytes, shown safely
// and indented. Complexity: O(output).
std::string first_lines(const std::string& text, int lines, const std::string& indent);

}  // namespace hexpaths::commands
