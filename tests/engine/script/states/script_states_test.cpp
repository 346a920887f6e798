// Tests of engine script states: print, dofile, the file loader and the language's error lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/base/vfs/archive.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "tests/support/log_capture.h"

namespace {

using testing_support::LogCapture;

// Ends in a slash, so a bare file name can be appended. The loadfile test also makes this folder
// the working folder.
const std::string kFixtures = std::string(VELANDRA_SOURCE_DIR) + "/tests/engine/script/states/fixtures/";

std::string Fixture(const char* name) { return kFixtures + name; }

// Runs code in the state as engine code would (no chunk name: "?").
bool RunCode(luakit::State* state, const std::string& code) {
  // The error text is dropped here: callers learn only whether the chunk ran to its end. Tests
  // that need the message read it from the log, or from a global the chunk filled through pcall.
  std::string error;
  return state->RunBuffer(code.data(), code.size(), nullptr, &error) == luakit::RunResult::Ok;
}

// The arguments are joined with no separator, and values that are neither string nor number
// vanish: 'a', 1, true, nil, 'b' gives "a1b". Numbers take Lua's own text form of 14 significant
// digits, so 1/3 ends after fourteen threes. When the joined text is empty, no line is written,
// not even the bare tag.
TEST(ScriptStates, PrintJoinsStringsAndNumbersOnly) {
  struct Case {
    const char* call;
    const char* line;  // null: nothing logged
  } cases[] = {
      {"print('a', 1, true, nil, 'b')", "a1b  [MSG_SCRIPT]\n"},
      {"print(1.5)", "1.5  [MSG_SCRIPT]\n"},
      {"print(1e15, ' ', 1/3)", "1e+15 0.33333333333333  [MSG_SCRIPT]\n"},
      {"LOG('via ', 'LOG')", "via LOG  [MSG_SCRIPT]\n"},
      {"_ALERT('via _ALERT')", "via _ALERT  [MSG_SCRIPT]\n"},
      {"print()", nullptr},
      {"print(nil, {})", nullptr},
      {"print('')", nullptr},
  };
  auto state = script::CreateState();
  ASSERT_NE(state, nullptr);
  // One state serves all cases, but each gets its own capture, so the line count starts from zero
  // every time.
  for (const Case& c : cases) {
    LogCapture log;
    ASSERT_TRUE(RunCode(state.get(), c.call)) << c.call;
    if (c.line) {
      ASSERT_EQ(log.lines().size(), 1u) << c.call;
      EXPECT_EQ(log.lines()[0], c.line) << c.call;
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.call << ": " << log.All();
    }
  }
}

// The log drops a piece longer than its line buffer; print cuts it instead,
// marked, and keeps whole characters.
TEST(ScriptStates, PrintOfAnOverlongLineLogsItCut) {
  auto state = script::CreateState();
  ASSERT_NE(state, nullptr);
  struct Case {
    const char* code;
    // Counted in bytes, not characters: 3000 two-byte characters make 6000, and 100000 y's plus
    // the 'z' make 100001.
    size_t length;  // of the printed text
    bool cut;
  } cases[] = {
      {"print(string.rep('x', 5000))", 5000, true},
      {"print(string.rep('\\195\\169', 3000))", 6000, true},  // two-byte characters
      {"print(string.rep('y', 100000), 'z')", 100001, true},
      {"print(string.rep('w', 4000))", 4000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    LogCapture log;
    ASSERT_TRUE(RunCode(state.get(), c.code));
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    const std::string tag = "  [MSG_SCRIPT]\n";
    ASSERT_GT(line.size(), tag.size());
    EXPECT_EQ(line.substr(line.size() - tag.size()), tag);
    // The mark gives the length before the cut, so the first case ends in "... [cut, 5000 bytes in
    // all]" before the tag.
    const std::string mark = "... [cut, " + std::to_string(c.length) + " bytes in all]";
    const std::string text = line.substr(0, line.size() - tag.size());
    if (!c.cut) {
      EXPECT_EQ(text.size(), c.length);
      continue;
    }
    // At least 3000 bytes of the text must survive the cut. Stopping here on a short line also
    // keeps the subtraction for the substr calls below from wrapping around.
    ASSERT_GT(text.size(), mark.size() + 3000);
    // The whole line has to fit the log's buffer, so mark and tag take their room from the kept
    // text.
    EXPECT_LT(line.size(), size_t{util::Log::kCapacity});
    EXPECT_EQ(text.substr(text.size() - mark.size()), mark);
    const std::string kept = text.substr(0, text.size() - mark.size());
    // Only the two-byte case starts with this byte. An even length and a complete last pair show
    // that the cut fell between characters; a cut inside one would leave a lone \xc3 before the
    // mark.
    if (kept[0] == '\xc3') {
      EXPECT_EQ(kept.size() % 2, 0u);
      EXPECT_EQ(kept.substr(kept.size() - 2), "\xc3\xa9");
    }
  }
}

TEST(ScriptStates, LoadScriptFileLogsWhatHappened) {
  struct Case {
    const char* file;
    bool ok;
    const char* firstLine;  // what the first log line must contain
  } cases[] = {
      {"ok.lua", true, "LUA Script loaded from "},
      {"syntax.lua", false, "fixtures/syntax.lua:2:"},
      {"fails_late.lua", false, "attempt to perform arithmetic on"},
      {"raises.lua", false, "Unable to parse script file "},
  };
  for (const Case& c : cases) {
    // A fresh state for each file keeps globals left by one from reaching the next. The capture
    // starts after it, so that only lines from the load are looked at.
    auto state = script::CreateState();
    LogCapture log;
    const std::string path = Fixture(c.file);
    EXPECT_EQ(script::LoadScriptFile(state.get(), path), c.ok) << c.file;
    ASSERT_FALSE(log.lines().empty()) << c.file;
    EXPECT_NE(log.lines()[0].find(c.firstLine), std::string::npos) << c.file << ": " << log.All();
    if (c.ok) {
      EXPECT_NE(log.lines()[0].find("[MSG_INIT]"), std::string::npos);
      EXPECT_NE(log.lines()[0].find(path), std::string::npos);
    } else {
      EXPECT_EQ(log.lines().back(), "Unable to parse script file " + path + "  [MSG_SCRIPT]\n") << c.file;
    }
  }
}

// The two kinds of error differ: a syntax line does name file and line, but leaves out the "near"
// token, while a run-time line has no chunk position at all. Each failure writes two lines, the
// error and then the loader's own.
TEST(ScriptStates, LanguageErrorLinesHaveNoPositionOrToken) {
  auto state = script::CreateState();
  LogCapture log;
  script::LoadScriptFile(state.get(), Fixture("syntax.lua"));
  ASSERT_EQ(log.lines().size(), 2u) << log.All();
  EXPECT_NE(log.lines()[0].find("fixtures/syntax.lua:2:"), std::string::npos) << log.lines()[0];
  EXPECT_EQ(log.lines()[0].find("near"), std::string::npos);

  log.Clear();
  script::LoadScriptFile(state.get(), Fixture("fails_late.lua"));
  ASSERT_EQ(log.lines().size(), 2u) << log.All();
  EXPECT_EQ(log.lines()[0].find("[string"), std::string::npos) << "run-time lines carry no position";

  log.Clear();
  script::LoadScriptFile(state.get(), Fixture("raises.lua"));
  EXPECT_FALSE(log.Contains("custom failure")) << "errors raised by scripts are not logged";
}

// Errors of a loaded file's code, also of functions it left behind that run
// later (content callbacks), name the file they come from.
TEST(ScriptStates, ErrorsNameTheFileTheCodeCameFrom) {
  auto state = script::CreateState();
  LogCapture log;
  ASSERT_TRUE(script::LoadScriptFile(state.get(), Fixture("callback.lua")));
  std::string error;
  // The load has already returned when this call is made, so the file name must come from the
  // compiled function itself, not from anything the loader remembers while it runs.
  EXPECT_FALSE(script::GetGlobal(state.get(), "OnClick").Call({}, nullptr, &error));
  EXPECT_NE(error.find("callback.lua:3: attempt to perform arithmetic on"), std::string::npos) << error;

  // Running the same file through dofile defines OnClick again, this time compiled by the other
  // path. If that path passed the text as the chunk name, the message would start with "[string"
  // instead of the file.
  const std::string viaDofile = "dofile('" + Fixture("callback.lua") + "')";
  ASSERT_TRUE(RunCode(state.get(), viaDofile));
  EXPECT_FALSE(script::GetGlobal(state.get(), "OnClick").Call({}, nullptr, &error));
  EXPECT_NE(error.find("callback.lua:3:"), std::string::npos) << error;
  EXPECT_EQ(error.find("[string"), std::string::npos) << error;
}

// A precompiled chunk is refused, with a line naming the file, by both ways a
// file's text is run.
TEST(ScriptStates, PrecompiledFilesAreRefusedWithTheirName) {
  auto state = script::CreateState();
  LogCapture log;
  EXPECT_FALSE(script::LoadScriptFile(state.get(), Fixture("precompiled.lua")));
  EXPECT_TRUE(log.Contains("precompiled.lua: precompiled chunks are not accepted")) << log.All();
  EXPECT_TRUE(log.Contains("Unable to parse script file " + Fixture("precompiled.lua"))) << log.All();

  log.Clear();
  // dofile does not pass the refusal on to its caller, so this chunk succeeds and only the log
  // tells of it. LoadScriptFile above returns false for the same file.
  ASSERT_TRUE(RunCode(state.get(), "dofile('" + Fixture("precompiled.lua") + "')"));
  EXPECT_TRUE(log.Contains("precompiled.lua: precompiled chunks are not accepted")) << log.All();
  EXPECT_TRUE(log.Contains("Error executing block from ")) << log.All();
}

TEST(ScriptStates, ArgumentTypeErrorsAreLogged) {
  auto state = script::CreateState();
  LogCapture log;
  // pcall catches the error and the chunk succeeds, yet the line is still logged: catching an
  // error does not keep it out of the log.
  EXPECT_TRUE(RunCode(state.get(), "ok, message = pcall(string.rep, {}, 2)"));
  EXPECT_TRUE(log.Contains("string expected, got table")) << log.All();
  const std::string message = script::GetGlobal(state.get(), "message").GetString();
  EXPECT_NE(message.find("bad argument #1 to"), std::string::npos) << message;
}

TEST(ScriptStates, RunTimeErrorValueCarriesTheChunkPosition) {
  auto state = script::CreateState();
  LogCapture log;
  // The newline puts the addition on the chunk's second line, hence ":2:" below. The chunk has no
  // name, so it appears as "?".
  ASSERT_TRUE(RunCode(state.get(), "local t\nok, message = pcall(function() return t + 1 end)"));
  const std::string message = script::GetGlobal(state.get(), "message").GetString();
  // Searching backwards from position 0 can match only at the start, so this is a starts-with
  // test.
  EXPECT_EQ(message.rfind("[string \"?\"]:2: attempt to perform arithmetic on", 0), 0u) << message;
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].find("[string"), std::string::npos);
}

