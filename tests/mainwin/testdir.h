/*
 * Remembers the current directory, moves into a new one for the test body and goes back before
 * deleting it. A derived fixture that overrides SetUp or TearDown must call the ones here.
 */
#pragma once
// A fresh temporary directory made the current directory for one test, as
// the program's profile lies in the current directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempCurrentDir : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmsort-mainwin-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // A missing file reads as an empty string.
  static std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void writeFile(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
  }

  std::filesystem::path previous_;
  std::filesystem::path dir_;
};
