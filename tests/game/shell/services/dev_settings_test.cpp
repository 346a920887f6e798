// The developer switches of "dev.lua": on only when the file says so, off with a log line otherwise.
#include "game/shell/dev_settings.h"

#include <gtest/gtest.h>

#include "tests/support/content_fixture.h"

namespace {

class DevSettingsTest : public testing_support::ContentTest {
 protected:
  DevSettingsTest() : ContentTest("dev_settings", 64, 64) {}
};

TEST_F(DevSettingsTest, OnlyATableThatTurnsTheEditorOnTurnsItOn) {
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file
    bool on;
    const char* logged;
  };
  const Case cases[] = {
      {"switched on", "DEV_DATA = { EnableEditor = true }", true, "Developer editors on"},
      {"switched off", "DEV_DATA = { EnableEditor = false }", false, "Developer editors off"},
      {"no switch in the table", "DEV_DATA = {}", false, "Developer editors off"},
      {"missing", nullptr, false, "No dev.lua"},
      {"failing", "DEV_DATA = { EnableEditor = ", false, "dev.lua could not be read"},
      {"a runtime error", "error('broken')", false, "dev.lua could not be read"},
      {"no DEV_DATA", "OTHER = { EnableEditor = true }", false, "sets no DEV_DATA table"},
      {"DEV_DATA no table", "DEV_DATA = true", false, "sets no DEV_DATA table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir() / "dev.lua");
    vfs::FileSystem::Instance().ForgetDiskListings();
    if (c.text) WriteFile("dev.lua", c.text);
    log().Clear();
    EXPECT_EQ(LoadDevSettings().enableEditor, c.on);
    EXPECT_GE(log().Find(c.logged), 0);
  }
}

}  // namespace
