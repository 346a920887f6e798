// The sound catalogue interface: the game names its themes, stings, sound events and loops.
#pragma once

#include <string>
#include <string_view>

namespace audio {

class AudioData {
 public:
  virtual ~AudioData() = default;

  virtual int GetInitialTheme() const { return 0; }
  virtual std::string GetFolder() const { return "sounds/"; }
  virtual std::string GetBankFile() const { return "soundbank.lua"; }
  virtual std::string GetExtension() const { return ".ogg"; }
  virtual bool IsThemeLooping(int /*index*/) const { return false; }

  virtual int GetThemeCount() const = 0;
  virtual int GetStingCount() const = 0;
  virtual int GetSoundCount() const = 0;
  virtual int GetLoopCount() const = 0;

  // Theme and sting names are file names without folder and extension;
  // sound and loop names are sound-event names (groups of the bank).
  virtual std::string GetMusicName(int index) const = 0;
  virtual std::string GetStingName(int index) const = 0;
  virtual std::string GetSoundName(int index) const = 0;
  virtual std::string GetLoopName(int index) const = 0;

  // Which theme follows a theme that ended after playing, or a sting.
  virtual void NextThemeAfterTheme(int& /*theme*/) {}
  virtual void NextThemeAfterSting(int& /*theme*/) {}

  // The first index whose name matches ignoring case, or kNotFound: an
  // unknown name must not act on another entry.
  static constexpr int kNotFound = -1;
  virtual int FindTheme(std::string_view name) const;
  virtual int FindSting(std::string_view name) const;
  virtual int FindSound(std::string_view name) const;
  virtual int FindLoop(std::string_view name) const;
};

}  // namespace audio
