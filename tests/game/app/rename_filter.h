// The started game's renames caught by a seccomp filter: each rename of the store is the moment a
// save puts its new file in place, which a test can hold to read the file, or end the game at.
#pragma once

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/syscall.h>

#include <cstdint>
#include <vector>

namespace shell_test {

#ifdef SYS_rename
inline constexpr long kPlainRename = SYS_rename;
inline constexpr long kRenameCalls[] = {SYS_rename, SYS_renameat, SYS_renameat2};
#else
inline constexpr long kPlainRename = -1;
inline constexpr long kRenameCalls[] = {SYS_renameat, SYS_renameat2};
#endif

// A filter program that answers each rename call with `action` and lets every other call through.
inline std::vector<sock_filter> RenameFilter(uint32_t action) {
#if defined(__x86_64__)
  constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#endif
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const long call : kRenameCalls) {
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return filter;
}

}  // namespace shell_test