// A failed load is not rolled back: globals set before the error stay, and those after it are
// never assigned. Callers that load into a shared state must expect such a half-filled result.
TEST(ScriptStates, FailedLoadKeepsWhatRanBefore) {
  auto state = script::CreateState();
  LogCapture log;
  EXPECT_FALSE(script::LoadScriptFile(state.get(), Fixture("fails_late.lua")));
  EXPECT_EQ(script::GetInt(script::GetGlobal(state.get(), "Early"), "a", 0), 1);
  EXPECT_TRUE(script::GetGlobal(state.get(), "Late").IsNil());
  // The state stays usable.
  EXPECT_TRUE(script::LoadScriptFile(state.get(), Fixture("ok.lua")));
}

TEST(ScriptStates, MissingAndEmptyPaths) {
  auto state = script::CreateState();
  LogCapture log;
  EXPECT_FALSE(script::LoadScriptFile(state.get(), "no/such/file.lua"));
  // Only the last line is compared, because the file system may write lines of its own about the
  // missing file first.
  EXPECT_EQ(log.lines().back(), "Unable to load script file no/such/file.lua  [MSG_SCRIPT]\n") << log.All();

  log.Clear();
  // An empty path takes another route than a missing file: one line at error level, with nothing
  // between "file" and the full stop where the path would be.
  EXPECT_FALSE(script::LoadScriptFile(state.get(), ""));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("Failed to load script file . Program may become unstable.  [MSG_ERROR]"),
            std::string::npos)
      << log.All();
}

