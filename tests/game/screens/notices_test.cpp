// Notices: kinds and lifetimes, the pool of five widgets and the sliding stack, clicks that post
// notices or load a level from their script, texts with a parameter, and a panel that is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/base/text/text_util.h"
#include "engine/render/graphics.h"
#include "game/screens/notices.h"
#include "tests/game/sample_content.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

class SpeedHost : public NoticeHost {
 public:
  int32_t GameSpeed() const override { return speed; }
  void SetGameSpeed(int32_t s) override { speed = s; }
  int32_t speed = 2;
};

// The panel lays its first notice out where the stack's newest notice stands.
std::string NoticePanel(const std::string& place = "0.5078125,0.7467") {
  std::string children;
  for (int n = 1; n <= 5; ++n)
    children += "{ Name = 'event_" + std::to_string(n) +
                "', Pos = {" + place + "}, Size = {0.2,0.05}, Children = { { Name = 'text', Pos = {0,0}, Size = {0.2,0.05} },"
                " { Name = 'icon_base', Pos = {0,0}, Size = {0.02,0.02} },"
                " { Name = 'icon_overlay', Pos = {0,0}, Size = {0.02,0.02} } } },";
  return "Panel = { Name = 'events', Pos = {0,0}, Size = {0,0}, Children = { " + children + " } }";
}

std::u16string FakeTexts(std::string_view key) {
  if (key == "NEW_DAY_P") return u"Day %PARAM% begins";
  if (key == "EVT_FIRE_DESC") return u"Fire at the %PARAM%!";
  if (key == "CABIN") return u"Cabin";
  // A text that reads as its key, as the cash machine's does in Japanese.
  if (key == "ATM") return u"ATM";
  return u"";
}

class NoticesTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Panel("events.ui", NoticePanel());
    SetLocalisedTextLookup(&FakeTexts);
    notices = std::make_unique<VDAEventManager>(&host);
  }
  void TearDown() override {
    notices.reset();
    SetLocalisedTextLookup(nullptr);
    ScreensTest::TearDown();
  }
  VDAEvent* Post(int32_t kind, const std::string& script = "", const std::string& text = "INFO") {
    return notices->AddNotice(kind, script, text, "icon", "");
  }
  size_t Shown() {
    size_t n = 0;
    for (size_t i = 0; i < notices->NoticeCount(); ++i) n += notices->WidgetOf(i) ? 1 : 0;
    return n;
  }

  SpeedHost host;
  std::unique_ptr<VDAEventManager> notices;
};

TEST_F(NoticesTest, KindNamesIgnoreCaseAndUnknownOnesPostNothing) {
  const std::pair<const char*, int32_t> names[] = {{"info", 0},    {"SALES", 1}, {"Goal", 2},
                                                   {"warning", 3}, {"", 5},      {"warn", 5}};
  for (const auto& [name, kind] : names) EXPECT_EQ(NoticeKindFromString(name), kind) << name;
  EXPECT_EQ(NoticeKindToString(2), "goal");
  EXPECT_EQ(NoticeKindToString(5), "invalid");
  EXPECT_EQ(Post(kNoticeUnknown), nullptr);
  EXPECT_EQ(notices->NoticeCount(), 0u);
}

TEST_F(NoticesTest, EachKindLivesItsOwnTime) {
  const struct {
    int32_t kind;
    float gone;  // seconds after which the notice has left; 0 for never
  } cases[] = {{kNoticeInfo, 5.0f}, {kNoticeSales, 60.0f}, {kNoticeWarning, 5.0f}, {kNoticeGoal, 0.0f}};
  for (const auto& c : cases) {
    notices->Clear();
    Post(c.kind);
    const float until = c.gone > 0.0f ? c.gone : 600.0f;
    for (float t = 0.0f; t < until - 0.25f; t += 0.5f) notices->Update(0.5f);
    EXPECT_EQ(notices->NoticeCount(), 1u) << NoticeKindToString(c.kind) << " still there just before its time";
    notices->Update(0.5f);
    notices->Update(0.5f);
    EXPECT_EQ(notices->NoticeCount(), c.gone > 0.0f ? 0u : 1u) << NoticeKindToString(c.kind);
  }
}

