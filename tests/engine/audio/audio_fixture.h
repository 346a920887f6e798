// Shared fixture of the audio tests: a scratch content folder as the working directory, and log capture.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/bass_audio.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/log/log.h"
#include "fake_device.h"

namespace audio_test {

inline std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}

inline bool Logged(const std::string& part) {
  for (const std::string& line : LogLines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Runs each test in a fresh folder so "sounds/..." names resolve on disk.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ =
        std::filesystem::path(::testing::TempDir()) / ("velandra_audio_" + std::to_string(::getpid()) + "_" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "sounds");
    std::filesystem::current_path(dir_);
    LogLines().clear();
    util::Log::Instance().hook = [](const char* text) { LogLines().emplace_back(text); };
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  void TearDown() override {
    util::Log::Instance().hook = nullptr;
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
    vfs::FileSystem::Instance().ForgetDiskListings();
  }

  void Write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  // A sound the fake device decodes.
  void WriteSound(const std::string& name) { Write(name, "RIFF fake sound data " + name); }

  // A backend over a fake device, initialised with the given bank (may be empty).
  std::unique_ptr<audio::BassAudio> MakeBackend(const std::string& bank = "") {
    auto device = std::make_unique<FakeDevice>();
    fake = device.get();
    auto backend = std::make_unique<audio::BassAudio>(std::move(device));
    backend->Init(bank);
    return backend;
  }

  FakeDevice* fake = nullptr;
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

}  // namespace audio_test
