// Folder-then-archive-then-disk look-ups, case-insensitive disk names, plain files and path helpers.
#include "engine/core/base/vfs/file_system.h"

#include "engine/core/base/vfs/archive.h"
#include "engine/core/base/vfs/atomic_file.h"
#include "engine/core/base/vfs/file_io.h"
#include "tests/engine/core/base/vfs/vfs_fixture.h"

namespace {

using namespace vfstest;

// Checks where a file system finds a name: in mounted folders, then in archives in mount order,
// then on the disk, along with confinement, size caps and path resolution. MakeArchive packs given
// texts and Load fetches one back as a string, so tests give copies of a name different texts and
// see from the result which source answered. The fixture's dir holds the files, and its captured
// log lines are cleared before a test counts them. The last tests cover FileIO, FileData and the
// path helpers on their own.
class FileSystemTest : public VfsTest {
 protected:
  // Writes an archive holding the given entries (name -> content).
  std::string MakeArchive(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    vfs::Archive archive;
    for (size_t i = 0; i < entries.size(); ++i) {
      // The archive's name and the index keep the source files of several archives apart in the
      // same folder. The entry gets its name from the second argument of AddFile, not from this
      // path.
      const fs::path src = dir / ("src_" + file + std::to_string(i));
      WriteBytes(src, Text(entries[i].second));
      // The ASSERT macros return without a value, so a helper that returns a string has to use
      // EXPECT.
      EXPECT_TRUE(archive.AddFile(src.string(), entries[i].first));
    }
    const std::string path = (dir / file).string();
    EXPECT_TRUE(archive.SaveArchive(path));
    return path;
  }
  // Reads one name into fresh data and checks the outcome against expectFound. Callers that expect
  // a miss ignore the returned text.
  static std::string Load(vfs::FileSystem& fsys, const std::string& name, bool expectFound = true) {
    util::FileData data;
    EXPECT_EQ(fsys.LoadFile(name, data), expectFound) << name;
    return std::string(data.View());
  }
};

TEST_F(FileSystemTest, ArchivesInMountOrderThenDisk) {
  vfs::FileSystem fsys;
  // Both archives hold buttons/ok.png and the disk gets a third copy, so the text that comes back
  // tells which one was used.
  ASSERT_NE(fsys.MountArchive(MakeArchive("one.arc", {{"buttons/ok.png", "from one"}})), nullptr);
  ASSERT_NE(fsys.MountArchive(MakeArchive("two.arc", {{"buttons/ok.png", "from two"}, {"sounds/a.wav", "wav"}})),
            nullptr);
  WriteBytes(dir / "Images" / "Buttons" / "ok.png", Text("from disk"));
  WriteBytes(dir / "Images" / "Buttons" / "cancel.png", Text("cancel on disk"));

  const std::string base = dir.string();
  struct Case {
    std::string name, content;
  };
  // Archives are searched by the last folder and the file name only: Images\Buttons\ok.png is
  // looked up as Buttons/ok.png and matches whatever the letter case. cancel.png is in no archive,
  // so it can only come from the disk.
  const Case cases[] = {
      {"Images\\Buttons\\ok.png", "from one"},  // archive before disk, first mount wins
      {"images/buttons/OK.PNG", "from one"},
      {"data/sounds/A.WAV", "wav"},
      {base + "/Images/Buttons/cancel.png", "cancel on disk"},
      {base + "\\IMAGES\\buttons\\CANCEL.png", "cancel on disk"},  // disk: '\' and any case
  };
  for (const auto& c : cases) EXPECT_EQ(Load(fsys, c.name), c.content) << c.name;

  util::FileData data;
  ASSERT_TRUE(fsys.LoadFile("x/Buttons/OK.png", data));
  EXPECT_EQ(data.name, "Buttons/OK.png");  // the archive form of the name
  ASSERT_TRUE(fsys.LoadFile(base + "\\IMAGES\\buttons\\CANCEL.png", data));
  EXPECT_EQ(data.name, base + "\\IMAGES\\buttons\\CANCEL.png");  // the name as given
}

TEST_F(FileSystemTest, SavedFileInAMountedFolderWinsOverThePackedOneAfterARestart) {
  const std::string archive =
      MakeArchive("game.arc", {{"buildings/hut.png", "packed hut"}, {"levels/level1.lua", "packed level"}});
  const fs::path saves = dir / "Saves";
  // Both folders start empty, so the first look-up falls through to the archive. Buildings differs
  // in case from the archive's buildings on purpose.
  fs::create_directories(saves / "levels");
  fs::create_directories(saves / "Buildings");
  {
    vfs::FileSystem fsys;
    ASSERT_TRUE(fsys.MountFolder(saves.string()));
    ASSERT_NE(fsys.MountArchive(archive), nullptr);
    EXPECT_EQ(Load(fsys, "levels/level1.lua"), "packed level");
    // The game saves over packed content the way it writes every file of its own.
    ASSERT_TRUE(vfs::WriteFileAtomically((saves / "levels" / "level1.lua").string(), "saved level"));
    // Saved under other letter case than the packed entry, yet it must still hide that entry after
    // the restart.
    ASSERT_TRUE(vfs::WriteFileAtomically((saves / "Buildings" / "Hut.PNG").string(), "saved hut"));
  }
  // The next start: a fresh file system, mounted the same way.
  vfs::FileSystem fsys;
  // The trailing slash must make no difference to the mount.
  ASSERT_TRUE(fsys.MountFolder(saves.string() + "/"));
  ASSERT_NE(fsys.MountArchive(archive), nullptr);
  struct Case {
    std::string name, content;
  };
  const Case cases[] = {
      {"levels/level1.lua", "saved level"},
      {"LEVELS\\Level1.lua", "saved level"},  // the disk's rules: '\' and any letter case
      {"buildings/hut.png", "saved hut"},
      {"./buildings/hut.png", "saved hut"},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(fsys, c.name), c.content) << c.name;
  EXPECT_TRUE(fsys.FileExists("Levels/level1.lua"));
  util::FileData data;
  ASSERT_TRUE(fsys.LoadFile("levels/level1.lua", data));
  EXPECT_EQ(data.name, "levels/level1.lua");  // named as the archive would name it

  // Names that would leave the folder are not looked up in it: the archive answers.
  WriteBytes(dir / "buildings" / "hut.png", Text("outside the folder"));
  // The three names leave the folder by a leading step up, by steps with mixed separators and by
  // an absolute path. Each leads to the file just written, so an empty result is a refusal and not
  // a plain miss.
  for (const std::string& name : {std::string("../buildings/hut.png"), std::string("levels/..\\../buildings/hut.png"),
                                  (dir / "buildings" / "hut.png").string()}) {
    EXPECT_EQ(fsys.ResolveInFolders(name), "") << name;
  }
  // The folder refuses the name, but the archive look-up keeps just buildings/hut.png of it and
  // finds the packed entry.
  EXPECT_EQ(Load(fsys, "../buildings/hut.png"), "packed hut");
}

TEST_F(FileSystemTest, FolderMountsInOrderAndRefusesWhatIsNoFolder) {
  vfs::FileSystem fsys;
  // ui/a.lua is in both folders and shows the order; ui/b.lua is only in the second and shows that
  // a miss in the first goes on to the next.
  WriteBytes(dir / "first" / "ui" / "a.lua", Text("first a"));
  WriteBytes(dir / "second" / "ui" / "a.lua", Text("second a"));
  WriteBytes(dir / "second" / "ui" / "b.lua", Text("second b"));
  WriteBytes(dir / "plain.txt", Text("x"));
  EXPECT_FALSE(fsys.MountFolder((dir / "absent").string()));
  EXPECT_FALSE(fsys.MountFolder((dir / "plain.txt").string()));
  EXPECT_FALSE(fsys.MountFolder(""));
  EXPECT_TRUE(Logged("Unable to mount folder"));
  // A refused folder must not stay in the list, where later look-ups would go through it.
  EXPECT_TRUE(fsys.MountedFolders().empty());
  ASSERT_TRUE(fsys.MountFolder((dir / "first").string()));
  ASSERT_TRUE(fsys.MountFolder((dir / "second").string()));
  EXPECT_EQ(Load(fsys, "ui/a.lua"), "first a");
  EXPECT_EQ(Load(fsys, "ui/b.lua"), "second b");
  // Unmounted, a folder answers nothing more; the others keep their order.
  fs::create_directories(dir / "third");
  ASSERT_TRUE(fsys.MountFolder((dir / "third").string()));
  // Mounted without the slash and unmounted with it: both spellings mean the same folder. The
  // repeated call below fails because the folder is already gone from the list.
  EXPECT_TRUE(fsys.UnmountFolder((dir / "first").string() + "/"));
  EXPECT_FALSE(fsys.UnmountFolder((dir / "first").string()));
  EXPECT_FALSE(fsys.UnmountFolder((dir / "absent").string()));
  EXPECT_EQ(Load(fsys, "ui/a.lua"), "second a");
  EXPECT_EQ(fsys.MountedFolders(), (std::vector<std::string>{(dir / "second").string(), (dir / "third").string()}));
  // A miss in every folder is no error of its own: only the later loaders log.
  Lines().clear();
  Load(fsys, "ui/none.lua", false);
  // One line from the disk loader and one from the archive loader; the two mounted folders add
  // none.
  EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(FileSystemTest, MissLogsBothLoadersAndFails) {
  vfs::FileSystem fsys;
  fsys.MountArchive(MakeArchive("one.arc", {{"ui/a.txt", "a"}}));
  const std::string name = (dir / "ui" / "missing.txt").string();
  Lines().clear();
  util::FileData data;
  EXPECT_FALSE(fsys.LoadFile(name, data));
  // Stops here if the count is wrong, since the next checks index both lines.
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_NE(Lines()[0].find("Unable to load file " + name), std::string::npos);
  // The first line gives the name as asked for, the second the shortened form used for archives.
  EXPECT_NE(Lines()[1].find("Couldn't find file ui/missing.txt in archives  [MSG_ERROR]"), std::string::npos);
  Lines().clear();
  // An empty name fails at once and logs nothing, unlike a name that was looked for and missed.
  EXPECT_FALSE(fsys.LoadFile("", data));
  EXPECT_TRUE(Lines().empty());
}

TEST_F(FileSystemTest, EmptyAndDamagedInputs) {
  vfs::FileSystem fsys;
  WriteBytes(dir / "empty.txt", Bytes());
  util::FileData data;
  // An empty file is a successful load: size 0 with a buffer that is not null. That tells it from
  // a refused load, which leaves the buffer of fresh data null.
  ASSERT_TRUE(fsys.LoadDiskFile((dir / "empty.txt").string(), data));
  EXPECT_EQ(data.size, 0);
  EXPECT_NE(data.buffer, nullptr);

  EXPECT_FALSE(fsys.LoadDiskFile(dir.string(), data));  // a folder is no file
  WriteBytes(dir / "junk.arc", Text("CRAD but not really an archive"));
  EXPECT_EQ(fsys.MountArchive((dir / "junk.arc").string()), nullptr);
  EXPECT_EQ(fsys.MountArchive((dir / "absent.arc").string()), nullptr);
  // Neither failed mount may leave an entry behind in the list of archives.
  EXPECT_TRUE(fsys.Mounted().empty());
}

TEST_F(FileSystemTest, ExistsAndListings) {
  vfs::FileSystem fsys;
  fsys.MountArchive(MakeArchive("one.arc", {{"ui/a.lua", "a"}, {"gui/b.lua", "b"}}));
  fsys.MountArchive(MakeArchive("two.arc", {{"ui/c.png", "c"}, {"ui/a.lua", "shadowed"}}));
  WriteBytes(dir / "Disk" / "File.TXT", Text("x"));

  EXPECT_TRUE(fsys.FileExists("UI\\A.LUA"));
  // Leading folders do not matter to the archives: only ui/c.png of this name is compared.
  EXPECT_TRUE(fsys.FileExists("deep/path/ui/c.png"));
  EXPECT_TRUE(fsys.FileExists((dir / "disk" / "file.txt").string()));
  EXPECT_FALSE(fsys.FileExists((dir / "disk").string()));
  EXPECT_FALSE(fsys.FileExists("ui/none.lua"));

  std::vector<std::string> names;
  // one.arc gives ui/a.lua and two.arc gives ui/a.lua and ui/c.png, three in all. gui/b.lua stays
  // out although its folder ends in the same letters, so the folder name must match whole.
  EXPECT_EQ(fsys.ListFiles(names, "ui", ""), 3u);  // per archive, duplicates included; disk never
  // two.arc was packed with ui/c.png first, yet ui/a.lua is listed before it: the order is by
  // name, not by packing.
  EXPECT_EQ(names, (std::vector<std::string>{"ui/a.lua", "ui/a.lua", "ui/c.png"}));
}

TEST(NormalizeName, KeepsLastFolderAndFile) {
  // Both separators split the name and come out as '/'. A name with fewer than two parts is kept,
  // and so are a leading or trailing slash and the empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"data/ui/panel.lua", "ui/panel.lua"},
      {"ui\\panel.lua", "ui/panel.lua"},
      {"panel.lua", "panel.lua"},
      {"a\\b/c\\d.png", "c/d.png"},
      {"/top.txt", "/top.txt"},
      {"dir/", "dir/"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(vfs::FileSystem::NormalizeName(in), out) << in;
}

TEST_F(FileSystemTest, ResolverMatchesComponentsIgnoringCase) {
  vfs::FileSystem fsys;
  WriteBytes(dir / "Scripts" / "Console.lua", Text("1"));
  WriteBytes(dir / "Same" / "b.txt", Text("lower"));
  // Two names that differ only in case need a disk that tells them apart, otherwise this would
  // overwrite b.txt.
  WriteBytes(dir / "Same" / "B.txt", Text("upper"));
  const std::string base = dir.string();

  EXPECT_EQ(fsys.ResolveDiskPath(base + "\\scripts\\console.LUA"), base + "/Scripts/Console.lua");
  EXPECT_EQ(fsys.ResolveDiskPath(base + "/Scripts/Console.lua"), base + "/Scripts/Console.lua");
  EXPECT_EQ(fsys.ResolveDiskPath(base + "/scripts/./console.lua"), base + "/Scripts/Console.lua");
  EXPECT_EQ(fsys.ResolveDiskPath(base + "/same/b.txt"), base + "/Same/b.txt");  // exact name first
  // Neither file is called b.TXT exactly, so both match only by ignoring case. 'B' (66) sorts
  // before 'b' (98), which makes B.txt the first.
  EXPECT_EQ(fsys.ResolveDiskPath(base + "/same/b.TXT"), base + "/Same/B.txt");  // else first in name order
  EXPECT_EQ(fsys.ResolveDiskPath(base + "/nothing/console.lua"), "");
  EXPECT_EQ(fsys.ResolveDiskPath(""), "");

  // A file made after its folder was listed is still found.
  EXPECT_EQ(fsys.ResolveDiskPath(base + "/scripts/LATER.lua"), "");
  WriteBytes(dir / "Scripts" / "Later.lua", Text("2"));
  EXPECT_EQ(fsys.ResolveDiskPath(base + "/scripts/LATER.lua"), base + "/Scripts/Later.lua");
}

TEST_F(FileSystemTest, RelativeNamesResolveAgainstTheWorkingFolder) {
  vfs::FileSystem fsys;
  WriteBytes(dir / "Content" / "Config.INI", Text("cfg"));
  const fs::path old = fs::current_path();
  // The working folder belongs to the whole process. It is put back before the ASSERT below, which
  // would otherwise leave the test early and pass the changed folder on to later tests.
  fs::current_path(dir);
  util::FileData data;
  const bool loaded = fsys.LoadFile("content\\config.ini", data);
  fs::current_path(old);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(std::string(data.View()), "cfg");
}

// A confined file system (the running game's) reads content names only inside the game folder
// and its mounted folders; whatever would lead out is refused with a line naming it.
TEST_F(FileSystemTest, AConfinedFileSystemReadsNothingOutsideTheGameFolders) {
  const fs::path game = dir / "game";
  const fs::path dev = dir / "dev";
  const fs::path outside = dir / "outside";
  WriteBytes(game / "maps" / "level_1.lua", Text("game"));
  WriteBytes(dev / "maps" / "level_2.lua", Text("dev"));
  WriteBytes(outside / "secret.lua", Text("secret"));
  fs::create_directories(game / "links");
  // Two links to the same outside file, one in the game folder and one in a mounted folder. They
  // are judged differently: the game folder's own link is followed, the mounted folder's is
  // refused.
  fs::create_symlink(outside / "secret.lua", game / "links" / "out.lua");
  fs::create_symlink(outside / "secret.lua", dev / "maps" / "out.lua");
  fs::create_symlink(game / "maps" / "level_1.lua", game / "links" / "in.lua");
  // The installer's links: a folder of the game linked to one elsewhere.
  WriteBytes(outside / "fonts" / "face.ttf", Text("face"));
  fs::create_symlink(outside / "fonts", game / "fonts");
  // A developer folder inside the game folder: its links are the player's.
  const fs::path inner = game / "devin";
  // This folder is both mounted and part of the game folder, so its files can be named in two
  // ways, and the stricter rule for links has to hold for both.
  WriteBytes(inner / "own.lua", Text("inner"));
  fs::create_symlink(outside / "secret.lua", inner / "out.lua");
  const fs::path old = fs::current_path();
  // Has to come before the confinement to ".", which is meant to be the game folder, and lets the
  // relative names in the table start there.
  fs::current_path(game);
  struct Case {
    const char* what;
    std::string name;
    const char* content;  // nullptr: refused
    const char* logged;
  };
  // A row with content must load that text; a row with nullptr must fail and log the given words.
  // The step-up rows are refused for the ".." itself, in either separator, and not for where they
  // end.
  const Case cases[] = {
      {"a content name", "maps/level_1.lua", "game", nullptr},
      {"a name of the developer folder", "maps/level_2.lua", "dev", nullptr},
      {"an absolute path into the developer folder", (dev / "maps" / "level_2.lua").string(), "dev", nullptr},
      {"a link that stays inside", "links/in.lua", "game", nullptr},
      {"an absolute path outside", (outside / "secret.lua").string(), nullptr, "lies outside the game's folders"},
      {"a step up", "../outside/secret.lua", nullptr, "no \"..\" step"},
      {"a step up in the middle", "maps/../../outside/secret.lua", nullptr, "no \"..\" step"},
      {"a step up written the other way", "maps\\..\\..\\outside\\secret.lua", nullptr, "no \"..\" step"},
      {"a link in the game folder leading out", "links/out.lua", "secret", nullptr},
      {"a file in a linked folder of the game", "Fonts/FACE.ttf", "face", nullptr},
      {"an absolute path through a linked folder of the game", (game / "fonts" / "face.ttf").string(), "face",
       nullptr},
      {"a link in the developer folder leading out", "maps/out.lua", nullptr, "leads out of"},
      {"a developer folder's own file", "own.lua", "inner", nullptr},
      {"a link in a developer folder inside the game folder", "out.lua", nullptr, "leads out of"},
      {"the same link named through the game folder", "devin/out.lua", nullptr, "leads out of the game's folders"},
  };
  vfs::FileSystem fsys;
  ASSERT_TRUE(fsys.MountFolder(dev.string()));
  ASSERT_TRUE(fsys.MountFolder(inner.string()));
  fsys.ConfineToGameFolder(".");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines().clear();
    util::FileData data;
    const bool loaded = fsys.LoadFile(c.name, data);
    EXPECT_EQ(loaded, c.content != nullptr);
    if (c.content) {
      EXPECT_EQ(std::string(data.View()), c.content);
    }
    if (c.logged) {
      EXPECT_TRUE(Logged(c.logged)) << c.logged;
      // A refusal replaces the two lines of an ordinary miss; it does not come on top of them.
      EXPECT_EQ(Lines().size(), 1u) << "the refusal is the one line";
    }
    // Asking whether a file exists must agree with loading it, so a refused name counts as absent.
    // It comes after the line count, so lines it might log do not disturb that.
    EXPECT_EQ(fsys.FileExists(c.name), c.content != nullptr);
  }
  // Unconfined (tools, tests), the same names read as before.
  vfs::FileSystem free;
  util::FileData anywhere;
  EXPECT_TRUE(free.LoadFile((outside / "secret.lua").string(), anywhere));
  fs::current_path(old);
}

// A file larger than its reader takes is refused before it is read, from a folder, the disk or
// an archive; a sparse file of gigabytes costs its maker nothing.
TEST_F(FileSystemTest, AFileLargerThanItsCapIsRefusedUnread) {
  const fs::path folder = dir / "dev";
  fs::create_directories(folder / "maps");
  {
    std::ofstream sparse(folder / "maps" / "huge.lua", std::ios::binary);
    // Seeks to offset 1073741829 (2^30 + 5), and the byte put there makes the file 1073741830
    // bytes long. Seeking alone would not make it grow; the gap takes no space on a disk that
    // supports sparse files.
    sparse.seekp((std::streamoff{1} << 30) + 5);
    sparse.put('x');
  }
  WriteBytes(folder / "maps" / "small.lua", Text("UID = {}"));
  // An entry of exactly 4096 bytes, for trying the cap on both sides of its limit.
  const std::string packed = MakeArchive("a.arc", {{"info/table.lua", std::string(4096, 'x')}});
  vfs::FileSystem fsys;
  ASSERT_TRUE(fsys.MountFolder(folder.string()));
  ASSERT_TRUE(fsys.MountArchive(packed));
  struct Case {
    const char* what;
    std::string name;
    size_t cap;
    bool loads;
  };
  // The cap is inclusive: 4096 bytes load under a cap of 4096 and are refused under 4095. The huge
  // file is asked for both by its short name and by its full path, so the folder and disk routes
  // are both tried.
  const Case cases[] = {
      {"a sparse gigabyte in a mounted folder", "maps/huge.lua", vfs::FileSystem::kMaxScriptBytes, false},
      {"the same under the general cap", "maps/huge.lua", vfs::FileSystem::kMaxFileBytes, false},
      {"the same read from the disk", (folder / "maps" / "huge.lua").string(), vfs::FileSystem::kMaxFileBytes, false},
      {"a small file", "maps/small.lua", vfs::FileSystem::kMaxScriptBytes, true},
      {"an archive entry over a small cap", "info/table.lua", 4095, false},
      {"an archive entry at its cap", "info/table.lua", 4096, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines().clear();
    // Fresh for each case, so a null buffer afterwards proves that this load allocated nothing.
    util::FileData data;
    EXPECT_EQ(fsys.LoadFile(c.name, data, c.cap), c.loads);
    if (!c.loads) {
      EXPECT_TRUE(Logged("bytes are more than the")) << "the refusal says why";
      // The search must stop at the refusal; going on to the other loaders would add their own
      // lines.
      EXPECT_EQ(Lines().size(), 1u) << "the refusal is the one line";
      EXPECT_EQ(data.buffer, nullptr) << "nothing was read";
    }
  }
}

// Bytes read for a named file keep its name, so the lines about them can say which file it was.
TEST(FileData, AllocatingKeepsTheName) {
  util::FileData data;
  // The name is set before Allocate, as a loader would do it, so an Allocate that reset the whole
  // object would lose it.
  data.name = "dev.lua";
  data.Allocate(4);
  EXPECT_EQ(data.name, "dev.lua");
  EXPECT_EQ(data.size, 4);
}

// --- Plain files and helpers ---

TEST_F(FileSystemTest, FileIOReportsWhatTheStreamDid) {
  const std::string path = (dir / "f.bin").string();
  util::FileIO file;
  EXPECT_FALSE(file.Write("x", 1));  // not open
  EXPECT_EQ(file.GetSize(), 0);
  EXPECT_FALSE(file.Open((dir / "none" / "f.bin").string(), 5));
  EXPECT_EQ(file.Name(), (dir / "none" / "f.bin").string());  // kept even on failure
  EXPECT_EQ(file.Flags(), 5);

  ASSERT_TRUE(file.Open(path, util::kFileWrite | util::kFileBinary));
  EXPECT_TRUE(file.Write("abc", 3));
  file.WriteString("de");  // with its zero
  file.Close();
  // Opening for writing again drops the old content. The first round left six bytes, "abc" and
  // "de" with its zero, so the size of 5 below also shows that none of them remain.
  ASSERT_TRUE(file.Open(path, util::kFileWrite | util::kFileBinary | util::kFileTextString));
  file.WriteString("abc");
  file.WriteString("de");  // without
  EXPECT_EQ(file.GetSize(), 5);
  file.Close();
  EXPECT_EQ(ReadBytes(path), Text("abcde"));

  ASSERT_TRUE(file.Open(path, 165));
  char buf[8] = {};
  EXPECT_TRUE(file.Read(buf, 2));
  // GetSize moves the position back to the start. Without that, only three bytes would be left
  // after the first read and the five-byte read below would fail.
  EXPECT_EQ(file.GetSize(), 5);  // and back at the start
  EXPECT_TRUE(file.Read(buf, 5));
  EXPECT_EQ(std::string(buf, 5), "abcde");
  file.Seek(3);
  EXPECT_FALSE(file.Read(buf, 3));  // only 2 left: a short read is a failure
  EXPECT_TRUE(util::FileExists(path));
  EXPECT_FALSE(util::FileExists((dir / "none.bin").string()));
  EXPECT_FALSE(util::FileExists(dir.string()));
}

TEST(FileData, PiecewiseReadStopsAtTheEnd) {
  util::FileData data;
  uint8_t* b = data.Allocate(10);
  // Each byte holds its own offset, so a value read back tells where it came from.
  for (int i = 0; i < 10; ++i) b[i] = static_cast<uint8_t>(i);
  uint8_t out[4] = {};
  data.position = 8;
  // At position 8 of 10 only two bytes are left, so a read of four fails, and the position still
  // moves to the end.
  EXPECT_FALSE(data.Read(out, 4));
  EXPECT_EQ(data.position, 10u);
  // Reading nothing succeeds even at the end.
  EXPECT_TRUE(data.Read(out, 0));
  data.position = 6;
  // A read that ends exactly at the end is allowed: from 6 it takes bytes 6 to 9, so the last one
  // is 9.
  EXPECT_TRUE(data.Read(out, 4));
  EXPECT_EQ(out[3], 9);
  data.position = 2;
  // In 32 bits, 2 + 0xFFFFFFFF wraps to 1, which would pass a simple check against the size of 10.
  // The length has to be compared with what is left.
  EXPECT_FALSE(data.Read(out, 0xFFFFFFFFu));  // no wrap-around
  EXPECT_EQ(data.position, 10u);

  // Moving hands the buffer over and leaves the source with null, so the two objects do not both
  // own it.
  util::FileData moved(std::move(data));
  EXPECT_EQ(moved.size, 10);
  EXPECT_EQ(data.buffer, nullptr);
  moved.Free();
  EXPECT_EQ(moved.size, 0);
  EXPECT_EQ(moved.buffer, nullptr);
}

TEST(PathHelpers, SplitNames) {
  struct Case {
    const char* path;
    const char* extension;
    const char* stripped;
    const char* base;
    const char* file;
    const char* fileNoExt;
  };
  // The extension is lower-cased and cut to three letters, so JPEG gives jpe. Stripping
  // lower-cases the rest of the path but keeps its separators, and gives an empty string when
  // there is no extension. The base and file names keep their case, and only the last dot counts,
  // so archive.tar.gz becomes archive.tar.
  const Case cases[] = {
      {"a.JPEG", "jpe", "a", "a", "a.JPEG", "a"},
      {"Dir/File.Lua", "lua", "dir/file", "File", "File.Lua", "File"},
      {"README", "", "", "README", "README", "README"},
      {"ui\\Panel.ui", "ui", "ui\\panel", "Panel", "Panel.ui", "Panel"},
      {"a.b/c", "", "", "c", "c", "c"},  // a dotted folder is no extension
      {"x/archive.tar.gz", "gz", "x/archive.tar", "archive.tar", "archive.tar.gz", "archive.tar"},
      {"", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(util::GetExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(util::StripExtension(c.path), c.stripped) << c.path;
    EXPECT_EQ(util::GetBaseName(c.path), c.base) << c.path;
    EXPECT_EQ(util::GetFileName(c.path, true), c.file) << c.path;
    // Without the extension, GetFileName must agree with GetBaseName; the two columns are equal in
    // each row.
    EXPECT_EQ(util::GetFileName(c.path, false), c.fileNoExt) << c.path;
  }
}

}  // namespace
