// Every text and image the sample game names exists. The text keys and image names that the data
// tables, the panels, the scripts and the code's own literals give are gathered, and each is looked
// up in both string tables as the content build makes them and among the sprites of the sprite
// files and the images the build packs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "game/tables/building_types.h"
#include "platform/lua/script_kit.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VELANDRA_SOURCE_DIR;
const fs::path kGame = kSource / "content/game";
const fs::path kGenerated = VELANDRA_GENERATED_CONTENT;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// An image name that names a file rather than a sprite: it ends in a three-letter extension.
bool NamesAFile(const std::string& name) { return name.size() > 4 && name[name.size() - 4] == '.'; }

// A text key as the code writes them: capitals and digits in words joined by "_".
const std::regex kKeyShape("[A-Z][A-Z0-9]*(_[A-Z0-9]+)+");
// The same, and the start of a key the code or a script completes at run time ("TOOLTIP_" + name).
const std::regex kQuotedKey(R"re(["']([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)*_?)["'])re");

// Each name with the places that use it, for the failure messages.
using Uses = std::map<std::string, std::set<std::string>>;

struct Names {
  Uses texts;
  Uses images;
  // Starts of image names the code completes ("trash" + a number, "advisor_" + a level's name) and
  // ends it joins to a name (an icon + "_bp").
  Uses imageStarts;
  Uses imageEnds;
  // A building's looks: drawn in variants ("parasol" as "parasol1" ...) when its kind has them.
  Uses variantImages;
  // Starts of text keys completed at run time, met in the code or the scripts, and the parts the code
  // joins after or between names ("_DESC", "_STAGE_").
  Uses keyStarts;
  Uses keyParts;

  void Text(const std::string& key, const std::string& where) {
    if (!key.empty()) texts[key].insert(where);
  }
  void Image(const std::string& name, const std::string& where) {
    if (!name.empty()) images[name].insert(where);
  }
};

// Runs a content file written as a script and hands back its state; null (and a failure) when it
// does not run.
script::StatePtr RunContentFile(const fs::path& path) {
  script::StatePtr state = script::CreateState();
  std::string error;
  const std::string source = Read(path);
  if (!state || source.empty() || state->RunString(source, &error) != luakit::RunResult::Ok) {
    ADD_FAILURE() << path << " does not run: " << error;
    return nullptr;
  }
  return state;
}

// Every element of an array of tables, with a name for messages.
void EachEntry(const luakit::Object& array, const std::string& where,
               const std::function<void(const luakit::Object&, const std::string&)>& visit) {
  const int count = array.IsTable() ? array.GetLength() : 0;
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = array.GetByIndex(i);
    if (!entry.IsTable()) continue;
    const std::string name = script::GetString(entry, "Name", "");
    visit(entry, where + "[" + (name.empty() ? std::to_string(i) : name) + "]");
  }
}

std::string Field(const luakit::Object& entry, const char* key) { return script::GetString(entry, key, ""); }

