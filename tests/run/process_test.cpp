// The process runner on its own, with programs of the base system (sh,
// sleep, yes, head, tail, cat, python3): every way a run ends, contained and
// sealed; nothing outliving a run; what only a sealed run does: limits over
// the whole process tree and a root of its own; and what a run's control
// group bounds that sampling misses.
#include "hexpaths/run/process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "hexpaths/run/scratch_dir.hpp"
#include "run/control_group.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using hexpaths::run::Accounting;
using hexpaths::run::Isolation;
using hexpaths::run::Outcome;
using hexpaths::run::Request;

bool sealing_works() {
  static const bool works = !hexpaths::run::sealing_unavailable(HEXPATHS_LAUNCH_PATH);
  return works;
}

// Under root, an account of the reserved range for the runs; else none
// (they run as the test's user).
std::optional<hexpaths::run::Account> run_account() {
  if (::geteuid() != 0) return std::nullopt;
  static const auto accounts = hexpaths::run::free_reserved_accounts(1);
  return accounts ? std::optional(accounts->front()) : std::nullopt;
}

// A request for `argv` in `directory` (writable by every account), with a
// wall clock of 20 s unless the caller sets one.
Request request(std::vector<std::string> argv, const fs::path& directory, Isolation isolation) {
  Request r;
  r.launcher = HEXPATHS_LAUNCH_PATH;
  r.argv = std::move(argv);
  r.env = {"PATH=/usr/bin:/bin"};
  r.directory = directory.string();
  r.isolation = isolation;
  r.account = run_account();
  r.limits.wall_seconds = 20;
  r.limits.stdout_bytes = 1 << 20;
  r.limits.stderr_bytes = 1 << 10;
  return r;
}

std::vector<Isolation> isolations() {
  std::vector<Isolation> all = {Isolation::kContained};
  if (sealing_works()) all.push_back(Isolation::kSealed);
  return all;
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::permissions(dir_.path(), fs::perms::all | fs::perms::sticky_bit); }
  TempDir dir_;
};

TEST_F(RunnerTest, ReportsEachWayARunEnds) {
  const struct {
    std::string name;
    std::vector<std::string> argv;
    std::function<void(Request&)> adjust;
    Outcome::End end;
    std::function<void(const Outcome&)> check;
  } table[] = {
      {"exit status",
       {"/bin/sh", "-c", "exit 3"},
       [](Request&) {},
       Outcome::kExited,
       [](const Outcome& o) { EXPECT_EQ(o.status, 3); }},
      {"signal",
       {"/bin/sh", "-c", "kill -SEGV $$"},
       [](Request&) {},
       Outcome::kSignaled,
       [](const Outcome& o) { EXPECT_EQ(o.signal, SIGSEGV); }},
      {"input bytes",
       {"/usr/bin/head", "-c", "5"},
       [](Request& r) { r.stdin_bytes = "hello world"; },
       Outcome::kExited,
       [](const Outcome& o) { EXPECT_EQ(o.out, "hello"); }},
      {"standard error kept in part",
       {"/bin/sh", "-c", "echo oops >&2; yes >&2"},
       [](Request& r) { r.limits.wall_seconds = 0.5; },
       Outcome::kWallTimeout,
       [](const Outcome& o) {
         EXPECT_EQ(o.err.substr(0, 7), "oops\ny\n");
         EXPECT_EQ(o.err.size(), 1024u);
       }},
      {"output limit",
       {"/usr/bin/yes"},
       [](Request& r) { r.limits.stdout_bytes = 1000; },
       Outcome::kOutputExceeded,
       [](const Outcome& o) { EXPECT_EQ(o.out.size(), 1000u); }},
      {"wall clock",
       {"/bin/sleep", "30"},
       [](Request& r) { r.limits.wall_seconds = 0.3; },
       Outcome::kWallTimeout,
       [](const Outcome& o) { EXPECT_LT(o.wall_seconds, 10); }},
      {"CPU limit",
       {"/bin/sh", "-c", "while :; do :; done"},
       [](Request& r) { r.limits.cpu_seconds = 0.3; },
       Outcome::kCpuLimit,
       [](const Outcome& o) { EXPECT_GE(o.cpu_seconds, 0.25); }},
      {"no such program",
       {"/nonexistent/program"},
       [](Request&) {},
       Outcome::kNotStarted,
       [](const Outcome& o) { EXPECT_EQ(o.error, "cannot run /nonexistent/program: No such file or directory"); }},
      {"no launcher",
       {"/bin/true"},
       [](Request& r) { r.launcher = "/nonexistent/launcher"; },
       Outcome::kRunnerFailed,
       [](const Outcome& o) { EXPECT_EQ(o.error, "cannot run /nonexistent/launcher: No such file or directory"); }},
  };
  for (const Isolation isolation : isolations())
    for (const auto& row : table) {
      Request r = request(row.argv, dir_.path(), isolation);
      row.adjust(r);
      const Outcome outcome = hexpaths::run::run_process(r);
      SCOPED_TRACE(row.name + (isolation == Isolation::kSealed ? ", sealed" : ", contained"));
      EXPECT_EQ(outcome.end, row.end) << outcome.error;
      row.check(outcome);
    }
}

