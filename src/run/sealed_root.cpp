// The namespaces and the root of sealed runs. Host directories are opened
// before anything is mounted and bound from their descriptors, so the new
// root can be built on /tmp of the run's own mount namespace even when the
// directories it shows lie below /tmp on the host. The root is made once
// for a launcher's runs; its disk (/tmp and a private working directory)
// is emptied after each run, the views bound onto it left alone.
//
// Checked by the runner's tests: a sealed program finds the host's files,
// processes, network and temporary directories out of reach, its own
// working directory, /tmp and /dev usable, and nothing of the run before.
#include "sealed_root.hpp"

#include <fcntl.h>
#include <linux/sched.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "file_tree.hpp"

namespace hexpaths::run::detail {
namespace {

// Where the new root is built; the size of its private /tmp unless the plan
// sets one; where its private disk is mounted while the root is built.
constexpr const char* kRoot = "/tmp";
constexpr std::uint64_t kDefaultTmpBytes = 64u << 20;
constexpr const char* kDisk = "/.disk";
// The account's id inside a user namespace of its own.
constexpr int kInsideId = 65534;

SetupError failed(std::string stage) { return {std::move(stage), errno}; }

bool write_file(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return whole;
}

// A host path to show in the root: its descriptor, opened now, and where it
// goes.
struct View {
  int fd;
  std::string path;
  bool writable;
  bool file;  // a device node, bound onto a file
};

// Creates every missing directory of `path` (absolute) below the root.
bool make_directories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = std::string(kRoot) + path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// Binds `view` to its place and, unless writable, makes it read-only. The
// remount must keep the flags the host mount has (a user namespace may not
// clear them).
SetupError mount_view(const View& view) {
  const std::string target = kRoot + view.path;
  const std::string source = "/proc/self/fd/" + std::to_string(view.fd);
  if (view.file) {
    const int created = ::open(target.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (created < 0) return failed("create " + view.path);
    ::close(created);
  } else if (!make_directories(view.path)) {
    return failed("mkdir " + view.path);
  }
  if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
    return failed("bind " + view.path);
  if (view.file) return {};
  struct statvfs host {};
  if (::statvfs(target.c_str(), &host) != 0) return failed("statvfs " + view.path);
  unsigned long flags = MS_REMOUNT | MS_BIND | MS_NOSUID | MS_NODEV;
  if (!view.writable) flags |= MS_RDONLY;
  if (host.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
  if (host.f_flag & ST_NOATIME) flags |= MS_NOATIME;
  if (host.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
  if (host.f_flag & ST_RELATIME) flags |= MS_RELATIME;
  if (::mount(nullptr, target.c_str(), nullptr, flags, nullptr) != 0) return failed("remount " + view.path);
  return {};
}

bool bring_loopback_up() {
  const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return false;
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  bool up = ::ioctl(sock, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  up = up && ::ioctl(sock, SIOCSIFFLAGS, &request) == 0;
  ::close(sock);
  return up;
}

}  // namespace

SetupError enter_pid_namespace() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  const bool user = uid != 0;
  if (::unshare(CLONE_NEWPID | (user ? CLONE_NEWUSER : 0)) != 0) return failed("unshare");
  if (user) {
    if (!write_file("/proc/self/setgroups", "deny")) return failed("setgroups");
    if (!write_file("/proc/self/uid_map", std::to_string(kInsideId) + " " + std::to_string(uid) + " 1"))
      return failed("uid_map");
    if (!write_file("/proc/self/gid_map", std::to_string(kInsideId) + " " + std::to_string(gid) + " 1"))
      return failed("gid_map");
  }
  return {};
}

SetupError enter_sealed_root(const LaunchPlan& plan) {
  if (::unshare(CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWUTS) != 0) return failed("unshare");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failed("make mounts private");

  std::vector<View> views;
  const auto open_view = [&](const std::string& path, bool writable, bool file) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC | (file ? 0 : O_DIRECTORY));
    if (fd < 0) return false;
    views.push_back({fd, path, writable, file});
    return true;
  };
  // The system: what compilers and interpreters need. /bin, /lib and the
  // like are links into /usr on merged systems and directories elsewhere.
  std::vector<std::pair<std::string, std::string>> links;
  for (const char* path : {"/usr", "/etc", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    struct stat st {};
    if (::lstat(path, &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t size = ::readlink(path, target, sizeof target - 1);
      if (size > 0) links.emplace_back(path, std::string(target, static_cast<std::size_t>(size)));
    } else if (S_ISDIR(st.st_mode) && !open_view(path, false, false)) {
      return failed(std::string("open ") + path);
    }
  }
  for (const std::string& path : plan.read_only)
    if (!open_view(path, false, false)) return failed("open " + path);
  for (const std::string& path : plan.writable)
    if (!open_view(path, true, false)) return failed("open " + path);
  if (!plan.private_directory && !plan.directory.empty() && !open_view(plan.directory, true, false))
    return failed("open " + plan.directory);
  for (const char* device : {"/dev/null", "/dev/zero", "/dev/random", "/dev/urandom"})
    if (!open_view(device, true, true)) return failed(std::string("open ") + device);

  if (::mount("tmpfs", kRoot, "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=755") != 0) return failed("mount root");
  const std::string root = kRoot;
  for (const auto& [path, target] : links)
    if (::symlink(target.c_str(), (root + path).c_str()) != 0) return failed("link " + path);
  for (const char* directory : {"/proc", "/dev", "/tmp"})
    if (::mkdir((root + directory).c_str(), 0755) != 0) return failed(std::string("mkdir ") + directory);
  if (::mount("proc", (root + "/proc").c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
    return failed("mount /proc");
  // /tmp, and a private working directory, on one disk of the plan's size
  // (its pages are charged to the run's memory group, where it has one).
  const std::string disk_options = "size=" + std::to_string(plan.disk > 0 ? plan.disk : kDefaultTmpBytes);
  const std::string disk = root + kDisk;
  if (plan.private_directory) {
    if (::mkdir(disk.c_str(), 0700) != 0 ||
        ::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, (disk_options + ",mode=755").c_str()) != 0)
      return failed("mount the run's disk");
    if (::mkdir((disk + "/tmp").c_str(), 0) != 0 || ::chmod((disk + "/tmp").c_str(), 01777) != 0 ||
        ::mkdir((disk + "/box").c_str(), 0700) != 0)
      return failed("mkdir on the run's disk");
    if (plan.uid >= 0 &&
        ::chown((disk + "/box").c_str(), static_cast<uid_t>(plan.uid), static_cast<gid_t>(plan.gid)) != 0)
      return failed("chown the working directory");
    if (::mount((disk + "/tmp").c_str(), (root + "/tmp").c_str(), nullptr, MS_BIND, nullptr) != 0)
      return failed("bind /tmp");
  } else if (::mount("tmpfs", (root + "/tmp").c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                     (disk_options + ",mode=1777").c_str()) != 0) {
    return failed("mount /tmp");
  }
  for (const auto& [name, target] : {std::pair{"fd", "/proc/self/fd"}, std::pair{"stdin", "/proc/self/fd/0"},
                                     std::pair{"stdout", "/proc/self/fd/1"}, std::pair{"stderr", "/proc/self/fd/2"}})
    if (::symlink(target, (root + "/dev/" + name).c_str()) != 0) return failed(std::string("link /dev/") + name);
  // System views first: the plan's directories may lie below /tmp.
  for (std::size_t v = 0; v < views.size(); ++v) {
    if (const SetupError error = mount_view(views[v]); error) return error;
    ::close(views[v].fd);
  }
  if (plan.private_directory) {
    if (!make_directories(plan.directory)) return failed("mkdir " + plan.directory);
    if (::mount((disk + "/box").c_str(), (root + plan.directory).c_str(), nullptr, MS_BIND, nullptr) != 0)
      return failed("bind " + plan.directory);
    if (::umount2(disk.c_str(), MNT_DETACH) != 0 || ::rmdir(disk.c_str()) != 0) return failed("unmount the disk");
  }

  if (::sethostname("hexpaths", 8) != 0) return failed("sethostname");
  if (!bring_loopback_up()) return failed("loopback");
  if (::chdir(kRoot) != 0) return failed("chdir root");
  if (::syscall(SYS_pivot_root, ".", ".") != 0) return failed("pivot_root");
  if (::umount2(".", MNT_DETACH) != 0) return failed("detach the old root");
  if (::chdir("/") != 0) return failed("chdir /");
  if (::mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
    return failed("remount the root read-only");
  return {};
}

namespace {

// Empties `path` (but for the views on it) and gives it `mode` again. Its
// owner stays: a run has no right to change it.
bool clear_directory(const char* path, mode_t mode) {
  const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return false;
  struct stat st {};
  bool cleared = ::fstat(dir, &st) == 0 && ::fchmod(dir, S_IRWXU) == 0;
  const int listed = ::dup(dir);
  cleared = listed >= 0 && empty_directory(listed, st.st_dev) && cleared;
  cleared = ::fchmod(dir, mode) == 0 && cleared;
  ::close(dir);
  return cleared;
}

}  // namespace

bool clear_run_disk(const LaunchPlan& plan) {
  bool cleared = clear_directory("/tmp", 01777);
  if (plan.private_directory) cleared = clear_directory(plan.directory.c_str(), 0700) && cleared;
  return cleared;
}

}  // namespace hexpaths::run::detail