// The data tables under info/: what each record shows as text, and the images it names, as the
// game composes them from its fields.
void GatherTables(Names& names) {
  std::map<std::string, script::StatePtr> states;
  auto table = [&](const std::string& file, const char* global) {
    script::StatePtr& state = states[file];
    if (!state) state = RunContentFile(kGame / file);
    return state ? script::GetGlobal(state.get(), global) : luakit::Object();
  };
  // Levels that have goals show their goal list's title; the last stage of each.
  std::map<std::string, int> goalGroups;
  EachEntry(table("info/goals.lua", "Goals"), "goals", [&](const luakit::Object& e, const std::string& at) {
    const std::string desc = Field(e, "Desc");
    names.Text(desc, at);
    if (!desc.empty()) {
      names.Text("ADVISOR_" + desc, at + " advice");
      names.Text("LONGDESC_" + desc, at + " long description");
    }
    // The goal details label a condition by the kind of building, or the figure, it counts.
    const std::string type = Lower(Field(e, "Type"));
    const bool byKind = type == "building_type" || type == "buildnew_type" || type == "demolish_type";
    for (const char* key : {"Condition1", "Condition2", "Condition3", "Condition4"}) {
      if (Field(e, key).empty()) continue;
      if (byKind || (type == "connect_type" && std::string(key) == "Condition2"))
        names.Text("BUILDING_TYPE_" + Upper(Field(e, key)), at + " condition");
      if (type == "statistics") names.Text("GOAL_STAT_" + Upper(Field(e, key)), at + " condition");
    }
    int& last = goalGroups[Lower(Field(e, "GroupID"))];
    last = std::max(last, script::GetInt(e, "StageID", 0));
  });
  EachEntry(table("info/levels_data.lua", "Levels"), "levels", [&](const luakit::Object& e, const std::string& at) {
    for (const char* key : {"Desc", "IntroText", "WinText"}) names.Text(Field(e, key), at);
    names.Text(MakeTextKey("ADVISOR_" + Field(e, "Name"), true), at + " advisor");
    const std::string name = Field(e, "Name");
    const auto group = goalGroups.find(Lower(name));
    if (group != goalGroups.end()) {
      names.Text(MakeTextKey("GOALS_" + name, true), at);
      // The advisor brings each later stage in, and the summary of each stage but the last says what
      // was done and what comes next.
      for (int stage = 1; stage <= group->second; ++stage)
        names.Text(Field(e, "IntroText") + "_STAGE_" + std::to_string(stage), at + " stage intro");
      for (int stage = 0; stage < group->second; ++stage)
        for (const char* part : {"_SUMMARY", "_WHATSNEXT"})
          names.Text(MakeTextKey(name + "_STAGE_" + std::to_string(stage) + part, true), at + " stage summary");
    }
    if (!name.empty()) {
      // The victory and the level summary stand on the level's own backdrop; the advisor shows the
      // level's own face.
      names.Image(name + "_goal_bg", at + " victory and summary");
      names.Image("advisor_" + name, at + " advisor portrait");
    }
  });
  EachEntry(table("info/buildings.lua", "Buildings"), "buildings", [&](const luakit::Object& e, const std::string& at) {
    const std::string desc = Field(e, "Desc");
    names.Text(desc, at);
    if (!desc.empty()) names.Text("TOOLTIP_" + desc, at + " tooltip");
    // The info panel describes a building of a type the game knows by its type.
    const int type = static_cast<int>(BuildingTypeFromString(Field(e, "Type")));
    if (!BuildingTypeToString(type).empty()) names.Text("DESCRIPTION_" + BuildingTypeToString(type), at + " type");
  });
  EachEntry(table("info/building_sprites.lua", "BuildingSprites"), "building sprites",
            [&](const luakit::Object& e, const std::string& at) {
              for (const char* key : {"BaseSprite", "WorkSprite", "FGSprite", "Icon"})
                if (!Field(e, key).empty()) names.variantImages[Field(e, key)].insert(at);
              // A build option's icon while its blueprint is missing or researched, and unaffordable.
              if (!Field(e, "Icon").empty())
                for (const char* look : {"_bp", "_bw"}) names.Image(Field(e, "Icon") + look, at + " build option");
              const int frames = script::GetInt(e, "ConstructCount", 1);
              const std::string construct = Field(e, "ConstructSprite");
              if (frames > 1)
                for (int k = 1; k <= frames; ++k) names.Image(construct + "_" + std::to_string(k), at);
              else
                names.Image(construct, at);
              EachEntry(script::GetField(e, "Attachments"), at,
                        [&](const luakit::Object& a, const std::string& in) { names.Image(Field(a, "Sprite"), in); });
            });
  EachEntry(table("info/consultant_data.lua", "Consultants"), "consultants",
            [&](const luakit::Object& e, const std::string& at) {
              names.Text(Field(e, "Desc"), at);
              names.Text(MakeTextKey(Field(e, "Name") + "_NAME", true), at + " name");
              names.Image(Field(e, "Portrait"), at);
              names.Image(Field(e, "Icon"), at);
            });
  EachEntry(table("info/critters.lua", "Critters"), "critters", [&](const luakit::Object& e, const std::string& at) {
    const std::string desc = Field(e, "Desc");
    names.Text(desc, at);
    if (!desc.empty()) names.Text("TOOLTIP_" + desc, at + " tooltip");
    names.Image(Field(e, "Portrait"), at);
  });
  EachEntry(table("info/cutscene.lua", "cutscene"), "story", [&](const luakit::Object& e, const std::string& at) {
    names.Text(Field(e, "Text"), at);
    names.Text(Field(e, "Title"), at + " title");
    // A page's backdrop is a scene of cutscene/ or else an image.
    const std::string scene = Field(e, "BGScene");
    if (!scene.empty() && !fs::exists(kGame / "cutscene" / (scene + ".lua"))) names.Image(scene, at);
  });
  EachEntry(table("info/event_data.lua", "Events"), "incidents", [&](const luakit::Object& e, const std::string& at) {
    for (const char* key : {"Desc", "FailMsg", "SuccessMsg"}) names.Text(Field(e, key), at);
    // The notice that the incident struck.
    if (!Field(e, "Name").empty()) names.Text(Field(e, "Name") + "_DESC", at + " notice");
    const std::string team = Field(e, "ResponseTeam");
    if (!team.empty()) names.Text("NO_RESPONSE_TEAM_" + team, at + " without its team");
    // An incident without a team has its advice too: the start alone.
    names.Text("ADVISOR_EVENT_" + team, at + " advice");
    names.Image(Field(e, "Icon"), at);
  });
  EachEntry(table("info/recipies.lua", "Recipies"), "recipes", [&](const luakit::Object& e, const std::string& at) {
    names.Text(Field(e, "Desc"), at);
    names.Text(Field(e, "Description"), at);
    names.Image(Field(e, "Icon"), at);
  });
  EachEntry(table("info/resources.lua", "Resources"), "resources", [&](const luakit::Object& e, const std::string& at) {
    const std::string desc = Field(e, "Desc");
    names.Text(desc, at);
    names.Image(Field(e, "Icon"), at);
    if (!script::GetBool(e, "CanPlant", false)) return;
    // A crop: its six growth stages, its tooltip on the field and the hover text of its panel.
    for (int stage = 1; stage <= 6; ++stage) names.Image(Field(e, "BaseSprite") + std::to_string(stage), at + " crop");
    if (!desc.empty()) names.Text("TOOLTIP_" + desc, at + " crop tooltip");
    names.Text("TOOLTIP_" + Upper(Field(e, "Name")), at + " crop hover text");
  });
  EachEntry(table("info/trophies_data.lua", "Trophies"), "trophies",
            [&](const luakit::Object& e, const std::string& at) {
              names.Text(Field(e, "Name"), at);
              names.Text(Field(e, "Desc"), at);
              const std::string image = Field(e, "BaseImage");
              if (!image.empty())
                for (const char* state : {"_disabled", "_available", "_selected"}) names.Image(image + state, at);
            });
  EachEntry(table("info/tutorial.lua", "Tutorial"), "tutorial", [&](const luakit::Object& e, const std::string& at) {
    names.Text(Field(e, "TutorialID"), at + Field(e, "TutorialID"));
    names.Text(Field(e, "AltText"), at + Field(e, "TutorialID"));
  });
  EachEntry(table("info/upgrades_data.lua", "Upgrades"), "upgrades",
            [&](const luakit::Object& e, const std::string& at) { names.Text(Field(e, "Desc"), at); });
  EachEntry(table("info/wildlife.lua", "wildlife"), "wildlife", [&](const luakit::Object& e, const std::string& at) {
    names.Image(Field(e, "Sprite"), at);
    names.Image(Field(e, "ExitEffect"), at);
  });
}