TEST_F(RunnerTest, CancelStopsARun) {
  int cancel[2];
  ASSERT_EQ(::pipe(cancel), 0);
  ASSERT_EQ(::write(cancel[1], "x", 1), 1);
  for (const Isolation isolation : isolations()) {
    Request r = request({"/bin/sleep", "30"}, dir_.path(), isolation);
    r.cancel_fd = cancel[0];
    EXPECT_EQ(hexpaths::run::run_process(r).end, Outcome::kCancelled);
  }
  ::close(cancel[0]), ::close(cancel[1]);
}

// Children left in the program's group and out of it (a session of their
// own) are gone when the run returns.
TEST_F(RunnerTest, NothingOutlivesARun) {
  for (const Isolation isolation : isolations()) {
    const Outcome outcome = hexpaths::run::run_process(
        request({"/bin/sh", "-c", "sleep 1000.25 & setsid sleep 1000.75 & echo started"}, dir_.path(), isolation));
    EXPECT_EQ(outcome.out, "started\n");
    EXPECT_NE(std::system("pgrep -f 'sleep 1000[.][27]5' >/dev/null"), 0);
  }
}

// The run's CPU time and memory are those of all its processes together,
// waited for or not.
TEST_F(RunnerTest, SealedLimitsCoverTheWholeProcessTree) {
  if (!sealing_works()) GTEST_SKIP() << "runs cannot be sealed here";
  Request burners = request({"/bin/sh", "-c", "(while :; do :; done) & (while :; do :; done) & wait"}, dir_.path(),
                            Isolation::kSealed);
  burners.limits.cpu_seconds = 1;
  const Outcome burnt = hexpaths::run::run_process(burners);
  EXPECT_EQ(burnt.end, Outcome::kCpuLimit);
  EXPECT_GE(burnt.cpu_seconds, 0.95);

  // Four processes of 40 MB each, 100 MiB for all. Each tail keeps what it
  // has read until its input ends, which is long after the others have read
  // theirs: the four are at their peak together however the runs interleave.
  Request holders =
      request({"/bin/sh", "-c",
               "for i in 1 2 3 4; do (head -c 40000000 /dev/zero; sleep 15) | tail -c 40000000 >/dev/null "
               "& done; wait"},
              dir_.path(), Isolation::kSealed);
  holders.limits.resident = 100 << 20;
  const Outcome held = hexpaths::run::run_process(holders);
  EXPECT_EQ(held.end, Outcome::kMemoryLimit);
  // Sampled, the sum is seen past the limit; a control group's charge
  // stops at it.
  EXPECT_GE(held.peak_kib, 100u << 10);
}

