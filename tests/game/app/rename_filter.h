// The started game's renames caught by a seccomp filter: each rename of the store is the moment a
// save puts its new file in place, which a test can hold to read the file, or end the game at.
#pragma once

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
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

// One byte over a socket with room for a descriptor beside it, as the child sends its listener.
struct DescriptorMessage {
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  char byte = 0;
  iovec data{&byte, 1};
  msghdr message{};
  DescriptorMessage() {
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
  }
  DescriptorMessage(const DescriptorMessage&) = delete;
  DescriptorMessage& operator=(const DescriptorMessage&) = delete;
};

// In the started game, before it becomes the game: a filter that hands each of its renames to a
// listener, which goes to the test over the socket. Without one the child ends, and the test
// says why.
inline void HandRenamesTo(int socket) {
  std::vector<sock_filter> filter = RenameFilter(SECCOMP_RET_USER_NOTIF);
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(127);
  const long listener = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
  if (listener < 0) _exit(127);
  DescriptorMessage m;
  cmsghdr* header = CMSG_FIRSTHDR(&m.message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  const int fd = static_cast<int>(listener);
  std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  if (sendmsg(socket, &m.message, 0) != 1) _exit(127);
  close(fd);
}

// The descriptor the child sent, or -1 when it sent none.
inline int ReceiveDescriptor(int socket) {
  DescriptorMessage m;
  if (recvmsg(socket, &m.message, MSG_CMSG_CLOEXEC) != 1) return -1;
  const cmsghdr* header = CMSG_FIRSTHDR(&m.message);
  if (!header || header->cmsg_type != SCM_RIGHTS) return -1;
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
  return fd;
}

// The two paths of a held rename, read from the waiting thread's memory: renameat's and
// renameat2's arguments 1 and 3, rename's 0 and 1. The game's store paths are absolute.
inline std::pair<std::filesystem::path, std::filesystem::path> RenamedPaths(const seccomp_notif& call) {
  const bool at = call.data.nr != kPlainRename;
  const int fd = open(("/proc/" + std::to_string(call.pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  auto text = [&](uint64_t address) {
    char buffer[4096] = {};
    if (fd < 0 || pread(fd, buffer, sizeof buffer - 1, static_cast<off_t>(address)) <= 0) return std::string();
    return std::string(buffer);
  };
  std::pair<std::filesystem::path, std::filesystem::path> paths(text(call.data.args[at ? 1 : 0]),
                                                                text(call.data.args[at ? 3 : 1]));
  if (fd >= 0) close(fd);
  return paths;
}

}  // namespace shell_test