// Key-shaped literals of a script text, and the starts of keys it completes.
void GatherScriptLiterals(const std::string& text, const std::string& where, Names& names) {
  for (std::sregex_iterator it(text.begin(), text.end(), kQuotedKey), end; it != end; ++it) {
    const std::string literal = (*it)[1];
    if (literal.back() == '_')
      names.keyStarts[literal].insert(where);
    else if (std::regex_match(literal, kKeyShape))
      names.texts[literal].insert(where);
  }
}

// The images a panel's widget shows in its states.
const char* const kWidgetImageFields[] = {"MouseOff",     "MouseOver",    "MouseClick",    "CheckedImg",
                                          "UncheckedImg", "ProgressFull", "ProgressEmpty", "SliderIcon"};
// The scripts a widget runs.
const char* const kWidgetScriptFields[] = {"lmb_release", "lmb_press",  "rmb_release",
                                           "rmb_press",   "mouse_over", "mouse_off"};

void GatherWidget(const luakit::Object& widget, const std::string& file, Names& names) {
  const std::string where = file + " " + Field(widget, "Name");
  // A text with a letter in it is a key; figures and dashes stand as they are.
  const std::string text = Field(widget, "Text");
  if (std::regex_search(text, std::regex("[A-Za-z]"))) names.Text(text, where);
  for (const char* key : kWidgetImageFields) names.Image(Field(widget, key), where);
  for (const char* key : kWidgetScriptFields) GatherScriptLiterals(Field(widget, key), where, names);
  EachEntry(script::GetField(widget, "Children"), file,
            [&](const luakit::Object& child, const std::string&) { GatherWidget(child, file, names); });
}

