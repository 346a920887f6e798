// The consultant table and the island's consultant manager: factors, upkeep, offers, hiring and
// dismissal through the panel, and the slots of a saved island.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

#include "engine/core/base/util/random.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/economy/consultant_data.h"
#include "game/economy/consultants.h"
#include "game/economy/resources.h"
#include "game/shell/constants.h"
#include "tests/game/economy/economy_fakes.h"
#include "tests/game/sample_content.h"
#include "tests/support/content_fixture.h"

namespace {

using testing_support::EconomyRecorder;
using testing_support::FakeIsland;

// Gives each test a content folder of small Lua tables, a recorder for sounds and scripts, and a
// fake island for the managers to report to. The tables are read at first use, not in SetUp, so a
// test may still overwrite a file in its body, before the first call that needs it.
class ConsultantTest : public testing_support::ContentTest {
 protected:
  ConsultantTest() : ContentTest("consultants", 64, 64) {}
  void SetUp() override {
    ContentTest::SetUp();
    // A unit of 3 s and 100 units make a day of 300 s; the upkeep figures in the tests below rest
    // on this.
    WriteFile("info/constants.lua", "Constants = { { Name = 'TimeUnit', Value = 3 }, { Name = 'DayUnits', Value = 100 } }");
    WriteFile("info/resources.lua", "Resources = { { Name = 'Gold' } }");
    // Eight entries, of which five are kept: 'ada' repeats 'Ada' in another case, one has no Name,
    // and 42 is no table.
    WriteFile("info/consultant_data.lua",
              "Consultants = {"
              " { Name = 'Ada', HireCost = 100, UpkeepCost = 150, Weight = 5, Effect1 = 'BuildCost', Param1 = 'all', Value1 = 0.8 },"
              " { Name = 'Bob', HireCost = 50, UpkeepCost = 30, Effect1 = 'buildcost', Param1 = 'Hotel', Value1 = 0.5 },"
              " { Name = 'Cy', Effect1 = 'eventchance', Value1 = 0.5, Effect2 = 'bogus', Param2 = 'all', Value2 = 9,"
              "   Effect3 = 'buildcost', Param3 = 'all', Value3 = 0.1 },"
              " { Name = 'Dee', MinLevel = 5, Weight = 1000, Effect1 = 'buildcost', Param1 = 'all', Value1 = 0.1 },"
              " { Name = 'ada', HireCost = 1 }, { Desc = 'nameless' }, 42,"
              " { Name = 'Eve', Weight = -3, HireCost = -5, Effect1 = 'revenue', Param1 = 'all', Value1 = 1/0 } }");
  }
  // The tables and the UI are reached through global getters and outlive the test object. Left in
  // place, they would show the next test this one's records instead of its own files.
  void TearDown() override {
    ui::GetUIMan().Clear();
    DestroyConsultantData();
    DestroyResourceTables();
    DestroyConstants();
    ContentTest::TearDown();
  }
  // Sets the amount rather than adding to it, so a test can state the exact sum the player holds.
  void Gold(int32_t n) { GetResource().SetResourceC("Gold", n); }
  int32_t Gold() { return GetResource().GetResourceC("Gold"); }