TEST(ScriptStates, DofileReadsThroughTheFileSystemAndNeverRaises) {
  auto state = script::CreateState();
  struct Case {
    std::string code;
    const char* logged;  // null: nothing at script level
  } cases[] = {
      {"dofile('" + Fixture("target.lua") + "')", nullptr},
      {"dofile('no_such_file.lua')", "Unable to load script file no_such_file.lua  [MSG_SCRIPT]\n"},
      {"dofile(5)", "Unable to load file!  [MSG_SCRIPT]\n"},
      {"dofile()", "Unable to load file!  [MSG_SCRIPT]\n"},
      {"dofile('" + Fixture("target_fails.lua") + "')", nullptr},  // checked below: the failure line names the file
  };
  for (const Case& c : cases) {
    LogCapture log;
    // The caller goes on after dofile and gets no results back.
    ASSERT_TRUE(RunCode(state.get(), "After = nil; Results = select('#', " + c.code + "); After = true")) << c.code;
    // The state is shared by all cases, so After is cleared at the start of each chunk; finding it
    // true shows that this dofile returned. Results counts what dofile handed back, and zero means
    // not even a nil.
    EXPECT_TRUE(script::GetBool(state->GetGlobals(), "After", false)) << c.code;
    EXPECT_EQ(script::GetInt(state->GetGlobals(), "Results", -1), 0) << c.code;
    if (c.logged) {
      EXPECT_EQ(log.lines().back(), c.logged) << c.code;
    }
  }
  // Read before target_fails.lua runs again below, while each of the two fixture files has run
  // just once in this state.
  EXPECT_EQ(script::GetInt(state->GetGlobals(), "DoneCount", 0), 1);
  EXPECT_EQ(script::GetInt(state->GetGlobals(), "Half", 0), 1);

  LogCapture log;
  ASSERT_TRUE(RunCode(state.get(), "dofile('" + Fixture("target_fails.lua") + "')"));
  EXPECT_EQ(log.lines().back(), "Error executing block from " + Fixture("target_fails.lua") + "  [MSG_SCRIPT]\n");
  EXPECT_EQ(log.Count("LUA Script loaded"), 0);
}

