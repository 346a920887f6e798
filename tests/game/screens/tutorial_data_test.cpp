// The tutorial table: which entries become steps, the kind keywords, and chains that loop.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "game/screens/tutorial_data.h"
#include "tests/support/content_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// Checks how info/tutorial.lua becomes tutorial steps, by writing small tables into the test's
// content folder and looking the results up by identifier. A test has to write its file before it
// first asks for the data, because loading happens then. Some tests read the shared table behind
// GetTutorialData, which TearDown destroys so that the next test loads its own file; others build
// a local VDATutorialData, which reads the file anew. The last test loads the real sample table
// instead and checks its steps against the English and Japanese strings.
class TutorialDataTest : public testing_support::ContentTest {
 protected:
  TutorialDataTest() : ContentTest("tutorial_data", 64, 64) {}
  void TearDown() override {
    DestroyTutorialData();
    ContentTest::TearDown();
  }
};

TEST_F(TutorialDataTest, StepKeywordsBothWays) {
  // A keyword's position here is its step number, so the order has to match the step constants. A
  // new keyword also moves the loop's bound and the first invalid number, 14.
  const char* names[] = {"building", "building2", "consultants", "goals", "message", "repair", "road",
                         "specialtile", "trash", "uipointer", "uipointer2", "upgrade", "scroll_building",
                         "building_pointer"};
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(TutorialStepTypeFromString(names[i]), i) << names[i];
    EXPECT_EQ(TutorialStepTypeToString(i), names[i]);
  }
  EXPECT_EQ(TutorialStepTypeFromString("MeSSage"), kStepMessage);
  EXPECT_EQ(TutorialStepTypeFromString("mesage"), kStepInvalid);
  EXPECT_EQ(TutorialStepTypeToString(14), "invalid");
  EXPECT_EQ(TutorialStepTypeToString(-1), "invalid");
}

TEST_F(TutorialDataTest, LoadTable) {
  // Seven entries go in and three come out: the later duplicate, the two incomplete entries and
  // the plain string are dropped.
  WriteFile("info/tutorial.lua",
            "Tutorial = {\n"
            " { TutorialID = 'T_INTRO', Type = 'Message', Next = 'T_ROAD', NextDelay = 2, Duration = 0 },\n"
            " { TutorialID = 't_intro', Type = 'road' },\n"  // later duplicate, other case
            " { TutorialID = 'T_ROAD', Type = 'road', Param1 = 'road', Param2 = 'Hotel', Param4 = 'x',"
            "   AltText = 'T_ROAD_AGAIN', Duration = 20, MinimumFunds = 500, PauseGame = true },\n"
            " { Type = 'message' },\n"               // no identifier
            " { TutorialID = 'T_NOTYPE' },\n"        // no kind
            " 'not a table',\n"
            " { TutorialID = 'T_ODD', Type = 'teleport', Duration = 'long' },\n"
            "}\n");
  const VDATutorialData& t = GetTutorialData();
  EXPECT_EQ(t.Count(), 3u);
  struct Case {
    const char* id;
    const char* type;
    int kind;
    float duration, nextDelay;
    const char* next;
  };
  // The first lookup uses a spelling found in neither entry, and its type "Message" shows that the
  // first entry won over the later "road". A given duration of 0 stays 0, while a missing number
  // or the text 'long' becomes -1.
  const Case cases[] = {
      {"t_INTRO", "Message", kStepMessage, 0.0f, 2.0f, "T_ROAD"},
      {"T_ROAD", "road", kStepRoad, 20.0f, -1.0f, ""},
      {"T_ODD", "teleport", kStepInvalid, -1.0f, -1.0f, ""},
  };
  for (const Case& c : cases) {
    const TUTORIAL_DATA* r = t.FindStep(c.id);
    ASSERT_NE(r, nullptr) << c.id;
    EXPECT_EQ(r->Type, c.type) << c.id;
    // An unknown keyword doesn't drop the entry: T_ODD keeps its text "teleport" and turns invalid
    // only when the text is converted.
    EXPECT_EQ(TutorialStepTypeFromString(r->Type), c.kind) << c.id;
    EXPECT_FLOAT_EQ(r->Duration, c.duration) << c.id;
    EXPECT_FLOAT_EQ(r->NextDelay, c.nextDelay) << c.id;
    EXPECT_EQ(r->Next, c.next) << c.id;
  }
  const TUTORIAL_DATA* road = t.FindStep("T_ROAD");
  EXPECT_EQ(road->Param1, "road");
  EXPECT_EQ(road->Param2, "Hotel");
  // A gap in the parameters stays an empty string and doesn't shift the later ones down.
  EXPECT_EQ(road->Param3, "");
  EXPECT_EQ(road->Param4, "x");
  EXPECT_EQ(road->AltText, "T_ROAD_AGAIN");
  EXPECT_EQ(road->MinimumFunds, 500);
  EXPECT_TRUE(road->PauseGame);
  EXPECT_EQ(t.FindStep("T_NOTYPE"), nullptr);
  // The entry without an identifier wasn't stored under an empty name either.
  EXPECT_EQ(t.FindStep(""), nullptr);
}