TEST_F(NoticesTest, FiveShowTheSixthWaitsAndTheNewestSitsLowest) {
  for (int i = 0; i < 6; ++i) Post(kNoticeInfo, "", "N" + std::to_string(i));
  EXPECT_EQ(Shown(), 5u);
  EXPECT_EQ(notices->WidgetOf(5), nullptr);
  for (int i = 0; i < 40; ++i) notices->Update(0.1f);  // 4 s: everything has slid into place
  const math::Vec2 origin = notices->Origin();
  const float height = 0.05f;
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(notices->WidgetOf(i)->GetPosition().y, origin.y - static_cast<float>(5 - i) * height, 1e-4f) << i;
  notices->Update(1.05f);  // the five shown expire and free their widgets
  ASSERT_EQ(notices->NoticeCount(), 1u);
  EXPECT_EQ(notices->WidgetOf(0), nullptr);
  notices->Update(0.0f);  // the sixth takes one, hidden at the origin for this frame
  ASSERT_NE(notices->WidgetOf(0), nullptr);
  EXPECT_EQ(notices->WidgetOf(0)->GetWidgetByName("text")->GetRawText(), "N5");
  EXPECT_NEAR(notices->WidgetOf(0)->GetPosition().y, origin.y, 1e-4f);
  EXPECT_FALSE(notices->WidgetOf(0)->GetIsVisible());
  notices->Update(0.1f);
  EXPECT_NEAR(notices->WidgetOf(0)->GetPosition().y, origin.y - 0.025f, 1e-4f) << "rises 0.25 a second";
  EXPECT_TRUE(notices->WidgetOf(0)->GetIsVisible());
}

// A text that wraps to more lines than a notice box holds makes its box taller, upward from its
// place: the newer notice below keeps its place, the older above moves up by what the box grew.
// The widget goes back to its pooled size when the notice leaves, so a short notice after it is
// one line high again.
TEST_F(NoticesTest, ALongTextMakesItsBoxTallerUpwardAndTheWidgetShrinksBackAfterIt) {
  Post(kNoticeInfo, "", "OLDER");
  Post(kNoticeInfo, "", "a long notice text that wraps to three lines");
  Post(kNoticeInfo, "", "NEWER");
  for (int i = 0; i < 40; ++i) notices->Update(0.1f);
  const float origin = notices->Origin().y, height = 0.05f;
  ui::UIWidget* tall = notices->WidgetOf(1);
  ASSERT_NE(tall, nullptr);
  const ui::UIWidget* label = tall->GetWidgetByName("text");
  ASSERT_NE(label, nullptr);
  const float textHeight = label->text.textSize.y;
  ASSERT_GT(textHeight, 2.5f * 20.0f / 600.0f) << "the text wraps to three lines";
  EXPECT_GE(label->GetSize().y, textHeight + 2.0f * label->text.border.y - 1e-5f) << "the text box holds every line";
  const float grown = tall->GetSize().y - height;
  EXPECT_GT(grown, 0.0f);
  EXPECT_NEAR(notices->WidgetOf(2)->GetPosition().y, origin - height, 1e-4f) << "the newer notice keeps its place";
  EXPECT_NEAR(tall->GetPosition().y + tall->GetSize().y, origin - height, 1e-4f) << "the box grew upward";
  EXPECT_NEAR(notices->WidgetOf(0)->GetPosition().y, origin - 3.0f * height - grown, 1e-4f);
  // Clicked away, its widget serves the next notice at its pooled height.
  ASSERT_TRUE(notices->Dismiss(tall->GetPosition() + math::Vec2(0.01f, 0.01f)));
  notices->Clear();
  for (int i = 0; i < 5; ++i) Post(kNoticeInfo, "", "SHORT");
  for (size_t i = 0; i < 5; ++i) {
    ASSERT_NE(notices->WidgetOf(i), nullptr);
    EXPECT_NEAR(notices->WidgetOf(i)->GetSize().y, height, 1e-5f) << i;
    EXPECT_NEAR(notices->WidgetOf(i)->GetWidgetByName("text")->GetSize().y, height, 1e-5f) << i;
  }
}

TEST_F(NoticesTest, ClickRemovesTheNoticeBeforeItsScriptWhichMayPostNoticesOrLoadALevel) {
  VDAGameState* game = AddGame();
  game->LoadLevel("a");
  for (int i = 0; i < 5; ++i) Post(kNoticeInfo);
  VDAEvent* first = notices->NoticeAt(0);
  first->clickScript =
      "clicked = true GetGame():LoadLevel('b')";
  // The script posts more notices through the manager, as the island's script method would.
  Run("clicked = false");
  const math::Vec2 at = notices->WidgetOf(0)->GetPosition() + math::Vec2(0.01f, 0.01f);
  Post(kNoticeInfo);  // a sixth, waiting
  EXPECT_TRUE(notices->Click(at));
  EXPECT_TRUE(console->GetState()->GetGlobal("clicked").GetBoolean());
  EXPECT_EQ(notices->NoticeCount(), 5u);
  EXPECT_EQ(notices->RemovedCount(), 1u);
  EXPECT_TRUE(game->HasPendingRequests()) << "the level changes between frames, not under the click";
  game->Update(0.0f);
  EXPECT_EQ(islands.size(), 2u);
  // Dismissing never runs the script.
  notices->Update(0.0f);
  VDAEvent* next = notices->NoticeAt(0);
  next->clickScript = "dismissed = true";
  EXPECT_TRUE(notices->Dismiss(notices->WidgetOf(0)->GetPosition() + math::Vec2(0.01f, 0.01f)));
  EXPECT_TRUE(IsNil("dismissed"));
  EXPECT_FALSE(notices->Click(math::Vec2(0.0f, 0.0f)));
  // Removed notices are deleted at the purge, at most 10 s later while notices are listed.
  Post(kNoticeGoal);
  for (int i = 0; i < 21; ++i) notices->Update(0.5f);
  EXPECT_EQ(notices->RemovedCount(), 0u);
}