TEST(ScriptStates, DofileFindsFilesInsideMountedArchives) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velandra_script_states";
  std::filesystem::create_directories(dir);
  const std::string source = (dir / "packed.lua").string();
  FILE* f = std::fopen(source.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("FromArchive = 42\n", f);
  // Closing writes the buffered text to disk, which must happen before the archive reads the file.
  std::fclose(f);
  vfs::Archive archive;
  // The name inside the archive differs from the one on disk, so finding it later proves the text
  // came from the archive.
  ASSERT_TRUE(archive.AddFile(source, "scripts/packed_only.lua"));
  const std::string arc = (dir / "test.arc").string();
  ASSERT_TRUE(archive.SaveArchive(arc));
  ASSERT_NE(vfs::FileSystem::Instance().MountArchive(arc), nullptr);

  auto state = script::CreateState();
  LogCapture log;
  // C++ and Lua each halve the backslashes, so dofile gets data\scripts\packed_only.lua. It must
  // still find scripts/packed_only.lua, with the leading data folder and the separators evened
  // out; the load below does the same for letter case.
  ASSERT_TRUE(RunCode(state.get(), "dofile('data\\\\scripts\\\\packed_only.lua')"));
  EXPECT_EQ(script::GetInt(state->GetGlobals(), "FromArchive", 0), 42) << log.All();
  EXPECT_TRUE(script::LoadScriptFile(state.get(), "scripts/PACKED_ONLY.lua"));
  EXPECT_NE(log.lines().back().find("LUA Script loaded from scripts/PACKED_ONLY.lua"), std::string::npos) << log.All();
  std::filesystem::remove_all(dir);
}

TEST(ScriptStates, LoadfileSkipsAnAtOrHashFirstLine) {
  auto state = script::CreateState();
  LogCapture log;
  // loadfile reads below the game folder, the working folder, only.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(kFixtures);
  // loadfile returns nil and a message when it cannot compile, so a nil e means the first line was
  // skipped. Calling f then fails at run time, and the position in that message shows how the
  // file's lines are counted.
  const bool ran = RunCode(state.get(), "f, e = loadfile('at_first_line.lua')\nok, message = pcall(f)");
  // Restored before the result is checked: a failed ASSERT leaves the test at once, and later
  // tests would then run in the fixtures folder.
  std::filesystem::current_path(before);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(script::GetGlobal(state.get(), "e").IsNil()) << script::GetGlobal(state.get(), "e").GetString();
  const std::string message = script::GetGlobal(state.get(), "message").GetString();
  EXPECT_NE(message.find("at_first_line.lua:3:"), std::string::npos) << message;

  ASSERT_TRUE(RunCode(state.get(), "dofile('" + Fixture("hash_first_line.lua") + "')"));
  EXPECT_TRUE(log.Contains("Error executing block from")) << "engine loads keep the first line";
  // The "#" line is a syntax error to the engine's loader, so nothing in the file runs and the
  // global stays unset.
  EXPECT_TRUE(script::GetGlobal(state.get(), "FirstLineSkipped").IsNil());
}

// Follows Lua's allocator contract: a null block asks for a new one, a new size of zero frees the
// block and returns null, and anything else resizes it while keeping the contents.
TEST(ScriptStates, AllocatorZeroFillsFreshBlocks) {
  for (size_t size : {1u, 16u, 4096u}) {
    auto* block = static_cast<unsigned char*>(script::ScriptAlloc(nullptr, nullptr, 0, size));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], 0) << size;
    // A non-zero pattern tells bytes carried over by the resize from freshly zeroed ones. Only the
    // old half is checked afterwards.
    std::memset(block, 0xAB, size);
    block = static_cast<unsigned char*>(script::ScriptAlloc(nullptr, block, size, size * 2));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], 0xAB) << "contents kept";
    EXPECT_EQ(script::ScriptAlloc(nullptr, block, size * 2, 0), nullptr);
  }
}

TEST(ScriptStates, LogScriptErrorIgnoresNull) {
  LogCapture log;
  script::LogScriptError(nullptr);
  EXPECT_TRUE(log.lines().empty());
  script::LogScriptError("x");
  // Comparing the whole list checks the count too, so the null call before must have added
  // nothing.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"x  [MSG_SCRIPT]\n"});
}

}  // namespace
