// What the economy's stores tell the running island, its display, notices and goals, and where their
// sounds and script text go. The island implements the hooks and hands them over; the stores never
// reach up to it otherwise, so with no hooks the steps that need one are skipped.
#pragma once

#include <cstdint>
#include <string>

struct BLUEPRINT_DATA;
struct CONSULTANT_DATA;

class VDAIslandHooks {
 public:
  virtual ~VDAIslandHooks() = default;

  // A notice of the named kind ("info", "warning", ...) whose text is textKey with paramKey's text as
  // its parameter.
  virtual void AddEventLocalized(const std::string& kind, const std::string& clickScript, const std::string& textKey,
                                 const std::string& paramKey, const std::string& icon) = 0;
  // A notice whose text is the key as given.
  virtual void AddEvent(const std::string& kind, const std::string& clickScript, const std::string& text,
                        const std::string& icon) = 0;
  // The display's research figures and the goals' blueprint events.
  virtual void OnResearchProgress(const BLUEPRINT_DATA& blueprint, float fraction) = 0;
  virtual void OnResearchComplete(const BLUEPRINT_DATA& blueprint) = 0;
  // The goals' consultant events, after a hire or a dismissal.
  virtual void OnConsultant(const CONSULTANT_DATA& consultant, bool hired) = 0;
  // The island recounts its coverage and totals.
  virtual void UpdateServiceCoverage() = 0;
  // Gold paid to consultants, for the statistics' current period.
  virtual void AddConsultantCost(int32_t gold) = 0;
  // The player level the offers are limited by.
  virtual int PlayerLevel() const = 0;
};

namespace econ {

// Requests of the sound catalogue's events by index, and script text for the console. By default they
// go to the audio manager's queue and to the live console (nothing when there is none); tests install
// recorders. Null restores the default.
using SoundSink = void (*)(int index);
using ScriptSink = void (*)(const std::string& text);
void SetSoundSink(SoundSink sink);
void SetScriptSink(ScriptSink sink);
void QueueSound(int index);
void RunScript(const std::string& text);

// Sound events of the catalogue the stores request.
constexpr int kSoundConsultantHired = 18;
constexpr int kSoundConsultantDismissed = 19;
constexpr int kSoundBlueprintStart = 36;
constexpr int kSoundBlueprintDone = 37;

}  // namespace econ
