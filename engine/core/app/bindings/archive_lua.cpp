// Script bindings of the archive: the class "Archive" and the global CreateArchive.
#include <luabind/adopt_policy.hpp>
#include <luabind/luabind.hpp>

#include "engine/core/app/bindings/archive_lua.h"
#include "engine/core/base/vfs/archive.h"
#include "engine/script/scripthelper.h"
#include "lua.hpp"

namespace {

// luabind needs one signature per name; these pin the ones scripts see.
// Loading and adding read the disk directly, past the file system's confinement.
bool BindLoadArchive(vfs::Archive& archive, const std::string& path) {
  return script::MayReadFromScript(path, "LoadArchive") && archive.LoadArchive(path);
}
bool BindSaveArchive(vfs::Archive& archive, const std::string& path) {
  return script::MayWriteFromScript(path, "SaveArchive") && archive.SaveArchive(path);
}
bool BindAddFile(vfs::Archive& archive, const std::string& path) {
  return script::MayReadFromScript(path, "AddFile") && archive.AddFile(path);
}
bool BindFileExists(const vfs::Archive& archive, const std::string& name) { return archive.FileExists(name); }

vfs::Archive* CreateArchive() { return new vfs::Archive(); }

}  // namespace

void vfs::RegisterArchiveLua(lua_State* L) {
  if (!L) return;
  luabind::module(L)[luabind::class_<vfs::Archive>("Archive")
                         .def("LoadArchive", &BindLoadArchive)
                         .def("SaveArchive", &BindSaveArchive)
                         .def("FileExists", &BindFileExists)
                         .def("AddFile", &BindAddFile),
                     // The script owns what it creates: the collector deletes it.
                     luabind::def("CreateArchive", &CreateArchive, luabind::adopt(luabind::result))];
}
