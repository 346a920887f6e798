// "dev.lua": the developer's switches, read as data.
#include "game/shell/dev_settings.h"

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"

DevSettings LoadDevSettings() {
  DevSettings settings;
  if (!vfs::FileSystem::Instance().FileExists("dev.lua")) {
    LOG_COMMENT("No dev.lua: developer tools are off");
    return settings;
  }
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), "dev.lua")) {
    LOG_WARNING("dev.lua could not be read: developer tools are off");
    return settings;
  }
  const luakit::Object data = script::GetGlobal(state.get(), "DEV_DATA");
  if (!data.IsTable()) {
    LOG_WARNING("dev.lua sets no DEV_DATA table: developer tools are off");
    return settings;
  }
  settings.enableEditor = script::GetBool(data, "EnableEditor", false);
  LOG_COMMENT("Developer editors " << (settings.enableEditor ? "on" : "off"));
  return settings;
}
