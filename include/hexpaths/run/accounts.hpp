// Accounts for runs under a root judge: ids from a reserved range that no
// account, group or process of the machine uses, one for each run going at
// once, so that runs share nothing with the machine's accounts (`nobody`
// included) or with each other: not files, not signals, not process counts.
//
// Checked by the runner's tests (the ids are free and distinct, a run
// reports the account it was given) and the judge's (two workers' runs
// have two accounts).
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace hexpaths::run {

// An account to run as.
struct Account {
  uid_t uid;
  gid_t gid;
};

// The reserved range: uids and gids from 2 000 000 000 on, a million of
// them; far above what account databases hand out, below the overflow id
// (65534 aside) and (uid_t)-1.
inline constexpr uid_t kFirstReservedId = 2'000'000'000;
inline constexpr uid_t kReservedIds = 1'000'000;

// `count` accounts of the reserved range, each with uid and gid equal,
// that no user or group of the account database names and that no process
// runs as (real, effective, saved or file-system uid or gid, from /proc).
// The search starts at a random place, so that judges starting together
// seldom pick the same ids. Nothing when there are not `count` free ones.
// Complexity: O(processes + count) lookups.
std::optional<std::vector<Account>> free_reserved_accounts(std::size_t count);

// Accounts handed out one to a run, returned when it ends; the one
// returned longest ago goes out first, so that runs one after another get
// different accounts while there are enough. Safe to use from several
// threads at once.
class AccountPool {
 public:
  // Constraints: `accounts` not empty.
  explicit AccountPool(std::vector<Account> accounts);

  // An account while it lives.
  class Lease {
   public:
    Lease(AccountPool& pool, Account account) : pool_(&pool), account_(account) {}
    ~Lease();
    Lease(Lease&& other) noexcept : pool_(other.pool_), account_(other.account_) { other.pool_ = nullptr; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    const Account& account() const { return account_; }

   private:
    AccountPool* pool_;
    Account account_;
  };

  // The next free account, waiting for one when all are out. Complexity: O(1).
  Lease acquire();

  // One of the accounts, for what all of them share (their permissions on
  // the way to the judge's directories). Complexity: O(1).
  const Account& any() const { return all_.front(); }

 private:
  std::vector<Account> all_;
  std::mutex lock_;
  std::condition_variable returned_;
  std::deque<Account> free_;
};

}  // namespace hexpaths::run
