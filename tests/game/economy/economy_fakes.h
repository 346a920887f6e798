// Test doubles of the economy's outside: an island that records what it is told, recorders of the
// sounds and script text, and a profile's trophy values.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/economy/blueprints.h"
#include "game/economy/consultant_data.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/trophies.h"

namespace testing_support {

// For a localized notice, text and param hold the string keys, not the shown words; localized
// tells which of the island's two event calls made the entry.
struct RecordedNotice {
  std::string kind, text, param, icon;
  bool localized;
};

class FakeIsland : public VDAIslandHooks {
 public:
  void AddEventLocalized(const std::string& kind, const std::string&, const std::string& textKey,
                         const std::string& paramKey, const std::string& icon) override {
    notices.push_back({kind, textKey, paramKey, icon, true});
  }
  void AddEvent(const std::string& kind, const std::string&, const std::string& text, const std::string& icon) override {
    notices.push_back({kind, text, "", icon, false});
  }
  // A later report for the same blueprint overwrites the earlier one, so only the last fraction
  // can be checked.
  void OnResearchProgress(const BLUEPRINT_DATA& b, float fraction) override { progress[b.Name] = fraction; }
  void OnResearchComplete(const BLUEPRINT_DATA& b) override { completed.push_back(b.Name); }
  void OnConsultant(const CONSULTANT_DATA& c, bool hired) override {
    consultantEvents.push_back((hired ? "hired " : "dismissed ") + c.Name);
  }
  void UpdateServiceCoverage() override { ++coverageUpdates; }
  void AddConsultantCost(int32_t gold) override { consultantCosts += gold; }
  int PlayerLevel() const override { return level; }

  // Compares the whole text, so a localized notice is counted by its key; each match adds 1 to n.
  int Count(const std::string& text) const {
    int n = 0;
    for (const RecordedNotice& r : notices) n += r.text == text;
    return n;
  }

  std::vector<RecordedNotice> notices;
  std::map<std::string, float> progress;
  std::vector<std::string> completed;
  std::vector<std::string> consultantEvents;
  int coverageUpdates = 0;
  int64_t consultantCosts = 0;
  int level = 0;
};

// The sounds and scripts the economy sends while one lives.
class EconomyRecorder {
 public:
  // The lists are cleared before the sinks go in, so each recorder starts empty. They are static,
  // which means two recorders alive together would share them, and the first one destroyed would
  // detach the sinks for both.
  EconomyRecorder() {
    Sounds().clear();
    Scripts().clear();
    econ::SetSoundSink([](int i) { Sounds().push_back(i); });
    econ::SetScriptSink([](const std::string& t) { Scripts().push_back(t); });
  }
  // Only the sinks are removed; what was recorded stays readable until the next recorder is built.
  ~EconomyRecorder() {
    econ::SetSoundSink(nullptr);
    econ::SetScriptSink(nullptr);
  }
  static std::vector<int>& Sounds() {
    static std::vector<int> sounds;
    return sounds;
  }
  static std::vector<std::string>& Scripts() {
    static std::vector<std::string> scripts;
    return scripts;
  }
  int SoundCount(int index) const {
    int n = 0;
    for (int s : Sounds()) n += s == index;
    return n;
  }
  int ScriptCount(const std::string& text) const {
    int n = 0;
    for (const std::string& s : Scripts()) n += s == text;
    return n;
  }
};

class FakeTrophyValues : public VDATrophyValues {
 public:
  // Without a profile, or outside 0..999, the answer is -1; a valid index never set reads 0. Set
  // drops its value in the same cases where Get gives -1.
  int Get(int index) const override {
    if (!profile || index < 0 || index >= 1000) return -1;
    auto it = values.find(index);
    return it == values.end() ? 0 : it->second;
  }
  void Set(int index, int value) override {
    if (profile && index >= 0 && index < 1000) values[index] = value;
  }
  // Ids start at 1 and indexes at 0: id 1 reads index 0, and id 0 falls to index -1, which gives
  // -1.
  int ById(int id) const { return Get(id - 1); }
  std::map<int, int> values;
  bool profile = true;
};

}  // namespace testing_support