TEST_F(NoticesTest, ATextWithAParameterAndTheOverlayIcon) {
  // The parameter is looked up as the text is: a key gives its text, a value stands as it is.
  const std::pair<const char*, const char*> texts[] = {
      {"NEW_DAY_P%7", "Day 7 begins"},
      {"EVT_FIRE_DESC%CABIN", "Fire at the Cabin!"},
      {"EVT_FIRE_DESC%SHED", "Fire at the SHED!"},
  };
  for (const auto& [text, shown] : texts) {
    notices->Clear();
    Post(kNoticeInfo, "", text);
    notices->NoticeAt(0)->Show(notices->WidgetOf(0));
    EXPECT_EQ(notices->WidgetOf(0)->GetWidgetByName("text")->GetRawText(), shown) << text;
    EXPECT_TRUE(log->Contains(std::string("Notice shows: ") + shown)) << text;
  }
  notices->Clear();
  Post(kNoticeInfo, "", "NEW_DAY_P%7");
  EXPECT_FALSE(notices->WidgetOf(0)->GetWidgetByName("icon_overlay")->GetIsVisible());
  notices->AddNotice(kNoticeInfo, "", "PLAIN_KEY", "icon", "lock");
  EXPECT_EQ(notices->WidgetOf(1)->GetWidgetByName("text")->GetRawText(), "PLAIN_KEY");
  EXPECT_TRUE(notices->WidgetOf(1)->GetWidgetByName("icon_overlay")->GetIsVisible());
}

// A key the string table lacks shows bare: the log says so once for each such key, be it the
// text's or its parameter's, so that a run with a clean log has none. A key whose text reads as the
// key is no such key.
TEST_F(NoticesTest, AKeyWithoutTextIsLoggedOncePerKey) {
  for (const char* text : {"EVT_FIRE_DESC%ATM", "BUILDING_GONE_P%CABIN", "BUILDING_GONE_P%SHED", "EVT_FIRE_DESC%SHED",
                           "NEW_DAY_P%12", "Plain words, no key", "BUILDING_GONE_P%CABIN"})
    notices->AddNotice(kNoticeInfo, "", text, "icon", "");
  EXPECT_EQ(log->Count("has no entry in the string table"), 2) << log->All();
  EXPECT_EQ(log->Count("Notice text BUILDING_GONE_P has no entry"), 1);
  EXPECT_EQ(log->Count("Notice text SHED has no entry"), 1);
  for (const auto& [text, key] : std::vector<std::pair<std::string, bool>>{
           {"CABIN", true}, {"NEW_DAY_P", true}, {"A2", true}, {"12", false}, {"Cabin", false}, {"", false}, {"CABIN 2", false}})
    EXPECT_EQ(LooksLikeTextKey(text), key) << text;
}

TEST_F(NoticesTest, AWarningBringsAFastGameBackToNormalSpeed) {
  const std::pair<int32_t, int32_t> speeds[] = {{4, 2}, {3, 2}, {2, 2}, {1, 1}};
  for (const auto& [before, after] : speeds) {
    host.speed = before;
    Post(kNoticeWarning);
    EXPECT_EQ(host.speed, after) << before;
    notices->Clear();
  }
  host.speed = 4;
  Post(kNoticeInfo);
  EXPECT_EQ(host.speed, 4);
}

TEST_F(NoticesTest, TheOriginFollowsTheScreenWidth) {
  const int32_t old = g_screenWidth;
  g_screenWidth = 1024;
  EXPECT_NEAR(notices->Origin().x, 0.5078f, 1e-4f);
  EXPECT_NEAR(notices->Origin().y, 0.7967f, 1e-4f);
  g_screenWidth = 1300;
  EXPECT_NEAR(notices->Origin().x, 0.4f, 1e-4f);
  g_screenWidth = old;
}

