// How the library reports what went wrong: a kind, which the programs turn
// into an exit status, and a message for the user. Every layer returns its
// failures in this one shape (Result), none throws them or prints them.
// Header only, below every layer.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace hexpaths {

enum class FailureKind {
  kFinding,      // what was examined fails: a failing pair, an unexpected verdict, a counterexample
  kFile,         // a file or directory could not be read, written or made; standard output too
  kUsage,        // the request cannot be carried out as asked: a solution that is none, a data set the judge
                 // cannot use, runs that cannot be sealed under --sandbox on, a solution that does not build
  kBadInput,     // a malformed, oversized or over-limit case
  kOwnFailure,   // the tool's own environment failed it (no compiler, a runner that cannot start): JE
  kInterrupted,  // stopped by a signal; every run stopped, temporary files removed
};

// `message` says what failed and why, without the program's name; it may
// hold several lines (every failing pair of a data set, one a line), each
// shown safely (see shown()).
struct Failure {
  FailureKind kind;
  std::string message;
};

// A value, or the failure that kept it from being made.
template <class T = std::monostate>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT: implicit, as for std::optional
  Result(Failure failure) : state_(std::move(failure)) {}
  explicit operator bool() const { return state_.index() == 0; }
  // Constraints: *this holds a value.
  T& operator*() {
    assert(*this);
    return std::get<0>(state_);
  }
  const T& operator*() const {
    assert(*this);
    return std::get<0>(state_);
  }
  T* operator->() { return &**this; }
  const T* operator->() const { return &**this; }
  // Constraints: *this holds a failure.
  const Failure& failure() const {
    assert(!*this);
    return std::get<1>(state_);
  }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace hexpaths
