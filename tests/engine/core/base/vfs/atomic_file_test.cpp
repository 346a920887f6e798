// Replacing files through the atomic writer: new content in place on success;
// on any failure the old file byte for byte and no temporary file.
#include "engine/core/base/vfs/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/engine/core/base/vfs/vfs_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

using namespace vfstest;

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

class AtomicFileTest : public VfsTest {
 protected:
  std::string Target() const { return (dir / "data.bin").string(); }
  std::string Temp() const { return Target() + ".tmp"; }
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
    EXPECT_FALSE(fs::exists(Temp()));
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(AtomicFileTest, PiecesAndALateHeaderArriveInOrder) {
  vfs::AtomicFile file;
  ASSERT_TRUE(file.Open(Target()));
  EXPECT_TRUE(fs::exists(Temp()));
  ASSERT_TRUE(file.Write("????"));
  const Bytes body = Noise(100000, 3);  // crosses the buffer, so the header is already on disk
  ASSERT_TRUE(file.Write(body.data(), body.size()));
  ASSERT_TRUE(file.Write("tail"));
  ASSERT_TRUE(file.WriteAt(0, "HEAD", 4));
  EXPECT_FALSE(fs::exists(Target())) << "nothing is in place before the commit";
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(AsString(ReadBytes(Target())), "HEAD" + AsString(body) + "tail");
  EXPECT_FALSE(fs::exists(Temp()));
}

TEST_F(AtomicFileTest, AStaleTemporaryFileIsReplacedNotFollowed) {
  WriteBytes(Temp(), Text("left by a crash"));
  ASSERT_TRUE(vfs::WriteFileAtomically(Target(), "fresh"));
  EXPECT_EQ(AsString(ReadBytes(Target())), "fresh");
  EXPECT_FALSE(fs::exists(Temp()));

  // A link in the temporary file's place must not redirect the write.
  const fs::path other = dir / "other.txt";
  WriteBytes(other, Text("someone else's"));
  fs::create_symlink(other, Temp());
  ASSERT_TRUE(vfs::WriteFileAtomically(Target(), "again"));
  EXPECT_EQ(AsString(ReadBytes(Target())), "again");
  EXPECT_EQ(AsString(ReadBytes(other)), "someone else's");
  EXPECT_FALSE(fs::exists(fs::symlink_status(Temp())));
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
      {"temporary name taken by a folder",
       [&](const std::string& target) {
         fs::create_directory(target + ".tmp");
         return target;
       },
       writeBig},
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
    if (fs::is_directory(path + ".tmp")) {
      EXPECT_TRUE(fs::is_empty(path + ".tmp")) << "the folder in the way stays as it was";
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
    }
  }
}

TEST_F(AtomicFileTest, AReadOnlyFolderFailsCleanly) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; covered by the other failures";
  WriteBytes(Target(), Text("old"));
  ::chmod(dir.c_str(), 0555);
  std::string why;
  const bool ok = vfs::WriteFileAtomically(Target(), "new", &why);
  ::chmod(dir.c_str(), 0755);
  EXPECT_FALSE(ok);
  EXPECT_NE(why.find("cannot create"), std::string::npos) << why;
  EXPECT_EQ(AsString(ReadBytes(Target())), "old");
  EXPECT_FALSE(fs::exists(Temp()));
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
  EXPECT_FALSE(fs::exists(Temp()));

  Lines().clear();
  vfs::AtomicFile file;
  ASSERT_TRUE(file.Open(Target()));
  file.Abandon();
  EXPECT_FALSE(file.Commit());
  EXPECT_FALSE(file.Write("late"));
  EXPECT_EQ(AsString(ReadBytes(Target())), "old");
  EXPECT_FALSE(fs::exists(Temp()));
  EXPECT_FALSE(Logged("Unable to write")) << "giving up is no failure";
}

}  // namespace