TEST_F(TutorialDataTest, MissingOrBrokenFileLeavesNoSteps) {
  // In turn an empty file, a value that is no table, a syntax error and a script that raises an
  // error.
  for (const char* text : {"", "Tutorial = 5", "Tutorial = {", "error('no')"}) {
    WriteFile("info/tutorial.lua", text);
    // A local table reads the file just written; the shared one would keep what it loaded first.
    VDATutorialData t;
    EXPECT_EQ(t.Count(), 0u) << text;
  }
}

TEST_F(TutorialDataTest, NamesWithTheSameHashStayApart) {
  // These two identifiers share the name hash of the engine's named sets.
  testing_support::LogCapture log;
  WriteFile("info/tutorial.lua",
            "Tutorial = { { TutorialID = 'STEP_AYN29', Type = 'message', Param1 = 'a' },"
            "             { TutorialID = 'STEP_A81SF', Type = 'message', Param1 = 'b' } }");
  VDATutorialData t;
  ASSERT_EQ(t.Count(), 2u);
  // Each name has to find its own record, so a lookup can't rely on the hash alone.
  EXPECT_EQ(t.FindStep("STEP_AYN29")->Param1, "a");
  EXPECT_EQ(t.FindStep("STEP_A81SF")->Param1, "b");
  EXPECT_GE(log.Find("share a name hash"), 0);
}

TEST_F(TutorialDataTest, NextCycleEndsAfterOneRound) {
  // The capture starts before the table is built, because the warning is logged while loading.
  testing_support::LogCapture log;
  WriteFile("info/tutorial.lua",
            "Tutorial = { { TutorialID = 'A', Type = 'message', Next = 'B' },"
            "             { TutorialID = 'B', Type = 'message', Next = 'C' },"
            "             { TutorialID = 'C', Type = 'message', Next = 'a' },"
            "             { TutorialID = 'S', Type = 'message', Next = 'S' },"
            "             { TutorialID = 'D', Type = 'message', Next = 'MISSING' } }");
  VDATutorialData t;
  EXPECT_EQ(t.FindStep("A")->Next, "B");
  EXPECT_EQ(t.FindStep("B")->Next, "C");
  // Only the link that closes the loop is cut, so A, B and C still play once each. The link is
  // written 'a', so the check ignores case just as lookups do.
  EXPECT_EQ(t.FindStep("C")->Next, "");
  EXPECT_EQ(t.FindStep("S")->Next, "");
  // A link to an unknown step is no loop and is kept as written.
  EXPECT_EQ(t.FindStep("D")->Next, "MISSING");
  EXPECT_GE(log.Find("leads back into its own chain"), 0);
}

}  // namespace

namespace {

// Reads a file from the source tree byte for byte; one that can't be opened gives an empty string,
// which then fails the checks that use it.
std::string SourceFile(const std::string& name) {
  std::ifstream in(std::string(VELANDRA_SOURCE_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(TutorialDataTest, SampleStepsHaveTextsInBothLanguages) {
  WriteFile("info/tutorial.lua", SourceFile("content/game/info/tutorial.lua"));
  const VDATutorialData& t = GetTutorialData();
  ASSERT_GT(t.Count(), 0u);
  const std::string tables[] = {SourceFile("content/strings/english.lua"), SourceFile("content/strings/japanese.lua")};
  std::vector<std::string> keys = {"ADVISOR_LEVEL_1", "WELCOME_BACK", "WELCOME_SANDBOX_MODE", "UNCOMPLETED_A_GOAL"};
  for (const char* id : {"LEVEL_1_INTRO", "ADVISOR_GOAL_L1_CABINS"}) {
    // Follows each chain as the game would, until a step has no successor or names one that isn't
    // in the table. It is bound to end because loading cuts links that lead back.
    for (const TUTORIAL_DATA* r = t.FindStep(id); r; r = r->Next.empty() ? nullptr : t.FindStep(r->Next)) {
      keys.push_back(r->TutorialID);
      if (!r->AltText.empty()) keys.push_back(r->AltText);
      EXPECT_NE(TutorialStepTypeFromString(r->Type), kStepInvalid) << r->TutorialID;
    }
  }
  // The leading tab and the trailing " = " make the whole key match: ADVISOR_LEVEL_1 isn't
  // satisfied by a line for ADVISOR_LEVEL_10.
  for (const std::string& key : keys)
    for (const std::string& table : tables) EXPECT_NE(table.find("\t" + key + " = "), std::string::npos) << key;
}

}  // namespace
