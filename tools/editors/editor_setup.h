// Turning the background editor on for a developer: the switch, the writable folder the
// editors save into, and the scenes' editor hook.
#pragma once

#include <string>

namespace editor {

// With "EnableEditor" on in "dev.lua": makes "<appData>/dev/autosave/", mounts "<appData>/dev"
// before the archive and installs the hook that opens the background editor on a scene's
// editor key. Off (or no folder to write in): the hook stays unset, the editors get no folder
// to write in, and neither they nor the island's editors open. True when the editor is on.
bool EnableBackgroundEditor(const std::string& appDataFolder);

// The scenes' hook alone, writing below devFolder (tests).
void InstallBackgroundEditor(const std::string& devFolder);

}  // namespace editor
