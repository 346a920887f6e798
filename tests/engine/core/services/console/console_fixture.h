// The console tests' fixture: a scratch game folder, released keys, and a console of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/services/console/console.h"
#include "engine/core/services/input/input.h"

namespace console_test {

// Runs each test in an empty folder of its own, which is also the working directory, so relative
// script paths resolve there. SetUp moves there and resets the keyboard before it makes the
// console; TearDown destroys the console first, then leaves and deletes the folder. Tests that run
// script text call Load or LoadSettings beforehand.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("console_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "scripts");
    std::filesystem::current_path(dir_);
    input::KeyboardManager::Instance().Reset();
    console = std::make_unique<console::Console>();
  }
  void TearDown() override {
    console.reset();
    // Leaves the folder before deleting it: the next SetUp asks for the current path, which fails
    // if that folder is gone.
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void WriteFile(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anyone reads it.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // A console with a script state, from a settings file that sets nothing.
  void Load() {
    WriteFile("scripts/console.lua", "Console = {}\n");
    console->LoadSettings("scripts/console.lua");
    // A failed ASSERT returns from Load only; the test itself goes on.
    ASSERT_NE(console->GetState(), nullptr);
  }
  bool HasLine(const std::string& needle) const {
    for (const std::string& line : console->Lines())
      if (line.find(needle) != std::string::npos) return true;
    return false;
  }
  // Counts whole-line matches, unlike HasLine, which accepts a part.
  int CountLines(const std::string& text) const {
    int n = 0;
    for (const std::string& line : console->Lines()) n += line == text;
    return n;
  }

  std::unique_ptr<console::Console> console;

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace console_test
