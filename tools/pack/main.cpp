// velandra-pack: packs a content folder into an archive, lists and extracts entries.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/base/vfs/archive.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/named_set/named_set.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: velandra-pack pack DIR OUT.arc\n"
               "       velandra-pack list ARC\n"
               "       velandra-pack extract ARC NAME [OUT]\n");
  return 2;
}

// Every regular file under `dir`, by its archive name ("directory/file").
// Two files that reduce to the same name (in any letter case) are an error:
// only one of them could ever be found.
int Pack(const std::string& dir, const std::string& out) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "velandra-pack: %s is not a folder\n", dir.c_str());
    return 1;
  }
  std::vector<std::string> files;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(dir).generic_string());
  if (ec) {
    std::fprintf(stderr, "velandra-pack: cannot read %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());

  vfs::Archive archive;
  std::map<uint32_t, std::string> taken;
  for (const std::string& rel : files) {
    const std::string name = vfs::FileSystem::NormalizeName(rel);
    auto [it, fresh] = taken.emplace(num::HashString(name, true), rel);
    if (!fresh) {
      std::fprintf(stderr, "velandra-pack: %s and %s both become the entry %s\n", it->second.c_str(), rel.c_str(),
                   name.c_str());
      return 1;
    }
    if (!archive.AddFile((fs::path(dir) / rel).string(), name)) {
      std::fprintf(stderr, "velandra-pack: cannot add %s\n", rel.c_str());
      return 1;
    }
  }
  if (!archive.SaveArchive(out)) {
    std::fprintf(stderr, "velandra-pack: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

bool Load(vfs::Archive& archive, const std::string& path) {
  if (archive.LoadArchive(path)) return true;
  std::fprintf(stderr, "velandra-pack: %s is not a readable archive\n", path.c_str());
  return false;
}

int List(const std::string& path) {
  vfs::Archive archive;
  if (!Load(archive, path)) return 1;
  for (const vfs::Archive::FileEntry* e : archive.SortedEntries())
    std::printf("%s\t%u\t%u\t%u\n", e->name.c_str(), e->storedSize, e->uncompressedSize, e->flags);
  return 0;
}

int Extract(const std::string& path, const std::string& name, std::string out) {
  vfs::Archive archive;
  if (!Load(archive, path)) return 1;
  util::FileData data;
  if (!archive.CopyOut(num::HashString(vfs::FileSystem::NormalizeName(name), true), data)) {
    std::fprintf(stderr, "velandra-pack: no readable entry %s in %s\n", name.c_str(), path.c_str());
    return 1;
  }
  // By default the entry lands in the working folder under its file name only.
  if (out.empty()) out = util::GetFileName(name, true);
  util::FileIO file;
  if (!file.Open(out, util::kFileWrite | util::kFileBinary) ||
      !file.Write(data.buffer, static_cast<size_t>(data.size)) || !file.Flush()) {
    std::fprintf(stderr, "velandra-pack: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's own log lines (why an archive was refused) go to stderr only.
  util::Log& log = util::Log::Instance();
  for (int level = 0; level < util::Log::kLevelCount; ++level) log.SetLevelMask(level, util::kLogSinkDebugger);

  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "pack" && argc == 4) return Pack(argv[2], argv[3]);
  if (command == "list" && argc == 3) return List(argv[2]);
  if (command == "extract" && (argc == 4 || argc == 5)) return Extract(argv[2], argv[3], argc == 5 ? argv[4] : "");
  return Usage();
}
