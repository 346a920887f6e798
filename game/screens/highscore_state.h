// The high-score screen: ten rows of the local table kept in the profile store, or of a game mode's
// online table fetched from the score server. The fetch is a request the screen polls each frame
// while the "connecting" panel shows, so nothing waits inside a click.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/widgets/ui_widget.h"
#include "game/screens/menu_state.h"

struct lua_State;

struct VDAHighscoreRow {
  std::string name;
  std::string location;
  std::string level;
  int32_t position = 0;
  int32_t score = 0;
};

// Where the screen's tables come from: the profile store's local table and the score server's.
class VDAHighscoreSource {
 public:
  enum class Poll { Running, Done, Failed };
  virtual ~VDAHighscoreSource() = default;
  // At most `count` rows (in: the room, out: the rows filled); false when there is no table.
  virtual bool FillLocalHighScores(int mode, VDAHighscoreRow* rows, int& count) = 0;
  // Starts fetching the mode's online table; false when no request could start.
  virtual bool StartGlobalFetch(int mode, int count) = 0;
  // Once per frame while a fetch runs; Done fills the rows as FillLocalHighScores does.
  virtual Poll PollGlobalFetch(VDAHighscoreRow* rows, int& count) = 0;
  // The screen no longer wants the running fetch's answer.
  virtual void CancelGlobalFetch() = 0;
};

// The game's tables: the online one through the score client, the local one through the profile
// store's table reader, set by the application.
class VDAGameHighscores : public VDAHighscoreSource {
 public:
  bool FillLocalHighScores(int mode, VDAHighscoreRow* rows, int& count) override;
  bool StartGlobalFetch(int mode, int count) override;
  Poll PollGlobalFetch(VDAHighscoreRow* rows, int& count) override;
  void CancelGlobalFetch() override;

  std::function<bool(int mode, VDAHighscoreRow* rows, int& count)> localTable;
};

class VDAHighscoreState : public VDAMenuState {
 public:
  static constexpr int kRows = 10;

  VDAHighscoreState(gameflow::ScreenCamera* camera, const std::string& panelFile, const std::string& enterScript,
                    const std::string& exitScript, VDAHighscoreSource* source);
  ~VDAHighscoreState() override;

  bool Exit() override;
  bool Update(float dt) override;
  bool OnEnter() override;

  void RefreshHighscore(const std::string& modeName, bool local);
  bool IsFetching() const { return fetching_; }

  // "99+" from 100 on.
  static std::string FormatPosition(int32_t position);

 private:
  void ShowRows(const VDAHighscoreRow* rows, int count);
  void SetTab(const char* image);
  const char* LocalTab() const;
  void ShowConnecting(bool on);
  void EndFetch();

  VDAHighscoreSource* source_;
  std::vector<ui::WidgetHandle> rows_;  // five per row: position, name, location, score, level
  ui::WidgetHandle connecting_;
  ui::WidgetHandle tabs_;
  ui::WidgetHandle localButton_;
  ui::WidgetHandle globalButton_;
  bool entered_ = false;
  bool fetching_ = false;
};

// The script class "VDAHighscoreState" and the global "GetHighscoreState".
void RegisterHighscoreState(lua_State* L);
