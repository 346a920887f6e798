// The default routes of the economy's sound requests and script text.
#include "game/economy/economy_hooks.h"

#include "engine/audio/audio_manager.h"
#include "engine/core/services/console/console.h"

namespace econ {
namespace {

// Forwards sound indexes and script text through two replaceable function pointers, shared by the
// whole program, which start at the audio manager's queue and the live console.
void ToAudioManager(int index) { audio::AudioManager::Instance().QueueSound(index, false); }

void ToConsole(const std::string& text) {
  if (console::Console* console = console::Console::Active()) console->Do(text);
}

// Neither sink is ever null, so QueueSound and RunScript call through without a test.
SoundSink g_sound = ToAudioManager;
ScriptSink g_script = ToConsole;

}  // namespace

void SetSoundSink(SoundSink sink) { g_sound = sink ? sink : ToAudioManager; }
void SetScriptSink(ScriptSink sink) { g_script = sink ? sink : ToConsole; }
void QueueSound(int index) { g_sound(index); }
void RunScript(const std::string& text) { g_script(text); }

}  // namespace econ
