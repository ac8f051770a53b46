// Reserved accounts: the machine's users, groups and processes are asked
// which ids are taken, and a pool hands the free ones out.
#include "hexpaths/run/accounts.hpp"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <cassert>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace hexpaths::run {
namespace {

// Every uid and gid that a process of the machine holds, from
// /proc/<pid>/status (its Uid: and Gid: lines list real, effective, saved
// and file-system ids).
std::set<unsigned long> ids_in_use() {
  std::set<unsigned long> ids;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return ids;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Uid:", 0) != 0 && line.rfind("Gid:", 0) != 0) continue;
      std::istringstream values(line.substr(4));
      for (unsigned long id; values >> id;) ids.insert(id);
    }
  }
  ::closedir(proc);
  return ids;
}

bool named(uid_t id) {
  // getpwuid_r and getgrgid_r: the pool may be made while other threads run.
  passwd user{};
  group grp{};
  passwd* found_user = nullptr;
  group* found_group = nullptr;
  char buffer[16384];
  ::getpwuid_r(id, &user, buffer, sizeof buffer, &found_user);
  ::getgrgid_r(static_cast<gid_t>(id), &grp, buffer, sizeof buffer, &found_group);
  return found_user != nullptr || found_group != nullptr;
}

}  // namespace

std::optional<std::vector<Account>> free_reserved_accounts(std::size_t count) {
  const std::set<unsigned long> in_use = ids_in_use();
  std::random_device random;
  const uid_t start = static_cast<uid_t>(random() % kReservedIds);
  std::vector<Account> accounts;
  for (uid_t step = 0; step < kReservedIds && accounts.size() < count; ++step) {
    const uid_t id = kFirstReservedId + (start + step) % kReservedIds;
    if (in_use.count(id) == 0 && !named(id)) accounts.push_back({id, static_cast<gid_t>(id)});
  }
  if (accounts.size() < count) return std::nullopt;
  return accounts;
}

AccountPool::AccountPool(std::vector<Account> accounts) : all_(std::move(accounts)), free_(all_.begin(), all_.end()) {
  assert(!all_.empty());
}

AccountPool::Lease AccountPool::acquire() {
  // The account this thread had last, when it is free: a thread's runs then
  // keep one account, and the launcher it kept for them (run::Request::
  // keep_worker) serves them all.
  thread_local std::optional<Account> last;
  std::unique_lock guard(lock_);
  returned_.wait(guard, [this] { return !free_.empty(); });
  auto chosen = free_.begin();
  if (last) {
    const auto same = std::find_if(free_.begin(), free_.end(), [&](const Account& a) { return a.uid == last->uid; });
    if (same != free_.end()) chosen = same;
  }
  const Account account = *chosen;
  free_.erase(chosen);
  last = account;
  return Lease(*this, account);
}

AccountPool::Lease::~Lease() {
  if (pool_ == nullptr) return;
  {
    std::lock_guard guard(pool_->lock_);
    pool_->free_.push_back(account_);
  }
  pool_->returned_.notify_one();
}

}  // namespace hexpaths::run
