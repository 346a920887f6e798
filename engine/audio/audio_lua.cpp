// Script classes "Audio" and "AudioManager" and the global "GetAudioMan".
#include <luabind/luabind.hpp>

#include "engine/audio/audio.h"
#include "engine/audio/audio_manager.h"

namespace audio {
namespace {
// Exposes the sound player and its manager to Lua through luabind. Scripts get the manager from
// GetAudioMan, which returns a pointer to the process-wide instance without giving up ownership,
// and then call the bound methods on it.
AudioManager* GetAudioMan() { return &AudioManager::Instance(); }
}  // namespace

// PlaySound and PlaySoundEvent are two script names for one method. No constructor is bound, so a
// script can only use an Audio object that it is handed.
void Audio::RegisterLua(lua_State* L) {
  using luabind::class_;
  luabind::module(L)[class_<Audio>("Audio")
                         .def("PlaySoundEvent", &Audio::PlaySoundEvent)
                         .def("PlaySound", &Audio::PlaySoundEvent)
                         .def("PlayMusic", &Audio::PlayMusic)
                         .def("StopSound", &Audio::StopSound)
                         .def("StopAll", &Audio::StopAll)
                         .def("SetSFXVolume", &Audio::SetSFXVolume)
                         .def("SetMusicVolume", &Audio::SetMusicVolume)
                         .def("GetSFXVolume", &Audio::GetSFXVolume)
                         .def("GetMusicVolume", &Audio::GetMusicVolume)
                         .def("PlaySegment", &Audio::PlaySegment)];
}

// luabind does not apply C++ default arguments, so a script passes every parameter, for instance
// both the name and the restart flag to SetTheme.
void AudioManager::RegisterLua(lua_State* L) {
  using luabind::class_;
  luabind::module(L)[class_<AudioManager>("AudioManager")
                         .def("SetTheme", &AudioManager::SetTheme)
                         .def("SetSting", &AudioManager::SetSting)
                         .def("PlaySound", &AudioManager::PlaySound)
                         .def("PlayLoop", &AudioManager::PlayLoop)
                         .def("StopLoop", &AudioManager::StopLoop)
                         .def("ResumeCurrent", &AudioManager::ResumeCurrent),
                     luabind::def("GetAudioMan", &GetAudioMan)];
}

}  // namespace audio