  EconomyRecorder sinks;
  FakeIsland island;
};

TEST_F(ConsultantTest, TableReadsDefaultsAndKeepsTheFirstOfEqualNames) {
  const VDAConsultantData& t = GetConsultantData();
  ASSERT_EQ(t.Count(), 5);
  // Records stand in file order with the rejected entries closed up: Eve is eighth in the file but
  // fifth here.
  EXPECT_EQ(t.Records()[4]->Name, "Eve");
  // A cost of 100 and not 1 shows that the first record won and that the lookup ignores case.
  EXPECT_EQ(t.Find("ADA")->HireCost, 100);
  EXPECT_EQ(t.Find("Ada")->Weight, 5);
  EXPECT_EQ(t.Find("Bob")->Weight, 1);  // missing: raised to 1
  EXPECT_EQ(t.Find("Eve")->Weight, 1);  // negative: raised to 1
  EXPECT_EQ(t.Find("Ada")->Effects[0].kind, kEffectBuildCost);
  const CONSULTANT_DATA& cy = *t.Find("Cy");
  EXPECT_EQ(cy.Effects[0].Param, "");
  EXPECT_EQ(cy.Effects[1].kind, kEffectNone);  // an unknown effect: no Param, no Value
  EXPECT_EQ(cy.Effects[1].Param, "");
  EXPECT_FLOAT_EQ(cy.Effects[1].Value, 0.0f);
  // Cy's entry names three effects; a slot past them reads as no effect.
  EXPECT_EQ(cy.Effects[3].kind, kEffectNone);
  EXPECT_FLOAT_EQ(t.Find("Eve")->Effects[0].Value, 1.0f);  // infinity would reach building figures
  EXPECT_EQ(log().Count("Eve: Value1 is not a finite number"), 1);
  EXPECT_EQ(ConsultantEffectToString(9), "invalid");
  EXPECT_EQ(ConsultantEffectFromString("event"), kEffectEvent);
  EXPECT_EQ(ConsultantNameKey(*t.Find("Ada")), "ADA_NAME");
}

TEST_F(ConsultantTest, MultipliersOfHiredConsultantsMultiply) {
  VDAConsultantManager m(&island);
  // Worked figures: "hotel" matches Ada's 'all' and Bob's 'Hotel', 0.8 * 0.5 = 0.4, while "Cafe"
  // and the empty name match Ada alone, 0.8. Cy's event chance has an empty Param, so it answers
  // to the empty name and not to "Cafe", where the caller's 7 stays.
  struct Case {
    int kind;
    const char* name;
    float factor;
  } const hiredCases[] = {
      {kEffectBuildCost, "hotel", 0.4f}, {kEffectBuildCost, "HOTEL", 0.4f}, {kEffectBuildCost, "Cafe", 0.8f},
      {kEffectBuildCost, "", 0.8f},      {kEffectEventChance, "", 0.5f},    {kEffectEventChance, "Cafe", 7.0f},
      {kEffectEco, "", 7.0f},
  };
  m.SetSlot(0, "Ada", true, 0.0f);
  m.SetSlot(1, "Bob", true, 0.0f);
  m.SetSlot(2, "Cy", true, 0.0f);   // its buildcost lies after an unknown effect: never reached
  m.SetSlot(3, "Dee", false, 0.0f);  // offered only: nothing
  for (const Case& c : hiredCases) {
    float factor = 7.0f;  // what the caller gave stays when nothing matches
    m.GetMultiplier(c.kind, c.name, factor);
    EXPECT_FLOAT_EQ(factor, c.factor) << c.kind << " " << c.name;
  }
  // The discount starts from 1 instead of a caller's value, so it is the bare product of the
  // matching factors.
  EXPECT_FLOAT_EQ(m.GetConsultantDiscount("hotel"), 0.4f);
  m.ClearSlots();
  m.SetSlot(3, "Dee", false, 0.0f);
  EXPECT_FLOAT_EQ(m.GetConsultantDiscount("hotel"), 1.0f);
  EXPECT_TRUE(m.Slot(3).record != nullptr);
  EXPECT_FALSE(m.IsHired("Dee"));
}

TEST_F(ConsultantTest, FactorsFollowEveryChangeOfTheHires) {
  // The factors are asked again and again between changes: each answer must be that of the
  // slots as they are at that moment, whichever way they changed.
  VDAConsultantManager m(&island);
  Gold(1000);
  // The steps run in order on one manager, each building on the slots the last one left. The two
  // figures are those expected after the change, with 7 meaning that no hired consultant matched.
  // Replacing Ada by Bob, for example, brings the cost back to 7, since Bob's factor is for
  // 'Hotel' and the question is about "Cafe".
  struct Step {
    const char* what;
    std::function<void()> change;
    float eventChance, buildCost;
  } const steps[] = {
      {"empty", [] {}, 7.0f, 7.0f},
      {"offered", [&] { m.SetSlot(2, "Cy", false, 0.0f); }, 7.0f, 7.0f},
      {"hired", [&] { m.OnHireButton(2); }, 0.5f, 7.0f},
      {"second hire", [&] { m.SetSlot(0, "Ada", true, 0.0f); }, 0.5f, 0.8f},
      {"dismissed", [&] { m.Dismiss(2, false); }, 7.0f, 0.8f},
      {"another in the slot", [&] { m.SetSlot(0, "Bob", true, 0.0f); }, 7.0f, 7.0f},
      {"cleared", [&] { m.ClearSlots(); }, 7.0f, 7.0f},
      {"hired again", [&] { m.SetSlot(3, "Cy", true, 0.0f); }, 0.5f, 7.0f},
  };
  for (const Step& step : steps) {
    step.change();
    // The second round asks with no change in between, so a repeated answer must equal the first
    // one.
    for (int twice = 0; twice < 2; ++twice) {
      float chance = 7.0f, cost = 7.0f;
      m.GetMultiplier(kEffectEventChance, "", chance);
      m.GetMultiplier(kEffectBuildCost, "Cafe", cost);
      EXPECT_FLOAT_EQ(chance, step.eventChance) << step.what;
      EXPECT_FLOAT_EQ(cost, step.buildCost) << step.what;
    }
  }
}

// One game day of time units, each Update of 3 s (60 frames of 0.05 s) followed by the upkeep.
void PayForUnits(VDAConsultantManager& m, int units) {
  for (int u = 0; u < units; ++u) {
    for (int f = 0; f < 60; ++f) m.Update(0.05f);
    // Paid after the unit's frames, so that the timers already hold the 3 s being charged.
    m.PayUpkeep();
  }
}

// The upkeep due is the daily cost times the timer's share of the 300 s day, cut to whole coins. A
// payment empties the timer, so the cut fraction is not carried over: Ada pays 100 in a day of 100
// units, not 150.
TEST_F(ConsultantTest, UpkeepIsPaidInWholeCoinsPerTimeUnit) {
  VDAConsultantManager m(&island);
  m.SetSlot(0, "Ada", true, 0.0f);  // 150 a day: 1.5 per unit, 1 paid
  Gold(1000);
  PayForUnits(m, 100);
  EXPECT_EQ(Gold(), 900);
  // The island is told the same sum that left the Gold.
  EXPECT_EQ(island.consultantCosts, 100);
  m.ClearSlots();
  m.SetSlot(1, "Bob", true, 0.0f);  // 30 a day: paid once the timer holds 12 s
  // Bob owes 0.3, 0.6 and 0.9 coins after the first three units, which cut to nothing, so his
  // timer runs on. At 12 s he owes 1.2 and pays 1.
  for (int unit = 1; unit <= 4; ++unit) {
    PayForUnits(m, 1);
    EXPECT_EQ(Gold(), unit < 4 ? 900 : 899) << "unit " << unit;
  }
  EXPECT_FLOAT_EQ(m.Slot(1).timer, 0.0f);
}

TEST_F(ConsultantTest, UpkeepThatCannotBePaidDismissesWithAWarning) {
  VDAConsultantManager m(&island);
  m.SetSlot(2, "Ada", true, 0.0f);
  Gold(0);
  // One unit asks Ada's 1 coin of a purse holding 0.
  PayForUnits(m, 1);
  EXPECT_FALSE(m.IsHired("Ada"));
  EXPECT_EQ(m.Slot(2).record->Name, "Ada");  // kept as an offer
  // The warning takes the place of the usual dismissal notice, so there is one notice and not two;
  // the event and the sound still come.
  ASSERT_EQ(island.notices.size(), 1u);
  EXPECT_EQ(island.notices[0].kind, "warning");
  EXPECT_EQ(island.notices[0].text, "CONSULTANT_UPKEEP_FAILED");
  EXPECT_EQ(island.Count("CONSULTANT_DISMISSED_P"), 0);
  EXPECT_EQ(island.consultantEvents, (std::vector<std::string>{"dismissed Ada"}));
  EXPECT_EQ(sinks.SoundCount(econ::kSoundConsultantDismissed), 1);
}

TEST_F(ConsultantTest, UpkeepWithoutADayLengthPaysNothing) {
  // Either a unit of no length or a missing DayUnits leaves no day to divide the upkeep by.
  for (const char* constants : {"Constants = { { Name = 'TimeUnit', Value = 0 }, { Name = 'DayUnits', Value = 100 } }",
                                "Constants = { { Name = 'TimeUnit', Value = 3 } }"}) {
    SCOPED_TRACE(constants);
    // The constants already read would hide the new file, so they are dropped before it is used.
    DestroyConstants();
    WriteFile("info/constants.lua", constants);
    VDAConsultantManager m(&island);
    // The huge timer would make any payment enormous, so unchanged Gold shows that none was tried.
    m.SetSlot(0, "Ada", true, 1.0e30f);
    Gold(1000);
    m.PayUpkeep();
    // Called again to show that the message is logged once per manager: two managers, two lines.
    m.PayUpkeep();
    EXPECT_EQ(Gold(), 1000);
    EXPECT_TRUE(m.IsHired("Ada"));
  }
  EXPECT_EQ(log().Count("Consultant upkeep not paid"), 2);  // once per manager
  // A timer past any Gold count: the payment is refused and the consultant leaves.
  DestroyConstants();
  WriteFile("info/constants.lua", "Constants = { { Name = 'TimeUnit', Value = 3 }, { Name = 'DayUnits', Value = 100 } }");
  VDAConsultantManager m(&island);
  m.SetSlot(0, "Ada", true, 1.0e30f);
  // NaN added to the timer would stay in it for good; the unchanged timer below shows that it was
  // ignored.
  m.Update(std::numeric_limits<float>::quiet_NaN());
  m.Update(-5.0f);
  EXPECT_FLOAT_EQ(m.Slot(0).timer, 1.0e30f);
  m.PayUpkeep();
  EXPECT_FALSE(m.IsHired("Ada"));
  // The refusal is whole: the Gold there is does not go towards the debt.
  EXPECT_EQ(Gold(), 1000);
}

// Names in all filled slots, hired ones included. The set folds duplicates, so a size equal to the
// number of filled slots means that no consultant stands in two.
std::set<std::string> Offered(const VDAConsultantManager& m) {
  std::set<std::string> names;
  for (int i = 0; i < VDAConsultantManager::kSlotCount; ++i)
    if (m.Slot(i).record) names.insert(m.Slot(i).record->Name);
  return names;
}

TEST_F(ConsultantTest, OffersAreDistinctAboveTheirLevelAndLeaveHiresAlone) {
  num::Random random;
  random.Seed(1234);
  // Level 4 shuts out Dee, which leaves four candidates for four slots: the set of names is the
  // same for any seed, only their places differ.
  island.level = 4;
  VDAConsultantManager m(&island);
  m.SetRandom(&random);
  m.PickOffered(true);
  EXPECT_EQ(Offered(m), (std::set<std::string>{"Ada", "Bob", "Cy", "Eve"}));  // Dee's level is 5
  // A hired slot stays; with keepOffers every offer stays too.
  int bob = 0;
  while (m.Slot(bob).record->Name != "Bob") ++bob;
  m.SetSlot(bob, "Bob", true, 2.0f);
  // The lowest slot that Bob does not hold, which is the first one a reroll may fill.
  const int firstOffer = bob == 0 ? 1 : 0;
  const std::string keptOffer = m.Slot(firstOffer).record->Name;
  m.PickOffered(true);
  EXPECT_EQ(m.Slot(firstOffer).record->Name, keptOffer);
  // Offers still in a slot are no candidates: only Dee is, and the first open slot gets her.
  island.level = 5;
  m.RerollOffers();
  EXPECT_EQ(m.Slot(firstOffer).record->Name, "Dee");
  EXPECT_EQ(Offered(m).size(), 4u);
  EXPECT_TRUE(m.IsHired("Bob"));
  // A reroll leaves a hire's running time alone, so upkeep already building up is not lost.
  EXPECT_FLOAT_EQ(m.Slot(bob).timer, 2.0f);
}

TEST_F(ConsultantTest, ThreeCandidatesFillThreeOfFourSlots) {
  // Late's weight of 99 must not help her: the level decides who is a candidate before weights
  // count.
  WriteFile("info/consultant_data.lua",
            "Consultants = { { Name = 'A' }, { Name = 'B', Weight = 9 }, { Name = 'C' }, { Name = 'Late', MinLevel = 5, Weight = 99 } }");
  num::Random random;
  random.Seed(7);
  island.level = 4;
  VDAConsultantManager m(&island);
  m.SetRandom(&random);
  m.SetupConsultantsUI();  // no panel: the offers are still drawn
  EXPECT_EQ(Offered(m), (std::set<std::string>{"A", "B", "C"}));
  int empty = 0;
  for (int i = 0; i < VDAConsultantManager::kSlotCount; ++i) empty += m.Slot(i).record == nullptr;
  EXPECT_EQ(empty, 1);
}

TEST_F(ConsultantTest, TheSameSeedDrawsTheSameOffersEveryRun) {
  // Each draw starts with a fresh generator and manager, so nothing but the seed can tell two
  // sequences apart.
  auto draw = [&](uint32_t seed) {
    num::Random random;
    random.Seed(seed);
    // Level 9 admits all five consultants, one more than there are slots.
    island.level = 9;
    VDAConsultantManager m(&island);
    m.SetRandom(&random);
    std::vector<std::string> seq;
    for (int day = 0; day < 20; ++day) {
      m.RerollOffers();
      // An empty slot is recorded as an empty string, so each day adds the same number of entries
      // and the places stay comparable.
      for (int i = 0; i < VDAConsultantManager::kSlotCount; ++i) seq.push_back(m.Slot(i).record ? m.Slot(i).record->Name : "");
    }
    return seq;
  };
  EXPECT_EQ(draw(99), draw(99));
  EXPECT_NE(draw(99), draw(100));
}

TEST_F(ConsultantTest, ThePanelHiresAndConfirmsDismissals) {
  // The sample's own panel is used, so the widget names asked for below are checked against the
  // real file.
  WriteFile("ui/consultants.ui", testing_support::SampleFile("ui/consultants.ui"));
  ASSERT_NE(ui::GetUIMan().AddPanel("ui/consultants.ui"), nullptr);
  island.level = 0;
  VDAConsultantManager m(&island);
  // Slots count from 0 and the panel's rows from 1: slot 0 is consultant_1 and slot 2 is
  // consultant_3.
  m.SetSlot(0, "Ada", false, 0.0f);
  m.SetSlot(2, "Bob", false, 0.0f);
  // Fills the two empty slots with offers, writes the rows and ties the hire buttons to the
  // manager.
  m.SetupConsultantsUI();
  ui::UIManager& ui = ui::GetUIMan();
  // The raw text is the string key, so the checks do not depend on a language.
  auto text = [&](const std::string& name) { return ui.GetWidget(name)->GetRawText(); };
  EXPECT_EQ(text("consultant_1_name"), "ADA_NAME");
  EXPECT_EQ(text("consultant_1_costval"), "$100");
  EXPECT_EQ(text("consultant_1_status"), "NOT_HIRED");
  EXPECT_EQ(text("consultant_1_hirebtn"), "HIRE_TXT");
  ui::UIWidget* hire1 = ui.GetWidget("consultant_1_hirebtn");
  ASSERT_NE(hire1, nullptr);
  // One coin short of Ada's hire cost of 100.
  Gold(99);
  hire1->GetEventHandler(ui::kEventLmbRelease)(ui::kEventLmbRelease, hire1);
  EXPECT_EQ(sinks.ScriptCount("CreatePrompt('CANT_AFFORD_CONSULTANT','')"), 1);
  EXPECT_FALSE(m.IsHired("Ada"));
  Gold(1234);
  hire1->GetEventHandler(ui::kEventLmbRelease)(ui::kEventLmbRelease, hire1);
  EXPECT_TRUE(m.IsHired("Ada"));
  EXPECT_EQ(Gold(), 1134);
  EXPECT_EQ(island.consultantCosts, 100);
  EXPECT_EQ(island.notices.back().text, "CONSULTANT_HIRED_P");
  EXPECT_EQ(island.notices.back().param, "ADA_NAME");  // one key for the name wherever it shows
  EXPECT_EQ(island.consultantEvents, (std::vector<std::string>{"hired Ada"}));
  EXPECT_EQ(island.coverageUpdates, 1);
  EXPECT_EQ(sinks.SoundCount(econ::kSoundConsultantHired), 1);
  EXPECT_EQ(text("consultant_1_status"), "HIRED_TXT");
  EXPECT_EQ(text("consultant_1_hirebtn"), "DISMISS_TXT");
  // The same button on a hired row asks for confirmation. The script it hands over carries the row
  // number, 1, which DismissFromScript turns back into slot 0.
  hire1->GetEventHandler(ui::kEventLmbRelease)(ui::kEventLmbRelease, hire1);
  EXPECT_EQ(sinks.ScriptCount("QueryYesNo('CONFIRM_DISMISS_CONSULTANT','GetGlade():DismissConsultant(1)','')"), 1);
  EXPECT_TRUE(m.IsHired("Ada"));  // only once the player confirms
  // Script numbers arrive as doubles: outside rows 1 to 4, fractional, too large for an int or
  // NaN, each is logged and dismisses nobody.
  for (double bad : {0.0, 5.0, -1.0, 1.5, 1e300, std::nan("")}) m.DismissFromScript(bad);
  EXPECT_EQ(log().Count("DismissConsultant: slot"), 6);
  EXPECT_TRUE(m.IsHired("Ada"));
  m.DismissFromScript(1);
  EXPECT_FALSE(m.IsHired("Ada"));
  EXPECT_EQ(island.notices.back().text, "CONSULTANT_DISMISSED_P");
  EXPECT_EQ(text("consultant_1_status"), "NOT_HIRED");
  EXPECT_EQ(text("consultant_3_upkeepval"), "$30");
  // Ada and Bob hold slots and Dee needs level 5, so Cy and Eve are the ones left to offer.
  const std::string offered = text("consultant_2_name");  // the empty slots were offered the others
  EXPECT_TRUE(offered == "CY_NAME" || offered == "EVE_NAME") << offered;
  // With the slots emptied, the refresh must hide a row's button and portrait and blank its cost,
  // not leave the last offer showing.
  m.ClearSlots();
  m.RefreshUI();
  EXPECT_FALSE(ui.GetWidget("consultant_2_hirebtn")->GetIsVisible());
  EXPECT_FALSE(ui.GetWidget("consultant_2_portrait")->GetIsVisible());
  EXPECT_EQ(text("consultant_2_desc"), "NOT_AVAILABLE");
  EXPECT_EQ(text("consultant_2_costval"), "");
  // An empty row stands below the offered ones: its text speaks of that row, never of the whole panel
  // ("No consultant available." above three consultants with Hire buttons).
  const std::string tables[][2] = {{"../strings/english.lua", "No other consultant"},
                                   {"../strings/japanese.lua", "ほかのコンサルタント"}};
  // The search includes the opening quote but no closing one, so the text must begin with these
  // words and may go on after them.
  for (const auto& [table, words] : tables)
    EXPECT_NE(testing_support::SampleFile(table).find("NOT_AVAILABLE = \"" + words), std::string::npos) << table;
}

}  // namespace
