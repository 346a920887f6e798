// The resource manager: one loaded resource per file name, created by file extension.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/named_set/named_set.h"

namespace res {

class Tracked {
 public:
  virtual ~Tracked();
  virtual void Touch() {}
};

class ResourceFile : public Tracked {
 public:
  enum State : int32_t {
    kNew = 0,
    kReading = 1,
    kInMemory = 2,  // file bytes read, device object not yet made
    kLoaded = 3,
    kUnloaded = 4,
    kFailed = 5,
  };

  virtual void Reload() {
    Unload();
    Load();
  }
  virtual void EnsureLoaded() = 0;  // make ready
  virtual void Unload() = 0;
  virtual void Load();
  // With the file's bytes read: takes what the header alone says (a surface's size) so that the
  // decoding can wait for the first use. False when this kind of file cannot wait; it is then
  // made at once.
  virtual bool ReadHeader() { return false; }
  // Read (or unloaded) but not made yet: EnsureLoaded makes it.
  bool IsPending() const { return state == kInMemory || state == kUnloaded; }

  bool LoadFromFile(const std::string& fileName);
  void FromMemory(const uint8_t* bytes, uint32_t count);

  std::string name;       // as requested, lower-cased
  std::string path;       // the file system's normalised form
  std::string extension;  // after the last '.', lower-cased
  uint32_t nameHash = 0;
  int32_t state = kNew;
  // Loaded from its header alone (ReadHeader): the body is decoded at the first use.
  bool madeLater = false;
  util::FileData fileData;
};

class ResMan {
 public:
  // Makes an empty resource of one file type; a renderer registers one bound to itself.
  using CreateFunction = std::function<std::unique_ptr<ResourceFile>()>;
  struct ResourceCreator {
    CreateFunction function;
  };

  static ResMan& Instance();

  // The resource of that file, loaded on first request. The manager keeps it (images and
  // fonts point at it) until Clear or exit: the pointer is never the caller's to delete.
  ResourceFile* GetResource(const std::string& name);
  // The resource already made under this name, or null; the manager's, as above.
  ResourceFile* FindLoaded(const std::string& name) const { return resources_.Find(name); }
  void UnloadResource(const std::string& name);
  ResourceCreator* FindCreator(const std::string& name) const;
  void RegisterExtension(CreateFunction function, const std::string& extension);
  // Forgets the creator of the extension; resources it made stay.
  void UnregisterExtension(const std::string& extension);
  size_t ResourceCount() const { return resources_.Count(); }
  // Drops every resource (tests; the program keeps them until exit).
  void Clear() {
    resources_.Clear();
    later_.clear();
    laterDone_ = 0;
  }

  // While on, files whose header tells what they need (ReadHeader) are only read: each is made
  // at its first use, or by MakeLater, whichever comes first.
  void SetMakeLater(bool on) { makeLater_ = on; }
  bool MakesLater() const { return makeLater_; }
  // Makes up to `count` of the files left for later, in the order they were read; the number
  // still waiting after them.
  size_t MakeLater(size_t count);

 private:
  std::vector<std::string> later_;
  size_t laterDone_ = 0;
  bool makeLater_ = false;
  num::NamedSet<ResourceCreator> creators_{true, true};
  num::NamedSet<ResourceFile> resources_{true, true};
};

}  // namespace res
