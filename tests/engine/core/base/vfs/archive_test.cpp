// The archive format byte for byte, the cache and 95 % rules, and damaged archives.
#include "engine/core/base/vfs/archive.h"

#include <functional>
#include <map>

#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/named_set/named_set.h"
#include "tests/engine/core/base/vfs/vfs_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temporaries.h"

namespace {

using namespace vfstest;

// Checks archives from both sides: files packed by SaveArchive are taken apart byte by byte and
// loaded again, and archives built by hand are damaged to see what LoadArchive refuses. Add writes
// each source below dir/src before adding it, and Copy fetches an entry by the hash of its name.
// Log lines collect in the fixture, so loops that expect a message in each round clear them first.
// Sizes around 16384 bytes matter throughout, because larger entries are not kept in memory and
// must be read from a file.
class ArchiveTest : public VfsTest {
 protected:
  // Adds each file (written to disk first) under its name.
  void Add(vfs::Archive& archive, const std::map<std::string, Bytes>& files) {
    for (const auto& [name, bytes] : files) {
      WriteBytes(dir / "src" / name, bytes);
      // A failed ASSERT leaves Add but not the test that called it, which then goes on with fewer
      // entries.
      ASSERT_TRUE(archive.AddFile((dir / "src" / name).string(), name)) << name;
    }
  }
  Bytes Copy(vfs::Archive& archive, const std::string& name) {
    util::FileData data;
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // The hash ignores case, so any spelling of the name finds the entry.
    EXPECT_TRUE(archive.CopyOut(num::HashString(name, true), data)) << name;
    return Bytes(data.buffer, data.buffer + data.size);
  }
};

Bytes Repeated(const std::string& unit, size_t size) {
  // Appends whole units and then cuts to size: 16385 bytes of "abcdefgh" take 2049 units and end
  // in "a". The unit must not be empty, or the loop would not end for a size above zero.
  Bytes b;
  while (b.size() < size) b.insert(b.end(), unit.begin(), unit.end());
  b.resize(size);
  return b;
}

TEST_F(ArchiveTest, SavedFileFollowsTheFormatAndReadsBack) {
  // Each entry has its case: noise that doesn't shrink, text that packs well, an empty file, and
  // two sizes on either side of the 16384-byte cache limit.
  const std::map<std::string, Bytes> files = {
      {"media/noise.bin", Noise(3000, 1)},
      {"scripts/long.lua", Repeated("print('hello island')\n", 20000)},
      {"data/empty.txt", Bytes()},
      {"gfx/edge.raw", Repeated("abcdefgh", 16384)},
      {"gfx/over.raw", Repeated("abcdefgh", 16385)},
  };
  vfs::Archive archive;
  Add(archive, files);
  const fs::path path = dir / "out.arc";
  ASSERT_TRUE(archive.SaveArchive(path.string()));
  EXPECT_TRUE(testing_support::TemporariesBeside(path).empty());

  const Bytes file = ReadBytes(path);
  // The header is the 4-byte magic and eight 32-bit words, 4 + 8 * 4 = 36 bytes, and the data
  // starts right after it.
  ASSERT_GE(file.size(), 36u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CRAD");
  EXPECT_EQ(Get32(file, 4), 1u);
  EXPECT_EQ(Get32(file, 8), 5u);
  const uint32_t dirOffset = Get32(file, 12), dirPacked = Get32(file, 16);
  // A record is 276 bytes: a 256-byte name and five 32-bit words for offset, stored size, a
  // reserved zero, full size and flags. Word 20 holds the directory's size before packing, word 16
  // its size in the file.
  EXPECT_EQ(Get32(file, 20), 5u * 276u);
  EXPECT_EQ(Get32(file, 24), 36u);
  EXPECT_EQ(dirOffset, 36u + Get32(file, 28));
  EXPECT_EQ(dirOffset + dirPacked, file.size());
  // Word 32 counts the unpacked sizes, here 0 + 16384 + 16385 + 3000 + 20000 = 55769, whatever the
  // entries take up in the file.
  uint32_t total = 0;
  for (const auto& f : files) total += static_cast<uint32_t>(f.second.size());
  EXPECT_EQ(Get32(file, 32), total);

  // Records in name order, data back to back, reserved and padding zero.
  const Bytes records = Inflate(Bytes(file.begin() + dirOffset, file.end()), 5 * 276);
  ASSERT_EQ(records.size(), 5u * 276u);
  // Each entry must start where the one before it ended. The empty file comes first and takes no
  // bytes, so gfx/edge.raw starts at 36 as well.
  uint32_t expectedOffset = 36;
  auto it = files.begin();
  for (size_t i = 0; i < 5; ++i, ++it) {
    const uint8_t* r = records.data() + i * 276;
    const std::string name(reinterpret_cast<const char*>(r));
    EXPECT_EQ(name, it->first);
    for (size_t k = name.size(); k < 256; ++k) ASSERT_EQ(r[k], 0) << name;
    const uint32_t offset = Get32(records, i * 276 + 256), stored = Get32(records, i * 276 + 260);
    const uint32_t size = Get32(records, i * 276 + 268), flags = Get32(records, i * 276 + 272);
    EXPECT_EQ(offset, expectedOffset) << name;
    EXPECT_EQ(Get32(records, i * 276 + 264), 0u);
    EXPECT_EQ(size, it->second.size());
    const Bytes stored_bytes(file.begin() + offset, file.begin() + offset + stored);
    // Flag 2 means the bytes are stored as they are, flag 1 that they are packed.
    if (flags == 2) {
      EXPECT_EQ(stored_bytes, it->second) << name;
    } else {
      ASSERT_EQ(flags, 1u) << name;
      EXPECT_EQ(Inflate(stored_bytes, size), it->second) << name;
    }
    expectedOffset += stored;
  }
  // The last entry ends exactly where the directory begins, so no gap is left.
  EXPECT_EQ(expectedOffset, dirOffset);

  vfs::Archive loaded;
  ASSERT_TRUE(loaded.LoadArchive(path.string()));
  EXPECT_EQ(loaded.FindEntry("media/noise.bin")->flags, 2u);
  EXPECT_EQ(loaded.FindEntry("scripts/long.lua")->flags, 1u);
  EXPECT_EQ(loaded.FindEntry("data/empty.txt")->flags, 2u);
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(Copy(loaded, name), bytes) << name;
    // The first read may have put the entry in memory, so the second can take another path and
    // must still give the same bytes.
    EXPECT_EQ(Copy(loaded, name), bytes) << name << " (second read)";
  }
  // Up to 16384 bytes an entry stays cached; above it is read anew every time.
  EXPECT_TRUE(loaded.FindEntry("gfx/edge.raw")->inMemory);
  EXPECT_FALSE(loaded.FindEntry("gfx/over.raw")->inMemory);
  EXPECT_TRUE(loaded.FindEntry("scripts/long.lua") != nullptr);
  EXPECT_FALSE(loaded.FindEntry("scripts/long.lua")->inMemory);
  EXPECT_TRUE(loaded.FindEntry("media/noise.bin")->inMemory);
}

TEST_F(ArchiveTest, KeepsCompressionOnlyWhenItSavesFivePercent) {
  // Noise followed by a run of zeros, swept so that the packed size crosses
  // 95 % of the size; the flag must follow the rule on both sides.
  int packedKept = 0, storedRaw = 0;
  vfs::Archive archive;
  std::map<std::string, Bytes> files;
  std::map<std::string, uint32_t> expectedFlags;
  // Zeros pack to almost nothing, so the ratio is roughly 8000 / (8000 + zeros). It falls below
  // 0.95 a little after 420 zeros.
  for (size_t zeros = 0; zeros <= 1200; zeros += 20) {
    Bytes b = Noise(8000, static_cast<uint32_t>(zeros) + 7);
    b.insert(b.end(), zeros, 0);
    // The expected flag rests on this size, so the fixture's Deflate has to pack as the archive
    // does, or cases close to the limit would fail.
    const double ratio = static_cast<double>(Deflate(b).size()) / static_cast<double>(b.size());
    if (ratio < 0.9 || ratio > 1.0) continue;
    const std::string name = "sweep/" + std::to_string(zeros) + ".bin";
    // The comparison is strict: a file packed to exactly 95 % is expected to be stored raw.
    expectedFlags[name] = ratio < 0.95 ? 1u : 2u;
    (ratio < 0.95 ? packedKept : storedRaw)++;
    files[name] = b;
  }
  // Without several cases on both sides of the limit, the flag checks below would prove little.
  ASSERT_GT(packedKept, 2);
  ASSERT_GT(storedRaw, 2);
  Add(archive, files);
  ASSERT_TRUE(archive.SaveArchive((dir / "sweep.arc").string()));
  vfs::Archive loaded;
  ASSERT_TRUE(loaded.LoadArchive((dir / "sweep.arc").string()));
  for (const auto& [name, flags] : expectedFlags) {
    EXPECT_EQ(loaded.FindEntry(name)->flags, flags) << name;
    EXPECT_EQ(Copy(loaded, name), files[name]) << name;
  }
}

TEST_F(ArchiveTest, ResavingALoadedArchiveGivesTheSameBytes) {
  vfs::Archive archive;
  Add(archive, {{"a/big.bin", Repeated("xyz", 50000)}, {"a/small.txt", Text("small")}, {"b/n.bin", Noise(20000, 3)}});
  ASSERT_TRUE(archive.SaveArchive((dir / "one.arc").string()));
  vfs::Archive loaded;  // nothing fetched yet: the save must read every entry itself
  ASSERT_TRUE(loaded.LoadArchive((dir / "one.arc").string()));
  ASSERT_TRUE(loaded.SaveArchive((dir / "two.arc").string()));
  // Equal files need a fixed entry order and no content that varies from one save to the next.
  EXPECT_EQ(ReadBytes(dir / "one.arc"), ReadBytes(dir / "two.arc"));
  EXPECT_EQ(Copy(loaded, "a/big.bin"), Repeated("xyz", 50000));
  EXPECT_EQ(Copy(loaded, "b/n.bin"), Noise(20000, 3));
}

TEST_F(ArchiveTest, SavingOverItsOwnFileKeepsEveryEntry) {
  const std::string path = (dir / "game.arc").string();
  {
    vfs::Archive first;
    Add(first, {{"m/big.bin", Noise(40000, 9)}, {"m/text.txt", Repeated("t", 30000)}});
    ASSERT_TRUE(first.SaveArchive(path));
  }
  vfs::Archive mounted;  // another reader of the same file
  ASSERT_TRUE(mounted.LoadArchive(path));
  vfs::Archive editor;
  ASSERT_TRUE(editor.LoadArchive(path));
  Add(editor, {{"m/new.txt", Text("new")}});
  ASSERT_TRUE(editor.SaveArchive(path));
  EXPECT_TRUE(testing_support::TemporariesBeside(path).empty());

  // At 40000 and 30000 bytes these entries are above the cache limit, so they must still be found
  // in a file after the one at this path was replaced.
  EXPECT_EQ(Copy(editor, "m/big.bin"), Noise(40000, 9));
  EXPECT_EQ(Copy(editor, "m/text.txt"), Repeated("t", 30000));
  EXPECT_EQ(Copy(editor, "m/new.txt"), Text("new"));
  EXPECT_EQ(Copy(mounted, "m/big.bin"), Noise(40000, 9));  // still its own bytes
  vfs::Archive reread;
  ASSERT_TRUE(reread.LoadArchive(path));
  EXPECT_EQ(reread.Entries().Count(), 3u);
  EXPECT_EQ(Copy(reread, "m/new.txt"), Text("new"));
}

TEST_F(ArchiveTest, AddedBigEntryStaysReadableBeforeSaving) {
  vfs::Archive archive;
  // 20000 bytes is above the cache limit and no archive file holds them yet, so the entry needs
  // another source for its data until it is saved.
  Add(archive, {{"x/big.bin", Noise(20000, 5)}});
  EXPECT_EQ(Copy(archive, "x/big.bin"), Noise(20000, 5));
  EXPECT_EQ(Copy(archive, "X/BIG.BIN"), Noise(20000, 5));
}

TEST_F(ArchiveTest, AddFileAndSaveFailures) {
  vfs::Archive archive;
  EXPECT_FALSE(archive.SaveArchive((dir / "empty.arc").string()));
  EXPECT_TRUE(Logged("Can't save an empty archive to file "));
  EXPECT_FALSE(fs::exists(dir / "empty.arc"));

  EXPECT_FALSE(archive.AddFile((dir / "missing.txt").string()));
  EXPECT_TRUE(Logged("Unable to load file "));
  EXPECT_FALSE(archive.AddFile((dir / "src").string(), "src/folder"));  // a folder is no file

  WriteBytes(dir / "ui" / "panel.lua", Text("x"));
  EXPECT_TRUE(archive.AddFile((dir / "ui" / "panel.lua").string()));
  EXPECT_NE(archive.FindEntry("ui/panel.lua"), nullptr);  // stored in its archive form
  // Backslashes, a leading data folder and other case must all lead to the entry ui/panel.lua.
  EXPECT_TRUE(archive.FileExists("data\\UI\\Panel.lua"));
  EXPECT_FALSE(archive.AddFile((dir / "ui" / "panel.lua").string()));  // taken
  // The name field has 256 bytes and needs a closing zero, so 255 characters is the longest name.
  // The next line also shows that one disk file may be added again under another name.
  EXPECT_FALSE(archive.AddFile((dir / "ui" / "panel.lua").string(), std::string(256, 'n')));
  EXPECT_TRUE(archive.AddFile((dir / "ui" / "panel.lua").string(), std::string(255, 'n')));

  EXPECT_FALSE(archive.SaveArchive((dir / "no-such-folder" / "x.arc").string()));
  EXPECT_TRUE(Logged("Unable to save archive "));
}

TEST_F(ArchiveTest, AFailedSaveLeavesTheOldArchive) {
  const std::string path = (dir / "game.arc").string();
  {
    vfs::Archive first;
    Add(first, {{"m/old.txt", Text("old")}});
    ASSERT_TRUE(first.SaveArchive(path));
  }
  const Bytes old = ReadBytes(path);
  vfs::Archive editor;
  ASSERT_TRUE(editor.LoadArchive(path));
  // The noise is three times the size limit set below, so the save has to fail after part of the
  // data is written.
  Add(editor, {{"m/big.bin", Noise(300000, 4)}});  // cannot shrink: the disk fills half-way
  {
    testing_support::FileSizeLimit diskFull(100000);
    EXPECT_FALSE(editor.SaveArchive(path));
  }
  EXPECT_TRUE(Logged("Unable to save archive " + path));
  // The old archive must be unchanged to the byte, with no temporary file left beside it.
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_TRUE(testing_support::TemporariesBeside(path).empty());
  EXPECT_EQ(Copy(editor, "m/old.txt"), Text("old"));  // still reads the file it came from
}

TEST_F(ArchiveTest, ListsOneFolderAndExtension) {
  vfs::Archive archive;
  // The folders gui and ui2 contain the text "ui" and would turn up if the folder were matched by
  // substring or prefix.
  Add(archive, {{"ui/panel.lua", Text("1")},
                {"ui/b.png", Text("2")},
                {"UI/C.LUA", Text("3")},
                {"gui/x.lua", Text("4")},
                {"ui2/y.lua", Text("5")},
                {"top.lua", Text("6")}});
  // ListFiles appends: "kept" stays in front, and the returned count of 3 leaves it out.
  std::vector<std::string> out{"kept"};
  EXPECT_EQ(archive.ListFiles(out, "ui", ""), 3u);
  // Matching ignores case but names come back as they were added. Capitals sort before small
  // letters, so UI/C.LUA is first.
  EXPECT_EQ(out, (std::vector<std::string>{"kept", "UI/C.LUA", "ui/b.png", "ui/panel.lua"}));
  out.clear();
  EXPECT_EQ(archive.ListFiles(out, "Ui", "LUA"), 2u);
  EXPECT_EQ(out, (std::vector<std::string>{"UI/C.LUA", "ui/panel.lua"}));
  out.clear();
  // An empty folder name stands for the top level, not for all folders.
  EXPECT_EQ(archive.ListFiles(out, "", "lua"), 1u);
  EXPECT_EQ(out, (std::vector<std::string>{"top.lua"}));
}

// --- Reading archives made by hand ---

struct Mutation {
  const char* what;
  // Edits a fresh copy of the good archive in place.
  std::function<void(Bytes&)> apply;
  // Part of a log line that the refused load must write.
  const char* logged;
};

// Builds a small archive with one raw and one packed entry. "plain text" is 10 bytes at offset 36,
// so the packed data starts at 46; it unpacks to 700 times "packed ", 4900 bytes.
Bytes TwoEntryArchive() {
  const Bytes stored = Text("plain text");
  const Bytes packed = Deflate(Repeated("packed ", 4900));
  Bytes data = stored;
  data.insert(data.end(), packed.begin(), packed.end());
  return BuildArchive(
      {{"ui/a.txt", 36, static_cast<uint32_t>(stored.size()), static_cast<uint32_t>(stored.size()), 2},
       {"ui/b.txt", static_cast<uint32_t>(36 + stored.size()), static_cast<uint32_t>(packed.size()), 4900, 1}},
      data);
}

// The undamaged archive has to load, or the refusals in the next tests would say nothing about the
// damage.
TEST_F(ArchiveTest, HandMadeArchiveReads) {
  WriteBytes(dir / "ok.arc", TwoEntryArchive());
  vfs::Archive archive;
  ASSERT_TRUE(archive.LoadArchive((dir / "ok.arc").string()));
  EXPECT_EQ(Copy(archive, "ui/a.txt"), Text("plain text"));
  EXPECT_EQ(Copy(archive, "UI/B.TXT"), Repeated("packed ", 4900));
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedWithALogLine) {
  const Bytes good = TwoEntryArchive();
  const uint32_t dirOffset = Get32(good, 12);
  const std::vector<Mutation> cases = {
      {"version 2 and bad magic",
       [](Bytes& b) {
         // Both fields are wrong here and the version message is expected, so the version has to
         // be checked before the magic.
         Put32(b, 4, 2);
         b[0] = 'X';
       },
       ": illegal version number"},
      {"bad magic", [](Bytes& b) { b[3] = 'X'; }, ": illegal magic number"},
      {"directory past the end", [](Bytes& b) { Put32(b, 12, static_cast<uint32_t>(b.size())); }, "directory"},
      {"directory size past the end", [](Bytes& b) { Put32(b, 16, 0xFFFFFFF0u); }, "directory"},
      {"directory offset inside header", [](Bytes& b) { Put32(b, 12, 4); }, "Unable to load archive"},
      {"huge entry count", [](Bytes& b) { Put32(b, 8, 0x7FFFFFFF); }, "Unable to load archive"},
      {"count and size agree but no data",
       [](Bytes& b) {
         Put32(b, 8, 0x00FFFFFF);
         Put32(b, 20, 0x00FFFFFFu * 276u);
       },
       "Unable to load archive"},
      {"directory size disagrees", [](Bytes& b) { Put32(b, 20, 276); }, "Unable to load archive"},
      {"data offset not 36", [](Bytes& b) { Put32(b, 24, 40); }, "Unable to load archive"},
      {"directory stream corrupt",
       [dirOffset](Bytes& b) {
         // The first two bytes, the header of a zlib stream, stay intact so that the damage lies
         // in the packed data itself.
         for (size_t i = dirOffset + 2; i < b.size(); ++i) b[i] ^= 0x5A;
       },
       "damaged directory"},
      {"empty file", [](Bytes& b) { b.clear(); }, "Unable to load archive"},
  };
  for (const auto& c : cases) {
    Bytes b = good;
    c.apply(b);
    WriteBytes(dir / "bad.arc", b);
    // A line left by the previous case could otherwise satisfy the checks below.
    Lines().clear();
    vfs::Archive archive;
    EXPECT_FALSE(archive.LoadArchive((dir / "bad.arc").string())) << c.what;
    EXPECT_TRUE(archive.Entries().Empty()) << c.what;
    // Two messages are looked for: the reason given by the case, and the general one that names
    // the file.
    EXPECT_TRUE(Logged(c.logged)) << c.what;
    EXPECT_TRUE(Logged("Unable to load archive " + (dir / "bad.arc").string())) << c.what;
  }
}

TEST_F(ArchiveTest, EveryTruncationIsRefused) {
  const Bytes good = TwoEntryArchive();
  // Stops one byte short of the full size, since the whole file would load.
  for (size_t n = 0; n < good.size(); ++n) {
    WriteBytes(dir / "cut.arc", Bytes(good.begin(), good.begin() + n));
    vfs::Archive archive;
    EXPECT_FALSE(archive.LoadArchive((dir / "cut.arc").string())) << n;
  }
}

TEST_F(ArchiveTest, DamagedRecordsRefuseTheWholeArchive) {
  // Ten bytes, so valid data runs from offset 36 up to but not including 46.
  const Bytes data = Text("0123456789");
  struct RecordCase {
    const char* what;
    Record record;
  };
  // In the wrapping case 0xFFFFFFF0 + 0x20 gives 0x10 in 32 bits, so an end computed that way
  // would look as if it were inside the file. In the inflation case 10 bytes claim to become 1
  // GiB, while deflate can't expand much beyond 1000 to 1.
  const RecordCase cases[] = {
      {"offset past the end", {"d/x", 1000, 10, 10, 2}},
      {"offset inside header", {"d/x", 0, 10, 10, 2}},
      {"size past the data", {"d/x", 36, 11, 11, 2}},
      {"offset wraps", {"d/x", 0xFFFFFFF0u, 0x20, 0x20, 2}},
      {"name without end", {"", 36, 10, 10, 2, false}},
      {"unknown flags", {"d/x", 36, 10, 10, 3}},
      {"unsaved flags", {"d/x", 36, 10, 10, 0}},
      {"stored sizes differ", {"d/x", 36, 10, 20, 2}},
      {"impossible inflation", {"d/x", 36, 10, 0x40000000, 1}},
      {"over 2 GB", {"d/x", 36, 10, 0x90000000u, 2}},
  };
  for (const auto& c : cases) {
    // A good record goes first, so the bad one is entry 1 counting from zero, the number the log
    // must name.
    WriteBytes(dir / "bad.arc", BuildArchive({{"d/ok", 36, 5, 5, 2}, c.record}, data));
    Lines().clear();
    vfs::Archive archive;
    EXPECT_FALSE(archive.LoadArchive((dir / "bad.arc").string())) << c.what;
    EXPECT_TRUE(archive.Entries().Empty()) << c.what;  // not even the good record
    EXPECT_TRUE(Logged("(entry 1)")) << c.what;
  }
}

TEST_F(ArchiveTest, BadEntryDataFailsOnUseOnly) {
  const Bytes packed = Deflate(Repeated("abc", 9000));
  Bytes garbage = packed;
  for (size_t i = 2; i < garbage.size(); ++i) garbage[i] ^= 0x33;
  Bytes data = garbage;
  data.insert(data.end(), packed.begin(), packed.end());
  // The garbage has the same length as the stream it was made from, so the intact stream starts at
  // 36 + n.
  const uint32_t n = static_cast<uint32_t>(packed.size());
  // The last three records share one intact stream and differ in the size they claim. All four lie
  // within the file, so loading accepts them and the mismatch shows when an entry is unpacked.
  WriteBytes(dir / "x.arc", BuildArchive({{"d/garbage", 36, n, 9000, 1},
                                          {"d/short", 36 + n, n, 9001, 1},  // inflates to 9000
                                          {"d/long", 36 + n, n, 8999, 1},
                                          {"d/good", 36 + n, n, 9000, 1}},
                                         data));
  vfs::Archive archive;
  ASSERT_TRUE(archive.LoadArchive((dir / "x.arc").string()));
  for (const char* name : {"d/garbage", "d/short", "d/long"}) {
    Lines().clear();
    util::FileData out;
    EXPECT_FALSE(archive.CopyOut(num::HashString(name, true), out)) << name;
    // A failed read must hand out no partial data.
    EXPECT_EQ(out.size, 0) << name;
    EXPECT_TRUE(Logged(std::string("Unable to read ") + name)) << name;
  }
  EXPECT_EQ(Copy(archive, "d/good"), Repeated("abc", 9000));
  util::FileData out;
  EXPECT_FALSE(archive.CopyOut(num::HashString("d/none", true), out));
}

TEST_F(ArchiveTest, FirstRecordOfANameWinsAlsoAcrossLoads) {
  const Bytes data = Text("firstsecondthird");
  // The two names differ in case alone and so count as one; the record listed first is kept.
  WriteBytes(dir / "one.arc", BuildArchive({{"UI/A.txt", 36, 5, 5, 2}, {"ui/a.TXT", 41, 6, 6, 2}}, data));
  vfs::Archive archive;
  ASSERT_TRUE(archive.LoadArchive((dir / "one.arc").string()));
  EXPECT_EQ(archive.Entries().Count(), 1u);
  EXPECT_EQ(Copy(archive, "ui/a.txt"), Text("first"));
  // A second file into the same archive: its entries read from their own file.
  WriteBytes(dir / "two.arc", BuildArchive({{"ui/a.txt", 36, 3, 3, 2}, {"ui/c.txt", 39, 4, 4, 2}}, Text("twoTHRE")));
  ASSERT_TRUE(archive.LoadArchive((dir / "two.arc").string()));
  // The second load adds ui/c.txt and drops its own ui/a.txt, because that name is taken.
  EXPECT_EQ(archive.Entries().Count(), 2u);
  EXPECT_EQ(Copy(archive, "ui/a.txt"), Text("first"));
  // Offset 39 in one.arc holds "stse", so getting THRE shows that the entry is read from two.arc.
  EXPECT_EQ(Copy(archive, "ui/c.txt"), Text("THRE"));
}

TEST_F(ArchiveTest, MissingFileIsReported) {
  vfs::Archive archive;
  EXPECT_FALSE(archive.LoadArchive((dir / "nothing.arc").string()));
  EXPECT_TRUE(Logged("Unable to load archive " + (dir / "nothing.arc").string()));
}

}  // namespace
