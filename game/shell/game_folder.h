// The game folder: where "config.ini", "velandra.arc", "dev.lua" and the loose content lie.
#pragma once

#include <functional>
#include <string>

// The working folder when it holds the game ("velandra.arc" or "config.ini"); otherwise the
// program's own folder when that does, so a game started from anywhere finds its files; otherwise
// the working folder (which then reads as a game without content). exists tells whether a path is
// there.
std::string ChooseGameFolder(const std::string& working, const std::string& program,
                             const std::function<bool(const std::string&)>& exists);

// Makes the chosen folder the working folder; the folder chosen, or empty when it stays as it was.
std::string EnterGameFolder();
