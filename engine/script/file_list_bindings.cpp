// Script bindings of directory listings: the class "FileList" and the global SearchDir.
#include <luabind/luabind.hpp>

#include "engine/script/file_list.h"
#include "lua.hpp"
#include "platform/lua/script_kit.h"

namespace script {

void RegisterFileList(luakit::State* state) {
  if (!state) return;
  lua_State* L = state->GetCState();
  // No constructor: scripts get lists from SearchDir, whose registry keeps
  // them, so Lua never owns (or deletes) one.
  luabind::module(L)[luabind::class_<FileList>("FileList")
                         .def("Build", &FileList::BuildInGameFolder)
                         .def("GetFileC", &FileList::GetFileC)
                         .def("GetFileName", &FileList::GetFileName)
                         .def("GetBaseFileName", &FileList::GetBaseFileName)
                         .def("GetExtension", &FileList::GetExtension)
                         .def("IsDirectory", &FileList::IsDirectory)
                         .def("IsHidden", &FileList::IsHidden)
                         .def("IsSystem", &FileList::IsSystem)
                         .def("IsArchive", &FileList::IsArchive)
                         .def("IsReadOnly", &FileList::IsReadOnly)
                         .def("Reset", &FileList::Reset)
                         .def("SortNumber", &FileList::SortNumber),
                     luabind::def("SearchDir", &SearchDir)];
}

}  // namespace script