// A sealed run sees the system read-only, its own directory, /tmp and
// processes, and nothing else of the host.
TEST_F(RunnerTest, SealedRunSeesARootOfItsOwn) {
  if (!sealing_works()) GTEST_SKIP() << "runs cannot be sealed here";
  const fs::path secret = dir_.path().string() + "-secret";  // beside the run's directory
  write_text(secret, "42\n");
  const std::string probe = "/tmp/hexpaths-runner-probe-" + std::to_string(::getpid());
  const struct {
    std::string script;
    int status;
    std::string out;
  } table[] = {
      {"cat '" + secret.string() + "' 2>/dev/null", 1, ""},
      {"echo here >note && cat note", 0, "here\n"},
      {"echo x >" + probe + " && cat " + probe, 0, "x\n"},
      {"touch /usr/hexpaths-probe 2>/dev/null", 1, ""},
      // Counted by sh's own glob, so no helper process comes or goes while
      // /proc is read: the run's first process and sh, nothing of the host.
      {"set -- /proc/[0-9]*; echo $#", 0, "2\n"},
      {"ls /dev | tr '\\n' ' '", 0, "fd null random stderr stdin stdout urandom zero "},
      {"test -t 0 || test -e /dev/tty", 1, ""},
  };
  for (const auto& row : table) {
    const Outcome outcome =
        hexpaths::run::run_process(request({"/bin/sh", "-c", row.script}, dir_.path(), Isolation::kSealed));
    EXPECT_EQ(outcome.end, Outcome::kExited) << row.script << outcome.error;
    EXPECT_EQ(outcome.status, row.status) << row.script;
    EXPECT_EQ(outcome.out, row.out) << row.script;
  }
  EXPECT_FALSE(fs::exists(probe));
  fs::remove(secret);
}

// Runs of one setting in a row share a launcher (and, sealed, its root and
// namespaces), and still nothing of one run reaches the next: the first
// leaves files in its directory and /tmp, System V objects, a POSIX queue,
// a key (the filter refuses it) and a process of its own session; the
// second looks for each. The first process of the namespace, the same for
// both, shows that the launcher was kept.
TEST_F(RunnerTest, AKeptLauncherLeavesNothingOfOneRunToTheNext) {
  if (!sealing_works()) GTEST_SKIP() << "runs cannot be sealed here";
  const std::string common =
      "import ctypes, os, platform\n"
      "libc = ctypes.CDLL(None, use_errno=True)\n"
      "keyctl, add_key = (250, 248) if platform.machine() == 'x86_64' else (219, 217)\n"
      "keeper = open('/proc/1/stat').read().rsplit(')', 1)[1].split()[19]\n";
  // The files left include folders closed to everyone and links to a
  // folder of the host the runs may write to: emptying the disk neither
  // stops at the one nor follows the other.
  const std::string shared = dir_.path().string();
  write_text(dir_.path() / "kept", "x");
  const std::string leave = common +
                            "for place in ('.', '/tmp'):\n"
                            "    open(place + '/note', 'w').write('x')\n"
                            "    os.makedirs(place + '/shut/inner')\n"
                            "    open(place + '/shut/inner/note', 'w').write('x')\n"
                            "    os.chmod(place + '/shut/inner', 0)\n"
                            "    os.chmod(place + '/shut', 0)\n"
                            "    os.symlink('" +
                            shared +
                            "', place + '/link')\n"
                            "libc.shmget(0, 4096, 0o1600)\n"
                            "libc.semget(0, 1, 0o1600)\n"
                            "libc.msgget(0, 0o1600)\n"
                            "libc.mq_open(b'/trace', os.O_CREAT | os.O_RDWR, 0o600, None)\n"
                            "for ring in (-3, -4):\n"
                            "    libc.syscall(add_key, b'user', b'trace', b'x', 1, ring)\n"
                            "if os.fork() == 0:\n"
                            "    os.setsid()\n"
                            "    os.execv('/bin/sleep', ['sleep', '30'])\n"
                            "print(keeper)\n";
  const std::string look = common +
                           "found = []\n"
                           "tmp = [n for n in os.listdir('/tmp') if not '" +
                           shared +
                           "/'.startswith('/tmp/' + n + '/')]\n"
                           "if os.listdir('.') or tmp: found.append('files')\n"
                           "for kind in ('shm', 'sem', 'msg'):\n"
                           "    if len(open('/proc/sysvipc/' + kind).readlines()) > 1: found.append(kind)\n"
                           "if libc.mq_open(b'/trace', os.O_RDONLY) >= 0: found.append('queue')\n"
                           "for ring in (-3, -4):\n"
                           "    if libc.syscall(keyctl, 10, ring, b'user', b'trace', 0) >= 0: found.append('key')\n"
                           "pids = [p for p in os.listdir('/proc') if p.isdigit() and int(p) not in (1, os.getpid())]\n"
                           "if pids: found.append('processes')\n"
                           "print(keeper, *found)\n";
  Request first = request({"/usr/bin/python3", "-c", leave}, "/box", Isolation::kSealed);
  first.private_directory = true;
  first.keep_worker = true;
  first.writable = {shared};
  Request second = first;
  second.argv.back() = look;
  const Outcome left = hexpaths::run::run_process(first);
  ASSERT_EQ(left.end, Outcome::kExited) << left.error << left.err;
  const Outcome looked = hexpaths::run::run_process(second);
  ASSERT_EQ(looked.end, Outcome::kExited) << looked.error << looked.err;
  EXPECT_EQ(looked.out, left.out);  // the same first process, and nothing found
  EXPECT_TRUE(fs::exists(dir_.path() / "kept"));
}

