// A folder that nobody in this thread can write into, root included: CI runs
// as root, whose override of file modes would otherwise let every write
// through and turn a failure test into a test of nothing.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace testing_support {

// Makes the folder read-only (mode 0555) and, for root, drops the capabilities
// that pass over modes from this thread's effective set; both come back at
// destruction. Capabilities are per thread, so the write under test must run
// on the thread that holds this object.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
    struct stat st {};
    if (::stat(folder_.c_str(), &st) == 0) mode_ = st.st_mode & 07777;
    ::chmod(folder_.c_str(), 0555);
    if (::geteuid() != 0) return;
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) reduced[cap / 32].effective &= ~(1u << (cap % 32));
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~ReadOnlyFolder() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    ::chmod(folder_.c_str(), mode_);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // True when a file really cannot be made in the folder now; a test relies
  // on this before it reads anything into a failed write.
  bool Holds() const {
    const std::string probe = folder_ + "/.read-only-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
  }

 private:
  std::string folder_;
  mode_t mode_ = 0755;
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

// For a started process about to run the program under test: the capabilities that pass over
// file modes leave its bounding set, so that the program, root or not, is held by the modes as
// anyone else. False when root cannot drop them (then a read-only folder would hold nothing).
inline bool DropModeOverridesForExec() {
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
    if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && ::geteuid() == 0) return false;
  return true;
}

}  // namespace testing_support
