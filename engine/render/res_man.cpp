// The resource manager: one loaded resource per file name, created by file extension.
#include "engine/render/res_man.h"

#include <cstring>
#include <utility>

#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"

namespace res {
namespace {
// "icon.png" gives "png". A name without a dot is returned whole, so it is looked up as if it were
// an extension itself.
std::string AfterLastDot(const std::string& s) {
  const size_t dot = s.rfind('.');
  return dot == std::string::npos ? s : s.substr(dot + 1);
}
}  // namespace

Tracked::~Tracked() = default;

// Loads in one of two ways. When the manager makes resources later, only the bytes and the header
// are read here, and the body waits in kInMemory for EnsureLoaded. Otherwise Load reads and
// decodes at once. False means that the caller should drop the object.
bool ResourceFile::LoadFromFile(const std::string& fileName) {
  name = ToLowerAscii(fileName);
  path = vfs::FileSystem::NormalizeName(name);
  const size_t dot = name.rfind('.');
  extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (path.empty()) {
    LOG_CONTENT(::util::kLogWarning, "Unable to find resource " << util::LoggedName(name));
    return false;
  }
  nameHash = num::HashString(name, true);
  ResMan& man = ResMan::Instance();
  if (man.MakesLater()) {
    state = kReading;
    if (!vfs::FileSystem::Instance().LoadFile(name, fileData)) {
      LOG_CONTENT_ERROR("Unable to load surface " << util::LoggedName(name));
      state = kFailed;
      return false;
    }
    state = kInMemory;
    if (ReadHeader()) {
      madeLater = true;
      return true;
    }
    // Without a readable header there is nothing to go on until the first use, so the body is
    // decoded now.
    EnsureLoaded();
    return state != kFailed;
  }
  Load();
  return state != kFailed;
}

// The whole name goes to the file system: archives look it up by its normalised form
// themselves, and the disk needs every folder of it.
void ResourceFile::Load() {
  // The state moves from kReading to kInMemory before EnsureLoaded is called, so the bytes are in
  // place when decoding starts.
  state = kReading;
  if (vfs::FileSystem::Instance().LoadFile(name, fileData)) {
    state = kInMemory;
    EnsureLoaded();
  } else {
    LOG_CONTENT_ERROR("Unable to load surface " << util::LoggedName(name));
    state = kFailed;
  }
}

// Copies the bytes, so the caller may free its own afterwards. Null or no bytes still end in
// kInMemory with an empty buffer; it is left to the decoding to fail on that. Nothing is decoded
// here: the caller does that next, as NullGraphics::CreateImage does.
void ResourceFile::FromMemory(const uint8_t* bytes, uint32_t count) {
  name = "FROM_MEMORY";
  path = "MEMORY";
  extension.clear();
  nameHash = 0;
  fileData.Free();
  if (bytes && count > 0) {
    uint8_t* dst = fileData.Allocate(static_cast<int32_t>(count));
    if (dst) std::memcpy(dst, bytes, count);
  }
  fileData.position = 0;
  fileData.name = name;
  state = kInMemory;
}

ResMan& ResMan::Instance() {
  static ResMan instance;
  return instance;
}

// Always creates and loads a new object; callers that want to avoid the work try FindLoaded first,
// as Image::Load does. Until release at the end the unique_ptr owns the resource, so each early
// return frees it.
ResourceFile* ResMan::GetResource(const std::string& name) {
  ResourceCreator* creator = FindCreator(name);
  if (!creator) {
    LOG_CONTENT_ERROR("Unable to find loader function for resource " << util::LoggedName(name));
    return nullptr;
  }
  std::unique_ptr<ResourceFile> r = creator->function ? creator->function() : nullptr;
  if (!r) {
    LOG_ERROR("Unable to find create resource " << name);
    return nullptr;
  }
  if (!r->LoadFromFile(name)) {
    LOG_CONTENT_ERROR("Error loading resource " << util::LoggedName(name));
    return nullptr;
  }
  // A second load of a name already held keeps the first: images point at it.
  if (ResourceFile* existing = resources_.Find(name)) return existing;
  resources_.Add(name, r.get());
  // The queue holds names, not pointers, so an entry that has gone by its turn is simply not
  // found.
  if (r->IsPending()) later_.push_back(name);
  return r.release();
}

// Decodes up to count waiting resources and returns how many names are left in the queue. Skipped
// names do not use up the count: with a to e queued, b already made and a count of 2, it makes a
// and c and returns 2.
size_t ResMan::MakeLater(size_t count) {
  for (size_t made = 0; made < count && laterDone_ < later_.size(); ++laterDone_) {
    ResourceFile* r = resources_.Find(later_[laterDone_]);
    // Drawn (and so made) already, or gone: nothing to count.
    if (!r || r->state != ResourceFile::kInMemory) continue;
    r->EnsureLoaded();
    ++made;
  }
  // The index moves along the queue instead of erasing from its front; the list is emptied once
  // all of it is done.
  if (laterDone_ == later_.size()) {
    later_.clear();
    laterDone_ = 0;
  }
  return later_.size() - laterDone_;
}

// Removes nothing from the table itself, so the name can still be looked up afterwards.
void ResMan::UnloadResource(const std::string& name) {
  if (ResourceFile* r = resources_.Find(name)) r->Unload();
}

ResMan::ResourceCreator* ResMan::FindCreator(const std::string& name) const {
  return creators_.Find(AfterLastDot(name));
}

// The last registration wins: an extension already known keeps its entry and gets the new
// function.
void ResMan::RegisterExtension(CreateFunction function, const std::string& extension) {
  if (ResourceCreator* c = creators_.Find(extension)) {
    c->function = std::move(function);
    LOG_WARNING("Double register extension " << extension << " in resource manager");
    return;
  }
  auto creator = std::make_unique<ResourceCreator>();
  creator->function = std::move(function);
  creators_.Add(extension, creator.release());
  LOG_INIT("Register extension " << extension << " in resource manager");
}

void ResMan::UnregisterExtension(const std::string& extension) { creators_.Remove(extension, true); }

}  // namespace res