// A kept launcher that has gone between runs (killed from outside) is
// replaced: the next run of its setting runs as any other.
TEST_F(RunnerTest, AKeptLauncherThatIsGoneIsReplaced) {
  for (const Isolation isolation : isolations()) {
    Request r = request({"/bin/sh", "-c", "echo $PPID"}, dir_.path(), isolation);
    r.keep_worker = true;
    const Outcome before = hexpaths::run::run_process(r);
    ASSERT_EQ(before.end, Outcome::kExited) << before.error;
    ASSERT_EQ(std::system(("pkill -KILL -P " + std::to_string(::getpid()) + " -x hexpaths-launch").c_str()), 0);
    const Outcome after = hexpaths::run::run_process(r);
    EXPECT_EQ(after.end, Outcome::kExited) << after.error;
    EXPECT_EQ(after.status, 0);
  }
}

// Programs that hide from sampling, each in one line of Python: CPU time
// of children the kernel reaps itself, memory in System V segments and in
// memory files, and more processes than the run's own limit. Their control
// group bounds them all, contained and sealed.
void expect_groups_bound_the_whole_run(const fs::path& directory, Accounting expected) {
  const std::string reaped_burners =
      "import os, signal, time\n"
      "signal.signal(signal.SIGCHLD, signal.SIG_IGN)\n"
      "kids = []\n"
      "for i in range(4):\n"
      "    p = os.fork()\n"
      "    if p == 0:\n"
      "        while time.process_time() < 1.5: pass\n"
      "        os._exit(0)\n"
      "    kids.append(p)\n"
      "for p in kids:\n"
      "    while True:\n"
      "        try: os.kill(p, 0); time.sleep(0.01)\n"
      "        except ProcessLookupError: break\n";
  const std::string segments =
      "import ctypes\n"
      "libc = ctypes.CDLL(None)\n"
      "libc.shmat.restype = ctypes.c_void_p\n"
      "for i in range(4):\n"
      "    s = libc.shmget(0, 40 << 20, 0o1600)\n"
      "    a = libc.shmat(s, None, 0)\n"
      "    libc.shmctl(s, 0, None)\n"
      "    ctypes.memset(a, 1, 40 << 20)\n";
  const std::string memory_files =
      "import os\n"
      "fds = [os.memfd_create('m') for i in range(4)]\n"
      "for fd in fds:\n"
      "    for mib in range(40): os.write(fd, b'x' * (1 << 20))\n";
  const std::string forks =
      "import os, time\n"
      "n = 0\n"
      "try:\n"
      "    for i in range(8):\n"
      "        if os.fork() == 0:\n"
      "            time.sleep(5); os._exit(0)\n"
      "        n += 1\n"
      "except OSError: pass\n"
      "print(n)\n";
  const struct {
    std::string name, script;
    std::function<void(Request&)> adjust;
    Outcome::End end;
    std::string out;
  } table[] = {
      {"children reaped by the kernel", reaped_burners, [](Request& r) { r.limits.cpu_seconds = 1; },
       Outcome::kCpuLimit, ""},
      {"System V segments", segments, [](Request& r) { r.limits.resident = 100 << 20; }, Outcome::kMemoryLimit, ""},
      {"memory files", memory_files, [](Request& r) { r.limits.resident = 100 << 20; }, Outcome::kMemoryLimit, ""},
      // The program and four children: five.
      {"processes", forks, [](Request& r) { r.limits.processes = 5; }, Outcome::kExited, "4\n"},
  };
  for (const Isolation isolation : isolations())
    for (const auto& row : table) {
      SCOPED_TRACE(row.name + (isolation == Isolation::kSealed ? ", sealed" : ", contained"));
      Request r = request({"/usr/bin/python3", "-c", row.script}, directory, isolation);
      r.limits.wall_seconds = 60;
      row.adjust(r);
      const Outcome outcome = hexpaths::run::run_process(r);
      EXPECT_EQ(outcome.end, row.end) << outcome.error << outcome.err;
      EXPECT_EQ(outcome.out, row.out);
      EXPECT_EQ(outcome.accounting, expected);
      if (row.end == Outcome::kCpuLimit) {
        EXPECT_GE(outcome.cpu_seconds, 1.0);
      }
    }
}

