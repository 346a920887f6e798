// The engine log: one line buffer sent per level to a file, a hook and stderr.
#include "engine/core/base/log/log.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/own_file.h"

namespace util {

namespace {
constexpr uint32_t kAllSinks = kLogSinkFile | kLogSinkHook | kLogSinkDebugger;

const char* LevelTag(int level) {
  switch (level) {
    case kLogFatal: return "  [MSG_FATAL]\n";
    case kLogError: return "  [MSG_ERROR]\n";
    case kLogWarning: return "  [MSG_WARNING]\n";
    case kLogInit: return "  [MSG_INIT]\n";
    case kLogLoad: return "  [MSG_LOAD]\n";
    case kLogComment: return "  [MSG_COMMENT]\n";
    case kLogScript: return "  [MSG_SCRIPT]\n";
    default: return "  [MSG_UNKNOWN]\n";
  }
}
}  // namespace

Log& Log::Instance() {
  static Log log(true);
  return log;
}

Log::Log(bool bounded) : bounded_(bounded) {
  for (uint32_t& mask : levelMask_) mask = kAllSinks;
  std::memset(buffer_, 0, sizeof(buffer_));
}

Log::~Log() {
  Flush();
  if (fileSink_) fileSink_->Close();
  fileSink_.reset();
  fileName_.clear();
}

uint32_t Log::LevelMask(int level) const {
  // Text flushed with no line open (level 8) or at an unknown level goes to
  // every sink rather than being lost.
  if (level < 0 || level >= kLevelCount) return kAllSinks;
  return levelMask_[level];
}

void Log::SetLevelMask(int level, uint32_t mask) {
  if (level >= 0 && level < kLevelCount) levelMask_[level] = mask;
}

void Log::Open(const std::string& fileName) {
  if (fileSink_) {
    Begin(kLogWarning, LogBaseName(__FILE__), __LINE__);
    Write("Log already open.. why are you trying to open again?");
    EndLine();
    return;
  }
  // A file that cannot be opened leaves a closed sink: file writes do
  // nothing, the other sinks go on. Only a plain file of the log's own is written: whatever else
  // stands at the path (a link, a pipe) is set aside first, or the run goes without a file.
  fileSink_ = std::make_unique<FileIO>();
  std::string why;
  std::string keptAs;
  const int descriptor = vfs::OpenOwnFileForWriting(fileName, why, keptAs);
  if (descriptor >= 0) fileSink_->Adopt(descriptor, fileName, kFileWrite | kFileTextString);
  fileName_ = fileName;

  Begin(kLogInit, LogBaseName(__FILE__), __LINE__);
  Write("--------------------------- SESSION STARTING -------------------------\n");
  EndLine();
  Begin(kLogInit, LogBaseName(__FILE__), __LINE__);
  *this << " Date : " << __DATE__ << ", Time : " << __TIME__;
  EndLine();

  if (fileSink_->IsOpen() && !early_.empty()) {
    fileSink_->WriteString(early_.c_str());
    if (earlyDropped_ > 0) {
      const std::string note =
          "(" + std::to_string(earlyDropped_) + " more bytes logged before the log opened are not kept)\n";
      fileSink_->WriteString(note.c_str());
    }
    if (flushEveryLine) fileSink_->Flush();
  }
  std::string().swap(early_);
  earlyDropped_ = 0;
  if (descriptor < 0 || !keptAs.empty()) {
    Begin(kLogWarning, LogBaseName(__FILE__), __LINE__);
    *this << "The log " << fileName << " " << why << (descriptor < 0 ? "; this run keeps no log file" : "");
    EndLine();
  }
}

void Log::Begin(int level, const char* sourceFile, int sourceLine) {
  // Deciding may write the line that says what is dropped, before this one is begun.
  LogLineKind* kind = bounded_ && level != kLogFatal ? AdmitLogLine(sourceFile, sourceLine) : nullptr;
  dropping_ = bounded_ && level != kLogFatal && !kind;
  kind_ = kind;
  level_ = level;
  if (dropping_) return;
  if (enabled && level != kLogScript) {
    // "file(line)> ", cut to 255 bytes as a formatted print into this buffer would be: built by
    // hand, since every line (a hundred new tourists in one frame) begins here.
    char prefix[256];
    size_t n = 0;
    const auto put = [&prefix, &n](std::string_view piece) {
      const size_t room = sizeof(prefix) - 1 - n;
      const size_t k = piece.size() < room ? piece.size() : room;
      std::memcpy(prefix + n, piece.data(), k);
      n += k;
    };
    put(sourceFile ? sourceFile : "");
    put("(");
    // The digits from the last; the magnitude is taken unsigned, so the lowest int has one too.
    char digits[12];
    size_t d = sizeof(digits);
    uint32_t rest = sourceLine < 0 ? 0u - static_cast<uint32_t>(sourceLine) : static_cast<uint32_t>(sourceLine);
    do {
      digits[--d] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest > 0);
    if (sourceLine < 0) digits[--d] = '-';
    put(std::string_view(digits + d, sizeof(digits) - d));
    put(")> ");
    Write(std::string_view(prefix, n));
  }
}

void Log::Write(std::string_view text) {
  if (dropping_) return;
  // Pieces end at their first zero, as C texts do.
  size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  if (text.size() + 1 > kCapacity) return;  // a piece that can never fit is dropped
  uint32_t n = static_cast<uint32_t>(text.size()) + 1;
  if (length_ + n >= kCapacity) Flush();
  if (length_ > 0) --length_;  // overwrite the previous terminating zero
  std::memcpy(buffer_ + length_, text.data(), text.size());
  buffer_[length_ + text.size()] = '\0';
  length_ += n;
}

void Log::EndLine() {
  if (!dropping_) {
    Write(enabled ? LevelTag(level_) : " \n");
    if (flushEveryLine) Flush();
  }
  dropping_ = false;
  level_ = kLogNoLine;
}

void Log::Flush() {
  if (length_ == 0) return;
  if (bounded_) CountLogBytes(kind_, length_ - 1);
  uint32_t mask = LevelMask(level_);
  if ((mask & kLogSinkFile) && fileSink_) {
    FollowRemovedFile();
    fileSink_->WriteString(buffer_);
    if (flushEveryLine) fileSink_->Flush();
  } else if (mask & kLogSinkFile) {
    const size_t n = length_ - 1;
    if (early_.size() + n <= kMaxEarlyBytes) {
      early_.append(buffer_, n);
    } else {
      earlyDropped_ += n;
    }
  }
  if ((mask & kLogSinkHook) && hook) hook(buffer_);
  if (mask & kLogSinkDebugger) {
    std::fputs(buffer_, stderr);
    if (echoStdout) std::fputs(buffer_, stdout);
  }
  // Every write ends its text with a zero: the buffer needs no clearing beyond its first byte.
  buffer_[0] = '\0';
  length_ = 0;
}

void Log::FollowRemovedFile() {
  // A run that got no log file at the start stays without one.
  const int descriptor = fileSink_->Descriptor();
  struct stat st {};
  if (descriptor < 0 || ::fstat(descriptor, &st) != 0 || st.st_nlink > 0) return;
  // The file was removed, or something else was put in its place (a cleanup, a sync): lines
  // written on would go where nobody can read them. A new file is made at the log's path once
  // its folder is there (the profile store makes it anew when it went with the file); whatever
  // stands there now is never written through.
  if (reopenWait_ > 0) {
    --reopenWait_;
    return;
  }
  const size_t slash = fileName_.rfind('/');
  struct stat folder {};
  if (slash != std::string::npos && slash > 0 && ::stat(fileName_.substr(0, slash).c_str(), &folder) != 0) return;
  std::string why;
  std::string keptAs;
  const int reopened = vfs::OpenOwnFileForWriting(fileName_, why, keptAs, true);
  if (reopened < 0) {
    reopenWait_ = kReopenRetryLines;
    return;
  }
  fileSink_->Flush();
  if (!fileSink_->Adopt(reopened, fileName_, kFileWrite | kFileTextString)) return;
  std::string note = "The log file was removed while the game ran; it goes on here";
  if (!keptAs.empty()) note += " (what stood at " + fileName_ + " " + why + ")";
  if (enabled)
    note = std::string(LogBaseName(__FILE__)) + "(" + std::to_string(__LINE__) + ")> " + note + LevelTag(kLogWarning);
  else
    note += " \n";
  fileSink_->WriteString(note.c_str());
}

}  // namespace util