// The panel's layout places the stack: a notice starts below the first widget's place and rises
// into it, on this island and the next.
TEST_F(NoticesTest, ThePanelsFirstNoticePlacesTheStack) {
  const int32_t old = g_screenWidth;
  g_screenWidth = 1024;
  notices.reset();
  ui::GetUIMan().Clear();
  Panel("events.ui", NoticePanel("0.625,0.6"));
  notices = std::make_unique<VDAEventManager>(&host);
  EXPECT_NEAR(notices->Origin().x, 0.625f, 1e-4f);
  EXPECT_NEAR(notices->Origin().y, 0.65f, 1e-4f);
  ASSERT_NE(notices->AddNotice(kNoticeInfo, "", "NEW_DAY_P%7", "", ""), nullptr);
  for (int i = 0; i < 40; ++i) notices->Update(0.05f);
  ASSERT_NE(notices->WidgetOf(0), nullptr);
  EXPECT_NEAR(notices->WidgetOf(0)->GetPosition().x, 0.625f, 1e-4f);
  EXPECT_NEAR(notices->WidgetOf(0)->GetPosition().y, 0.6f, 1e-4f);
  // The panel outlives the island: the next island's notices stack in the same place, whatever
  // place the last notice had risen or been left at.
  ASSERT_NE(notices->AddNotice(kNoticeInfo, "", "NEW_DAY_P%8", "", ""), nullptr);
  notices->Update(0.05f);
  notices.reset();
  notices = std::make_unique<VDAEventManager>(&host);
  EXPECT_NEAR(notices->Origin().x, 0.625f, 1e-4f);
  EXPECT_NEAR(notices->Origin().y, 0.65f, 1e-4f);
  g_screenWidth = old;
}

TEST_F(NoticesTest, WithoutThePanelNoticesWaitUntilCleared) {
  notices.reset();
  ui::GetUIMan().Clear();
  notices = std::make_unique<VDAEventManager>(&host);
  EXPECT_TRUE(log->Contains("No panel events"));
  Post(kNoticeInfo);
  notices->Update(10.0f);
  EXPECT_EQ(notices->NoticeCount(), 1u) << "never shown, so never expired";
  EXPECT_FALSE(notices->Click(math::Vec2(0.5f, 0.75f)));
  notices->Clear();
  EXPECT_EQ(notices->NoticeCount(), 0u);
}

TEST_F(NoticesTest, NoticeWidgetsWithMissingOrOddChildrenShowWhatTheyHave) {
  notices.reset();
  ui::GetUIMan().Clear();
  std::ifstream in(VELANDRA_SOURCE_DIR "/fuzz/ui_panel/corpus/events_missing_children");
  Panel("events.ui", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  notices = std::make_unique<VDAEventManager>(&host);
  EXPECT_EQ(notices->FreeWidgetCount(), 4u) << "event_3 is missing";
  for (int i = 0; i < 5; ++i) notices->AddNotice(kNoticeInfo, "", "NEW_DAY_P%3", "icon", "lock");
  EXPECT_EQ(Shown(), 4u);
  for (int i = 0; i < 10; ++i) notices->Update(0.1f);
  EXPECT_TRUE(notices->Click(notices->WidgetOf(0)->GetPosition() + math::Vec2(0.01f, 0.01f)));
}

std::string SourceText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every notice the game's code posts by key, and every building description the notices name,
// has a text in both string tables: none shows as a bare key in either language.
TEST(NoticeTexts, EveryKeyTheCodeAndTheContentNameIsInBothTables) {
  std::set<std::string> keys;
  const std::regex call(R"((PostNotice|AddEventLocalized)\(([^;]*);)");
  const std::regex literal(R"re("([A-Z][A-Z0-9_]*)%?")re");
  size_t calls = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VELANDRA_SOURCE_DIR) + "/game")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string code = SourceText(entry.path());
    for (auto c = std::sregex_iterator(code.begin(), code.end(), call); c != std::sregex_iterator(); ++c) {
      ++calls;
      const std::string args = (*c)[2];
      for (auto l = std::sregex_iterator(args.begin(), args.end(), literal); l != std::sregex_iterator(); ++l)
        if (LooksLikeTextKey((*l)[1].str())) keys.insert((*l)[1]);
    }
  }
  EXPECT_GT(calls, 10u);
  for (const char* key : {"BUILDING_COMPLETE_P", "UPGRADE_COMPLETE_P", "BUILDING_DESTROYED_P", "BLUEPRINT_COMPLETE_P"})
    EXPECT_EQ(keys.count(key), 1u) << key << " is posted by the code";
  const std::string buildings = testing_support::SampleFile("info/buildings.lua");
  const std::regex desc(R"re(Desc = "([A-Z0-9_]+)")re");
  for (auto d = std::sregex_iterator(buildings.begin(), buildings.end(), desc); d != std::sregex_iterator(); ++d)
    keys.insert((*d)[1]);
  for (const char* language : {"english", "japanese"}) {
    const std::string table = testing_support::SampleFile(std::string("../strings/") + language + ".lua");
    for (const std::string& key : keys) EXPECT_NE(table.find("\t" + key + " = "), std::string::npos) << language << ": " << key;
  }
}

}  // namespace
}  // namespace screens_test