TEST_F(RunnerTest, ControlGroupsBoundTheWholeRun) {
  const Accounting accounting = hexpaths::run::accounting();
  if (accounting == Accounting::kSampling) GTEST_SKIP() << "no control groups can be made here";
  expect_groups_bound_the_whole_run(dir_.path(), accounting);
}

TEST_F(RunnerTest, CgroupV2BoundsTheWholeRun) {
  if (hexpaths::run::accounting() != Accounting::kGroupsV2)
    GTEST_SKIP() << "cgroup v2 with the memory and pids controllers is not available to this process here";
  expect_groups_bound_the_whole_run(dir_.path(), Accounting::kGroupsV2);
}

// What a run leaves is removed by its owner too, not only by root (who may
// pass anything): folders it closed at two levels (chmod 0) go, and a link
// to a folder elsewhere goes as a link, the folder's file staying.
TEST_F(RunnerTest, RemoveTreeTakesWhatARunClosedAndFollowsNoLink) {
  const fs::path tree = dir_.path() / "tree", outside = dir_.path() / "outside";
  fs::create_directories(tree / "shut/inner");
  fs::create_directories(outside);
  write_text(tree / "shut/inner/note", "x");
  write_text(outside / "kept", "x");
  fs::create_directory_symlink(outside, tree / "shut/link");
  const bool root = ::geteuid() == 0;
  if (root) {
    for (const fs::path& path : {tree, tree / "shut", tree / "shut/inner", tree / "shut/inner/note"})
      ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
  }
  const pid_t owner = ::fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    if (::chmod((tree / "shut/inner").c_str(), 0) != 0 || ::chmod((tree / "shut").c_str(), 0) != 0) ::_exit(3);
    hexpaths::run::remove_tree(tree.string());
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(owner, &status, 0), owner);
  ASSERT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(outside / "kept"));
}

