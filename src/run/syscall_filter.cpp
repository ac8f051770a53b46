// The system calls a run is refused, and why. Installed by the launcher
// just before it executes the program, for case runs and builds alike; the
// calls fail with EPERM (an innocent probe fails softly, nothing is killed)
// and every other call is allowed. Compilers, the C library and Python need
// none of these.
//
// Denied, by group:
// - Keys (keyctl, add_key, request_key): the kernel's keyrings hold the
//   secrets of the judge's session and of the account's other processes,
//   and a key's possessor needs no matching uid.
// - Other processes (ptrace, process_vm_readv/writev, pidfd_getfd, kcmp,
//   process_madvise): read or change another process's memory, descriptors
//   or course; with them a run could reach the judge's copy of the answers.
// - Namespaces and mounts (mount, umount2, pivot_root, chroot, setns, the
//   new mount API, and unshare and clone with a namespace flag): a view of
//   the files of its own, or another's joined, is where escapes from a
//   sealed root start. clone3 passes its flags in memory a filter cannot
//   read, so it fails with ENOSYS, and the C library then uses clone.
// - Kernel interfaces with a large surface or a view of others (bpf,
//   perf_event_open, userfaultfd, io_uring_setup/enter/register,
//   open_by_handle_at, lookup_dcookie, fanotify_init, syslog): where most
//   kernel exploits of the last years began, or what measures other
//   processes; a run computes and writes its answer.
// - The machine (kexec_load, kexec_file_load, init_module, finit_module,
//   delete_module, reboot, swapon, swapoff, acct, settimeofday, clock_settime,
//   clock_adjtime, sethostname, setdomainname, iopl, ioperm, quotactl,
//   vhangup): need privileges a run never has; refused here too, so that a
//   flaw in a privilege check is not enough.
// - Terminal input (ioctl TIOCSTI): pushes characters into a terminal's
//   input; runs have no terminal, and this keeps it so.
//
// Checked by the judge's tests: a probe program, sealed and contained, as
// root and unprivileged, gets EPERM from each group's representative and
// cannot find a key of the judge's session; every other test compiles and
// runs under the filter.
#include "syscall_filter.hpp"

#include <errno.h>
#include <linux/sched.h>
#include <linux/seccomp.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdint>

namespace hexpaths::run::detail {
namespace {

// Denied outright.
constexpr const char* kDenied[] = {
    // keys
    "keyctl", "add_key", "request_key",
    // other processes
    "ptrace", "process_vm_readv", "process_vm_writev", "pidfd_getfd", "kcmp", "process_madvise",
    // namespaces and mounts
    "mount", "umount", "umount2", "pivot_root", "chroot", "setns", "open_tree", "move_mount", "fsopen", "fsconfig",
    "fsmount", "fspick", "mount_setattr",
    // kernel interfaces
    "bpf", "perf_event_open", "userfaultfd", "io_uring_setup", "io_uring_enter", "io_uring_register",
    "open_by_handle_at", "lookup_dcookie", "fanotify_init", "syslog",
    // the machine
    "kexec_load", "kexec_file_load", "init_module", "finit_module", "delete_module", "reboot", "swapon", "swapoff",
    "acct", "settimeofday", "clock_settime", "clock_adjtime", "stime", "sethostname", "setdomainname", "iopl", "ioperm",
    "quotactl", "quotactl_fd", "vhangup"};

// Each flag that makes a namespace, for unshare and clone.
constexpr std::uint64_t kNamespaceFlags[] = {CLONE_NEWNS,  CLONE_NEWUTS, CLONE_NEWIPC,    CLONE_NEWUSER,
                                             CLONE_NEWPID, CLONE_NEWNET, CLONE_NEWCGROUP, CLONE_NEWTIME};

// A libseccomp context, released at the end of the scope.
class Context {
 public:
  Context() : ctx_(seccomp_init(SCMP_ACT_ALLOW)) {}
  ~Context() {
    if (ctx_ != nullptr) seccomp_release(ctx_);
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  scmp_filter_ctx get() const { return ctx_; }

 private:
  scmp_filter_ctx ctx_;
};

// Adds the rules; 0 or a negative errno, as libseccomp returns them.
int add_rules(scmp_filter_ctx ctx) {
  const std::uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
  for (const char* name : kDenied) {
    const int call = seccomp_syscall_resolve_name(name);
    if (call == __NR_SCMP_ERROR) continue;  // not a call this libseccomp knows
    if (const int error = seccomp_rule_add(ctx, refuse, call, 0); error != 0 && error != -EDOM) return error;
  }
  for (const std::uint64_t flag : kNamespaceFlags) {
    for (const int call : {SCMP_SYS(unshare), SCMP_SYS(clone)})
      if (const int error = seccomp_rule_add(ctx, refuse, call, 1, SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag)); error != 0)
        return error;
  }
  if (const int error = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0); error != 0) return error;
  return seccomp_rule_add(ctx, refuse, SCMP_SYS(ioctl), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, 0xffffffffu, TIOCSTI));
}

}  // namespace

SyscallFilter make_syscall_filter() {
  SyscallFilter filter;
  const Context ctx;
  if (ctx.get() == nullptr) {
    filter.error = ENOMEM;
    return filter;
  }
  // The same rules for the compatibility ABIs: a program may enter the
  // kernel through them (int 0x80) as well. A call from any other
  // architecture fails softly too.
  if (seccomp_arch_native() == SCMP_ARCH_X86_64)
    for (const auto arch : {static_cast<std::uint32_t>(SCMP_ARCH_X86), static_cast<std::uint32_t>(SCMP_ARCH_X32)})
      if (const int error = seccomp_arch_add(ctx.get(), arch); error != 0 && error != -EEXIST) {
        filter.error = -error;
        return filter;
      }
  int error = seccomp_attr_set(ctx.get(), SCMP_FLTATR_ACT_BADARCH, std::uint32_t{SCMP_ACT_ERRNO(ENOSYS)});
  if (error == 0) error = add_rules(ctx.get());
  // libseccomp 2.5 exports to a descriptor only; a memory file keeps it off
  // the disk.
  const int fd = error == 0 ? ::memfd_create("seccomp", MFD_CLOEXEC) : -1;
  if (error == 0 && fd < 0) error = -errno;
  if (error == 0) error = seccomp_export_bpf(ctx.get(), fd);
  if (error == 0) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    filter.program.resize(static_cast<std::size_t>(size > 0 ? size : 0) / sizeof(sock_filter));
    const auto bytes = static_cast<ssize_t>(filter.program.size() * sizeof(sock_filter));
    if (size <= 0 || ::pread(fd, filter.program.data(), static_cast<std::size_t>(bytes), 0) != bytes) {
      error = -EIO;
      filter.program.clear();
    }
  }
  if (fd >= 0) ::close(fd);
  filter.error = -error;
  return filter;
}

int install_syscall_filter(const SyscallFilter& filter) {
  sock_fprog program{static_cast<unsigned short>(filter.program.size()),
                     const_cast<sock_filter*>(filter.program.data())};
  return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0 ? 0 : errno;
}

}  // namespace hexpaths::run::detail