// The panels of ui/, except the editors' (a developer's tools, not the player's).
void GatherPanels(Names& names) {
  for (const auto& entry : fs::directory_iterator(kGame / "ui")) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() != ".ui" || file.rfind("editor_", 0) == 0) continue;
    script::StatePtr state = RunContentFile(entry.path());
    if (!state) continue;
    const luakit::Object panel = script::GetGlobal(state.get(), "Panel");
    EXPECT_TRUE(panel.IsTable()) << file;
    if (panel.IsTable()) GatherWidget(panel, file, names);
  }
}

// The game's scripts and the panels' own scripts.
void GatherScripts(Names& names) {
  for (const char* folder : {"scripts", "ui"})
    for (const auto& entry : fs::directory_iterator(kGame / folder))
      if (entry.path().extension() == ".lua")
        GatherScriptLiterals(Read(entry.path()), std::string(folder) + "/" + entry.path().filename().string(), names);
}

// The images that effects, scenes, the story's scenes and the levels' backdrops draw.
void GatherDrawings(Names& names) {
  const std::regex image(R"re(\b(?:Image|Img|SpriteImg|BackgroundImg)\s*=\s*"([^"]+)")re");
  for (const char* folder : {"effects", "scenes", "cutscene", "maps", "bganim"}) {
    if (!fs::exists(kGame / folder)) continue;
    for (const auto& entry : fs::directory_iterator(kGame / folder)) {
      if (entry.path().filename() == "sprites.lua") continue;
      const std::string text = Read(entry.path());
      const std::string where = std::string(folder) + "/" + entry.path().filename().string();
      for (std::sregex_iterator it(text.begin(), text.end(), image), end; it != end; ++it) names.Image((*it)[1], where);
    }
  }
}

// Literals of the game's and the engine's code that are not texts although they look like keys:
// a data file's global, a resource name, a HUD widget's name, the key made of a name without letters.
const std::set<std::string> kCodeNamesNotTexts = {"DEV_DATA", "FROM_MEMORY", "DAY_DIAL", "DAY_DIAL_WIDGET_HELPER",
                                                  "INVALID_LOC_STRING"};
// Literals that begin like the part of a key and are none: names of widgets, of Lua's own globals and
// of a goal type, the suffix MakeTextKey adds itself, and the stand-in a goal shows for a condition
// its data does not name (a fault of the goal table, which the goal tests catch).
const std::set<std::string> kCodePartsNotTexts = {"_TIME_WIDGET", "_VDA_VICTORY_UI_HELPER", "_ALERT", "_LOADED",
                                                  "_INVALID_TYPE", "_TXT", "_ERROR"};

// How the code names images: loaded into a sprite, an icon, the notice's icon (the fourth argument).
const std::regex kCodeImage(
    R"re((?:\.LoadImage\(|LoadIcon\([^,()]+, |show\([^,()]+, |PostNotice\("[^"]*", "[^"]*", [^,]+, )"([^"]+)")re");
const std::regex kCodeLiteral(R"re("([A-Z][A-Z0-9_]*)")re");
// A key the notice completes with a figure after the "%" ("NEW_DAY_P%" + the day).
const std::regex kCodeParamKey(R"re("([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)%")re");
// The part of a key joined after a name ("_DESC") or between two ("_STAGE_").
const std::regex kCodeKeyPart(R"re("(_[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)*_?)(?![A-Za-z0-9]))re");
const std::regex kCodeSpriteCreate(R"re(\.Create\("([^"]+)"( \+ [^,]+)?, math::Vec2)re");
// Where a statement hands an image name on: to a setter of a sprite or widget image, to a variable
// or array named for an image, sprite, icon or portrait, or as the answer of such a getter.
const std::regex kImageSetter(
    R"re(\b(?:LoadImage|LoadIcon|SetOffImage|SetOverImage|SetClickImage|SetEmptyImage|SetFullImage|SetSkinImage|SetAllImage|MakeMark|SetTab|Setup)\()re");
const std::regex kImageVariable(R"re(\b\w*(?:[Ii]mage|[Ss]prite|[Ii]con|[Pp]ortrait)s?\w*(?:\[\w*\])?\s*=[^=])re");
const std::regex kImageGetter(R"re(\b\w*(?:Tab|Image|Icon|Portrait)\(\)\s*const\s*\{)re");
const std::regex kStringLiteral(R"re("((?:[^"\\]|\\.)*)")re");
// Calls whose literals name no image: a data file's field read or written, a widget looked up.
const std::regex kNotImageCall(R"re(\b(?:Get\w*|Write\w*|Field|BindPart|SlotPart|find)\()re");
// A data file's field name ("MouseOff", "BaseSprite"): the sample's images are named in lower case.
const std::regex kFieldName("[A-Z][a-z]+(?:[A-Z][a-z]*)+|[A-Z][a-z]+");

// The text of a call's arguments, from the "(" at `open` to its matching ")".
std::string Arguments(const std::string& text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return text.substr(open, i - open + 1);
  }
  return text.substr(open);
}

// The image names of a piece of code: whole ones, starts the code completes ("advisor_" + a name)
// and ends it joins to a name (an icon + "_bp").
void GatherImageLiterals(std::string code, const std::string& where, Names& names) {
  for (std::smatch m; std::regex_search(code, m, kNotImageCall);) {
    const size_t open = static_cast<size_t>(m.position() + m.length() - 1);
    code.replace(static_cast<size_t>(m.position()), open - static_cast<size_t>(m.position()) + Arguments(code, open).size(),
                 " ");
  }
  for (std::sregex_iterator it(code.begin(), code.end(), kStringLiteral), end; it != end; ++it) {
    const std::string literal = (*it)[1];
    if (literal.find_first_of(" %'():,\\") != std::string::npos ||
        literal.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string::npos ||
        std::regex_match(literal, kFieldName))
      continue;
    const size_t before = code.find_last_not_of(" ", it->position() == 0 ? 0 : it->position() - 1);
    const size_t after = code.find_first_not_of(" ", it->position() + it->length());
    if (after != std::string::npos && code[after] == '+')
      names.imageStarts[literal].insert(where);
    else if (it->position() > 0 && before != std::string::npos && code[before] == '+')
      names.imageEnds[literal].insert(where);
    else
      names.Image(literal, where);
  }
}

// A source file as statements (text between semicolons), without comment lines and log lines, each
// with the line it starts on.
std::vector<std::pair<int, std::string>> Statements(const fs::path& path) {
  std::vector<std::pair<int, std::string>> out;
  std::ifstream in(path);
  std::string statement;
  int start = 0, number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const size_t code = line.find_first_not_of(' ');
    if (code == std::string::npos || line.compare(code, 2, "//") == 0 || line.find("<<") != std::string::npos) continue;
    if (statement.empty()) start = number;
    for (char c : line) {
      statement += c;
      if (c == ';') {
        out.emplace_back(start, statement);
        statement.clear();
        start = number;
      }
    }
    statement += ' ';
  }
  if (!statement.empty()) out.emplace_back(start, statement);
  return out;
}

void GatherCodeImages(const fs::path& path, const std::string& file, Names& names) {
  for (const auto& [number, statement] : Statements(path)) {
    const std::string where = file + ":" + std::to_string(number);
    for (std::sregex_iterator it(statement.begin(), statement.end(), kImageSetter), end; it != end; ++it)
      GatherImageLiterals(Arguments(statement, it->position() + it->length() - 1), where, names);
    std::smatch m;
    if (std::regex_search(statement, m, kImageVariable)) GatherImageLiterals(m.suffix().str(), where, names);
    if (std::regex_search(statement, m, kImageGetter)) GatherImageLiterals(m.suffix().str(), where, names);
  }
}

void GatherCode(Names& names) {
  for (const char* folder : {"game", "engine"})
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string file = fs::relative(entry.path(), kSource).string();
      GatherCodeImages(entry.path(), file, names);
      std::ifstream in(entry.path());
      int number = 0;
      for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string where = file + ":" + std::to_string(number);
        const size_t code = line.find_first_not_of(' ');
        // Comments, log lines (whose streams hold error names) and environment switches say no text.
        if (code == std::string::npos || line.compare(code, 2, "//") == 0 || line.find("<<") != std::string::npos ||
            line.find("getenv") != std::string::npos || line.find("PlaySound") != std::string::npos)
          continue;
        for (std::sregex_iterator it(line.begin(), line.end(), kCodeLiteral), end; it != end; ++it) {
          const std::string literal = (*it)[1];
          if (kCodeNamesNotTexts.count(literal)) continue;
          if (literal.size() > 1 && literal.back() == '_')
            names.keyStarts[literal].insert(where);
          else if (std::regex_match(literal, kKeyShape))
            names.texts[literal].insert(where);
        }
        for (std::sregex_iterator it(line.begin(), line.end(), kCodeParamKey), end; it != end; ++it)
          names.texts[(*it)[1]].insert(where);
        for (std::sregex_iterator it(line.begin(), line.end(), kCodeKeyPart), end; it != end; ++it)
          if (!kCodePartsNotTexts.count((*it)[1])) names.keyParts[(*it)[1]].insert(where);
        for (std::sregex_iterator it(line.begin(), line.end(), kCodeImage), end; it != end; ++it)
          names.Image((*it)[1], where);
        for (std::sregex_iterator it(line.begin(), line.end(), kCodeSpriteCreate), end; it != end; ++it) {
          if ((*it)[2].matched)
            names.imageStarts[(*it)[1]].insert(where);
          else
            names.Image((*it)[1], where);
        }
      }
    }
}

// The starts of keys that the code and the scripts complete at run time. Each is gathered above
// whole, from the records that complete it; a start met here and missing below is a family of keys
// nothing checks yet.
const std::set<std::string> kCompletedKeyStarts = {
    "TOOLTIP_",               // + a building's, critter's or crop's Desc, or a crop's name
    "ADVISOR_",               // + a goal's Desc, or the level's name
    "LONGDESC_",              // + a goal's Desc
    "BUILDING_TYPE_",         // + a building-type goal's condition
    "GOAL_STAT_",             // + a statistics goal's condition
    "DESCRIPTION_",           // + a building type
    "GOALS_",                 // + a level that has goals
    "NO_RESPONSE_TEAM_",      // + an incident's response team
    "ADVISOR_EVENT_",         // + an incident's response team (alone when it has none)
    "TOOLTIP_BUILDING_TAB_",  // + the HUD's building tab numbers
};

// The parts of keys the code joins after or between names, each gathered above or below whole.
const std::set<std::string> kCompletedKeyParts = {
    "_STAGE_",     // a level's IntroText + a stage; a level's name + a stage + "_SUMMARY" or "_WHATSNEXT"
    "_SUMMARY",    // as above
    "_WHATSNEXT",  // as above
    "_DESC",       // + an incident's name
    "_NAME",       // a consultant's name +
    "_INFO",       // the full-store notices' keys + (GatherComposed)
};

// Starts and ends of image names the code completes, each gathered above or below whole.
const std::set<std::string> kCompletedImageStarts = {
    "advisor_",          // + a level's name
    "perfstar_",         // + the summary's stars, 1..3 (GatherComposed)
    "victory_decor_00",  // + the victory's decorations, 1..8 (GatherComposed)
    "trash",             // + the litter's looks, 1..3 (GatherComposed)
    "buildfx_",          // + the building effect's cells, 1..4 (GatherComposed)
};
const std::set<std::string> kCompletedImageEnds = {
    "_goal_bg",  // a level's name +
    "_bp",       // a building's icon +
    "_bw",       // a building's icon +
};

// The names the code makes from parts and figures of its own rather than from the content's records.
void GatherComposed(Names& names) {
  const std::string where = "composed by the code";
  for (int n = 1; n <= 7; ++n) names.Text("TOOLTIP_BUILDING_TAB_" + std::to_string(n), where + ": a building tab");
  for (const char* key : {"MAX_WOOD_REACHED", "MAX_CAPACITY_REACHED"})
    names.Text(std::string(key) + "_INFO", where + ": a full store's prompt");
  for (int n = 1; n <= 3; ++n) names.Image("perfstar_" + std::to_string(n), where + ": a summary star");
  for (int n = 1; n <= 8; ++n) names.Image("victory_decor_00" + std::to_string(n), where + ": a victory decoration");
  for (int n = 1; n <= 3; ++n) names.Image("trash" + std::to_string(n), where + ": litter");
  for (int n = 1; n <= 4; ++n) names.Image("buildfx_" + std::to_string(n), where + ": a building effect's cell");
}

// Every key of each string table's source, as the table lists it: a key listed twice keeps only its
// last text, so the first is lost without a word.
std::map<std::string, std::vector<int>> SourceKeys(const fs::path& source) {
  std::map<std::string, std::vector<int>> keys;
  std::ifstream in(source);
  const std::regex entry(R"re(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=)re");
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::smatch m;
    if (number > 1 && std::regex_search(line, m, entry) && m[1] != "Strings") keys[Upper(m[1])].push_back(number);
  }
  return keys;
}

struct StringTables {
  std::map<std::string, lang::StrMan> tables;
  bool Load() {
    for (const char* language : {"english", "japanese"}) {
      const std::string bytes = Read(fs::path(VELANDRA_STRINGS_DIR) / (std::string(language) + ".bin"));
      if (!tables[language].LoadLanguageData(bytes, language)) return false;
    }
    return true;
  }
};

// The sprites of every sprite file of the content, by name in lower case; each sprite's image file
// is an image of the build.
struct Images {
  std::set<std::string> sprites;
  std::set<std::string> files;  // relative paths in lower case

  void Load() {
    for (const fs::path& root : {kGame, kGenerated})
      for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.insert(Lower(fs::relative(entry.path(), root).generic_string()));
    for (const auto& entry : fs::recursive_directory_iterator(kGame)) {
      const std::string name = entry.path().filename().string();
      if (name != "sprites.lua" && name != "loadingsprites.lua") continue;
      script::StatePtr state = RunContentFile(entry.path());
      if (!state) continue;
      EachEntry(script::GetGlobal(state.get(), "Sprites"), name, [&](const luakit::Object& e, const std::string& at) {
        sprites.insert(Lower(Field(e, "Name")));
        EXPECT_TRUE(HasFile(Field(e, "ImageFile"))) << entry.path() << " " << at << ": " << Field(e, "ImageFile");
      });
    }
  }
  bool HasFile(const std::string& name) const {
    std::string path = Lower(name);
    for (char& c : path)
      if (c == '\\') c = '/';
    return files.count(path) > 0;
  }
  bool Has(const std::string& name) const {
    // "###" stands for the language's folder, which the game fills in.
    if (name.find("###") != std::string::npos) return HasFile(std::regex_replace(name, std::regex("###"), "english"));
    return NamesAFile(name) ? HasFile(name) : sprites.count(Lower(name)) > 0;
  }
};

std::string Places(const std::set<std::string>& places) {
  std::string text;
  for (const std::string& p : places) text += (text.empty() ? "" : ", ") + p;
  return text;
}

class ContentNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kGenerated)) << "the content is not built";
    ASSERT_TRUE(strings.Load()) << "the string tables are not built";
    images.Load();
  }
  StringTables strings;
  Images images;
};

TEST_F(ContentNames, EveryTextKeyTheContentAndTheCodeNameIsInBothStringTables) {
  Names names;
  GatherTables(names);
  GatherPanels(names);
  GatherScripts(names);
  GatherCode(names);
  GatherComposed(names);
  // Each source was read: a key of each, and of each family of keys made from parts.
  for (const char* key : {"GOAL_L1_EARN", "LEVEL_1_INTRO", "TOOLTIP_CABIN", "GAME_MENU", "TIP_UPGRADE_BUILDING",
                          "CONSTRUCTION_IN_PROGRESS", "WEEKDAY_MONDAY", "LEVEL_1_INTRO_STAGE_1",
                          "LEVEL_1_STAGE_0_SUMMARY", "LEVEL_1_STAGE_0_WHATSNEXT", "EVT_FIRE_DESC", "NEW_DAY_P",
                          "MAX_WOOD_REACHED_INFO", "MARLA_NAME", "ADVISOR_EVENT_", "ADVISOR_EVENT_security",
                          "TOOLTIP_BUILDING_TAB_7"})
    EXPECT_TRUE(names.texts.count(key)) << key << " was not gathered";
  for (const auto& [key, places] : names.texts)
    for (auto& [language, table] : strings.tables)
      EXPECT_FALSE(table.GetText(key).empty()) << key << " has no " << language << " text; named by " << Places(places);
  for (const auto& [start, places] : names.keyStarts)
    EXPECT_TRUE(kCompletedKeyStarts.count(start))
        << "keys made from " << start << " are not checked; made by " << Places(places);
  for (const auto& [part, places] : names.keyParts)
    EXPECT_TRUE(kCompletedKeyParts.count(part))
        << "keys made with " << part << " are not checked; made by " << Places(places);
}

TEST_F(ContentNames, NoStringTableListsAKeyTwice) {
  for (const char* language : {"english", "japanese"}) {
    const std::map<std::string, std::vector<int>> keys = SourceKeys(kSource / "content/strings" / (std::string(language) + ".lua"));
    EXPECT_GT(keys.size(), 300u) << language;
    for (const auto& [key, lines] : keys) {
      std::string at;
      for (int line : lines) at += " " + std::to_string(line);
      EXPECT_EQ(lines.size(), 1u) << key << " is listed in the " << language << " table on the lines" << at;
    }
  }
}

TEST_F(ContentNames, EveryImageTheContentAndTheCodeNameIsASpriteOrAFile) {
  EXPECT_GT(images.sprites.size(), 100u);
  Names names;
  GatherTables(names);
  GatherPanels(names);
  GatherDrawings(names);
  GatherCode(names);
  GatherComposed(names);
  // A name of each source and of each way the code hands names on.
  for (const char* name : {"Icon_Action_Build", "Icon_Action_Destroy", "ui_img/button_off.png", "eco_tile", "cabin",
                           "advisor_level_1", "perfstar_3", "perfstar_empty", "hstab_0", "hstab_2",
                           "tutorial_pointer_bl", "help_br", "icon_cabin_bp", "icon_hotel_bw", "timemarker",
                           "victory_decor_008", "icon_eco_2"})
    EXPECT_TRUE(names.images.count(name) || names.variantImages.count(name)) << name << " was not gathered";
  for (const auto& [name, places] : names.images)
    EXPECT_TRUE(images.Has(name)) << name << " is no sprite and no image; named by " << Places(places);
  for (const auto& [name, places] : names.variantImages)
    EXPECT_TRUE(images.Has(name) || images.Has(name + "1"))
        << name << " is no sprite and no image; named by " << Places(places);
  for (const auto& [start, places] : names.imageStarts)
    EXPECT_TRUE(kCompletedImageStarts.count(start))
        << "images made from " << start << " are not checked; made by " << Places(places);
  for (const auto& [end, places] : names.imageEnds)
    EXPECT_TRUE(kCompletedImageEnds.count(end))
        << "images made with " << end << " are not checked; made by " << Places(places);
}

}  // namespace