// A group whose launcher is gone (nothing holds its lock) is emptied and
// removed; a locked one is left alone.
TEST_F(RunnerTest, StaleControlGroupsAreCollected) {
  namespace detail = hexpaths::run::detail;
  const detail::GroupParents parents = detail::find_group_parents();
  if (parents.kind == detail::kNoGroups) GTEST_SKIP() << "no control groups can be made here";
  const std::string stale = "/hexpaths-run-0-stale" + std::to_string(::getpid());
  const std::string held = "/hexpaths-run-0-held" + std::to_string(::getpid());
  std::vector<int> locks;
  for (const std::string& parent : parents.directories) {
    ASSERT_EQ(::mkdir((parent + stale).c_str(), 0755), 0) << parent;
    ASSERT_EQ(::mkdir((parent + held).c_str(), 0755), 0) << parent;
    locks.push_back(::open((parent + held).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(::flock(locks.back(), LOCK_EX | LOCK_NB), 0);
  }
  // A process left in the stale group, as a killed launcher leaves one;
  // it says when it is in.
  int joined[2];
  ASSERT_EQ(::pipe(joined), 0);
  const pid_t left = ::fork();
  if (left == 0) {
    for (const std::string& parent : parents.directories) {
      const int procs = ::open((parent + stale + "/cgroup.procs").c_str(), O_WRONLY);
      if (procs < 0 || ::write(procs, "0", 1) != 1) ::_exit(2);
      ::close(procs);
    }
    if (::write(joined[1], "j", 1) != 1) ::_exit(3);
    ::execl("/bin/sleep", "sleep", "1000", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(joined[1]);
  char byte = 0;
  ASSERT_EQ(::read(joined[0], &byte, 1), 1);
  ::close(joined[0]);
  detail::collect_stale_groups(parents);
  int status = 0;
  ASSERT_EQ(::waitpid(left, &status, 0), left);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  for (std::size_t p = 0; p < parents.directories.size(); ++p) {
    EXPECT_FALSE(fs::exists(parents.directories[p] + stale)) << parents.directories[p];
    EXPECT_TRUE(fs::exists(parents.directories[p] + held)) << parents.directories[p];
    ::close(locks[p]);
    ::rmdir((parents.directories[p] + held).c_str());
  }
}

// Reserved accounts are free (no user, group or process has their ids),
// distinct, and the ones a run is given; the pool hands out first the one
// returned longest ago.
TEST_F(RunnerTest, RunsGetReservedAccountsOfTheirOwn) {
  const auto accounts = hexpaths::run::free_reserved_accounts(3);
  ASSERT_TRUE(accounts);
  ASSERT_EQ(accounts->size(), 3u);
  std::set<uid_t> ids;
  for (const auto& account : *accounts) {
    EXPECT_GE(account.uid, hexpaths::run::kFirstReservedId);
    EXPECT_LT(account.uid - hexpaths::run::kFirstReservedId, hexpaths::run::kReservedIds);
    EXPECT_EQ(account.uid, account.gid);
    EXPECT_EQ(::getpwuid(account.uid), nullptr);
    EXPECT_EQ(::getgrgid(account.gid), nullptr);
    EXPECT_NE(std::system(("pgrep -U " + std::to_string(account.uid) + " >/dev/null").c_str()), 0);
    ids.insert(account.uid);
  }
  EXPECT_EQ(ids.size(), 3u);

  // Leases out at once are of different accounts; once they are back, a
  // thread's next runs keep the account it had last.
  hexpaths::run::AccountPool pool(*accounts);
  uid_t last = 0;
  {
    const auto first = pool.acquire(), second = pool.acquire(), third = pool.acquire();
    EXPECT_EQ((std::set<uid_t>{first.account().uid, second.account().uid, third.account().uid}), ids);
    last = third.account().uid;
  }
  for (int run = 0; run < 3; ++run) EXPECT_EQ(pool.acquire().account().uid, last);

  if (::geteuid() != 0) GTEST_SKIP() << "runs change account only under root";
  for (const Isolation isolation : isolations()) {
    Request r = request({"/bin/sh", "-c", "echo $(id -u) $(id -g) $(id -G)"}, dir_.path(), isolation);
    r.account = accounts->back();
    const std::string id = std::to_string(accounts->back().uid);
    EXPECT_EQ(hexpaths::run::run_process(r).out, id + " " + id + " " + id + "\n");
  }
}

}  // namespace
