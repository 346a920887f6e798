// Replacing files through the atomic writer: new content in place on success;
// on any failure the old file byte for byte and no temporary file.
#include "engine/core/base/vfs/atomic_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/core/base/vfs/vfs_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/read_only_folder.h"

namespace {

using namespace vfstest;

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

class AtomicFileTest : public VfsTest {
 protected:
  std::string Target() const { return (dir / "data.bin").string(); }
  std::string Temp() const { return Target() + ".tmp"; }
  // Every name in the folder but the target's: temporaries left behind.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path() != Target()) names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(AtomicFileTest, ReplacesTheContentWhole) {
  const std::string path = Target();
  // New, then shorter (the old tail must go), then longer than the write
  // buffer, then empty.
  const std::string contents[] = {"first version, rather long", "short", AsString(Noise(300000, 7)), ""};
  for (const std::string& content : contents) {
    std::string why = "untouched";
    ASSERT_TRUE(vfs::WriteFileAtomically(path, content, &why)) << why;
    EXPECT_EQ(why, "untouched");
    EXPECT_TRUE(AsString(ReadBytes(path)) == content) << content.size() << " bytes";
    EXPECT_TRUE(Others().empty());
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(AtomicFileTest, PiecesAndALateHeaderArriveInOrder) {
  vfs::AtomicFile file;
  ASSERT_TRUE(file.Open(Target()));
  EXPECT_TRUE(fs::exists(file.TempPath()));
  EXPECT_EQ(fs::path(file.TempPath()).parent_path(), dir) << "renamed within one folder";
  ASSERT_TRUE(file.Write("????"));
  const Bytes body = Noise(100000, 3);  // crosses the buffer, so the header is already on disk
  ASSERT_TRUE(file.Write(body.data(), body.size()));
  ASSERT_TRUE(file.Write("tail"));
  ASSERT_TRUE(file.WriteAt(0, "HEAD", 4));
  EXPECT_FALSE(fs::exists(Target())) << "nothing is in place before the commit";
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(AsString(ReadBytes(Target())), "HEAD" + AsString(body) + "tail");
  EXPECT_TRUE(Others().empty());
}

TEST_F(AtomicFileTest, FilesLeftByOthersAreNeitherRemovedNorFollowed) {
  // A crash's leftover, a folder and a link where older writers put their
  // temporary file: a writer touches none of them.
  WriteBytes(Temp(), Text("left by a crash"));
  const fs::path other = dir / "other.txt";
  WriteBytes(other, Text("someone else's"));
  fs::create_directory(Temp() + "." + std::to_string(::getpid()) + ".0");
  for (int i = 1; i < 4; ++i) fs::create_symlink(other, Temp() + "." + std::to_string(::getpid()) + "." + std::to_string(i));
  for (const char* content : {"fresh", "again", "and again"}) {
    ASSERT_TRUE(vfs::WriteFileAtomically(Target(), content));
    EXPECT_EQ(AsString(ReadBytes(Target())), content);
  }
  EXPECT_EQ(AsString(ReadBytes(Temp())), "left by a crash");
  EXPECT_EQ(AsString(ReadBytes(other)), "someone else's");
  EXPECT_EQ(Others().size(), 6u) << "only the writers' own temporaries are gone";
}

// A writer killed during a save leaves its temporary file; the next write of
// that file clears the ones whose process has ended, or whose id is this
// process's but which it is not writing, and nothing else.
TEST_F(AtomicFileTest, TemporariesOfEndedWritersGoAtTheNextWrite) {
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string dead = std::to_string(ended);
  const fs::path other = dir / "other.txt";
  WriteBytes(other, Text("someone else's"));
  // Ids are reused, and in a sandbox with its own process ids every run of a program has the same
  // one: a file with this process's id that this process is not writing was left by an earlier one.
  const std::string self = std::to_string(::getpid());
  const std::string stale[] = {Target() + ".tmp." + dead + ".0", Target() + ".tmp." + dead + ".17",
                               Target() + ".tmp." + self + ".0", Target() + ".tmp." + self + ".3"};
  for (const std::string& name : stale) WriteBytes(name, Noise(5000, 1));
  const std::string kept[] = {
      Target() + ".tmp.1.0",                         // a live process (init) may be writing
      Target() + ".tmp." + dead + ".x",              // not a writer's name
      Target() + ".tmp." + dead,                     // nor this
      (dir / "else.bin").string() + ".tmp." + dead + ".0",  // another file's
  };
  for (const std::string& name : kept) WriteBytes(name, Text("stays"));
  const std::string link = Target() + ".tmp." + dead + ".5";
  fs::create_symlink(other, link);
  ASSERT_TRUE(vfs::WriteFileAtomically(Target(), "fresh"));
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(AsString(ReadBytes(name)), "stays") << name;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(AsString(ReadBytes(other)), "someone else's");
}

// Two writers of one file at once (two game instances without the instance
// lock): whichever renames last wins, but the file is always one writer's
// whole content, never the other's half-written one.
TEST_F(AtomicFileTest, TwoWritersOfOneFileNeverTearIt) {
  const std::string a(200000, 'a');
  const std::string b(300000, 'b');
  for (int round = 0; round < 3; ++round) {
    vfs::AtomicFile first;
    vfs::AtomicFile second;
    ASSERT_TRUE(first.Open(Target()));
    ASSERT_TRUE(first.Write(a.substr(0, 1000)));
    ASSERT_TRUE(second.Open(Target())) << "the second writer leaves the first one's file alone";
    ASSERT_NE(first.TempPath(), second.TempPath());
    ASSERT_TRUE(first.Write(a.substr(1000)));
    ASSERT_TRUE(first.Commit());
    EXPECT_TRUE(AsString(ReadBytes(Target())) == a);
    ASSERT_TRUE(second.Write(b));
    ASSERT_TRUE(second.Commit());
    EXPECT_TRUE(AsString(ReadBytes(Target())) == b);
    EXPECT_TRUE(Others().empty());
  }

  // The same between processes, each killed at a random point of its write.
  for (int round = 0; round < 10; ++round) {
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
      writers[w] = ::fork();
      ASSERT_GE(writers[w], 0);
      if (writers[w] == 0) {
        for (;;) vfs::WriteFileAtomically(Target(), w == 0 ? a : b);
      }
    }
    ::usleep(2000 + 500 * round);
    for (pid_t pid : writers) ::kill(pid, SIGKILL);
    for (pid_t pid : writers) ::waitpid(pid, nullptr, 0);
    if (!fs::exists(Target())) continue;
    const std::string content = AsString(ReadBytes(Target()));
    EXPECT_TRUE(content == a || content == b) << "round " << round << ": a torn file of " << content.size()
                                              << " bytes";
  }
}

TEST_F(AtomicFileTest, EveryFailureKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const Bytes old = Noise(5000, 11);
  const Bytes big = Noise(400000, 12);
  struct Case {
    const char* name;
    std::function<std::string(const std::string& target)> prepare;  // gives the path to write
    std::function<bool(vfs::AtomicFile&)> write;
  };
  auto writeBig = [&](vfs::AtomicFile& f) { return f.Write(big.data(), big.size()) && f.Commit(); };
  const Case cases[] = {
      {"missing folder", [&](const std::string&) { return (dir / "no" / "such" / "x.bin").string(); }, writeBig},
      {"rename onto a folder",
       [&](const std::string&) {
         WriteBytes(dir / "folder" / "inside.bin", old);
         return (dir / "folder").string();
       },
       writeBig},
      {"disk full while writing", [&](const std::string& target) { return target; },
       [&](vfs::AtomicFile& f) {
         testing_support::FileSizeLimit limit(100000);
         return f.Write(big.data(), big.size()) && f.Commit();
       }},
      {"disk full at the commit", [&](const std::string& target) { return target; },
       [&](vfs::AtomicFile& f) {
         testing_support::FileSizeLimit limit(1000);
         return f.Write(old.data(), 2000) && f.Commit();  // still buffered until the commit
       }},
      {"header beyond the written bytes", [&](const std::string& target) { return target; },
       [&](vfs::AtomicFile& f) { return f.Write("abc") && f.WriteAt(2, "xy", 2) && f.Commit(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    Lines().clear();
    WriteBytes(Target(), old);
    const std::string path = c.prepare(Target());
    const auto before = fs::exists(path) ? fs::last_write_time(path) : fs::file_time_type();

    vfs::AtomicFile file;
    const bool ok = file.Open(path) && c.write(file);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(file.Failed());
    EXPECT_FALSE(file.Error().empty());
    EXPECT_TRUE(Logged("Unable to write " + path + ": " + file.Error()));
    EXPECT_FALSE(file.Commit()) << "a failed file stays failed";

    EXPECT_EQ(ReadBytes(Target()), old);
    if (fs::is_directory(path)) {
      EXPECT_EQ(ReadBytes(fs::path(path) / "inside.bin"), old);
      EXPECT_EQ(fs::last_write_time(path), before);
    }
    const std::vector<std::string> left = fs::is_directory(path) ? std::vector<std::string>{"folder"}
                                                                 : std::vector<std::string>{};
    EXPECT_EQ(Others(), left) << "no temporary file stays behind";
  }
}

TEST_F(AtomicFileTest, AReadOnlyFolderFailsCleanlyWithTheRealReason) {
  WriteBytes(Target(), Text("old"));
  WriteBytes(Temp(), Text("stale"));  // an older version's leftover
  std::string why;
  bool ok = true;
  {
    testing_support::ReadOnlyFolder readOnly(dir.string());
    ASSERT_TRUE(readOnly.Holds()) << "the folder must refuse writes, also to root";
    ok = vfs::WriteFileAtomically(Target(), "new", &why);
  }
  EXPECT_FALSE(ok);
  EXPECT_NE(why.find("cannot create"), std::string::npos) << why;
  EXPECT_NE(why.find("Permission denied"), std::string::npos) << why;
  EXPECT_EQ(AsString(ReadBytes(Target())), "old");
  EXPECT_EQ(Others(), std::vector<std::string>{"data.bin.tmp"});
}

TEST_F(AtomicFileTest, AnAbandonedFileChangesNothing) {
  WriteBytes(Target(), Text("old"));
  {
    vfs::AtomicFile file;
    ASSERT_TRUE(file.Open(Target()));
    ASSERT_TRUE(file.Write("half of the new"));
    EXPECT_FALSE(file.Open(Target())) << "one file at a time";
  }  // destroyed without a commit, as when the writer gives up half-way
  EXPECT_EQ(AsString(ReadBytes(Target())), "old");
  EXPECT_TRUE(Others().empty());

  Lines().clear();
  vfs::AtomicFile file;
  ASSERT_TRUE(file.Open(Target()));
  file.Abandon();
  EXPECT_FALSE(file.Commit());
  EXPECT_FALSE(file.Write("late"));
  EXPECT_EQ(AsString(ReadBytes(Target())), "old");
  EXPECT_TRUE(Others().empty());
  EXPECT_FALSE(Logged("Unable to write")) << "giving up is no failure";
}

}  // namespace
