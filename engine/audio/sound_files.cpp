// Readers of the sound bank ("SoundBank") and music segment ("AudioSegments") script files.
#include <memory>

#include "engine/audio/audio.h"
#include "engine/audio/audio_set.h"
#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "platform/lua/script_kit.h"

namespace audio {

// The bank is a script that is run in a state of its own and then read from its global table.
bool AudioSet::Load(const std::string& path) {
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), path)) {
    LOG_ERROR("Unable to load audio-set " << path << "!");
    return false;
  }
  const luakit::Object bank = script::GetGlobal(state.get(), "SoundBank");
  // A missing or non-table SoundBank counts as empty, and Load still returns true.
  const int count = bank.IsTable() ? bank.GetLength() : 0;
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = bank.GetByIndex(i);
    if (!entry.IsTable()) continue;
    // AddEntry loads the sample right here, and entries with the same Name join one group. It also
    // limits the bias: 3.0 becomes 1.0 and 0 becomes 0.1.
    AddEntry(script::GetString(entry, "Name", ""), script::GetString(entry, "Filename", ""),
             script::GetFloat(entry, "SoundBias", 1.0f));
    // Reported after the sample is loaded; entries skipped above report nothing.
    ReportProgress();
  }
  return true;
}

void Audio::LoadSegments(const std::string& path) {
  // Without an initialised backend the file is not even run, so Init has to come first.
  if (!initialised_) return;
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), path)) {
    LOG_ERROR("Unable to load audio segment file " << path << "!");
    return;
  }
  const luakit::Object list = script::GetGlobal(state.get(), "AudioSegments");
  const int count = list.IsTable() ? list.GetLength() : 0;
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = list.GetByIndex(i);
    // A malformed entry is passed over and the rest are still read.
    if (!entry.IsTable()) continue;
    auto segment = std::make_unique<MusicSegments>();
    segment->Name = script::GetString(entry, "Name", "");
    segment->File = script::GetString(entry, "File", "");
    segment->Bias = script::GetFloat(entry, "Bias", 1.0f);
    segment->Order = script::GetInt(entry, "Order", 0);
    segment->Row = script::GetInt(entry, "Row", 0);
    AddSegment(std::move(segment));
  }
}

}  // namespace audio
