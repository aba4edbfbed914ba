// A working directory of the test's own under the system's temporary folder, with the files
// the test puts there; removed, read-only files included, when the test ends. The same on
// every system (std::filesystem's).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace jd::test {

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    saved_ = fs::current_path();
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (unsigned attempt = 0; folder_.empty() && attempt < 100; ++attempt) {
      const fs::path candidate =
          fs::temp_directory_path() / ("jdconvert-files-" + std::to_string(stamp + attempt));
      std::error_code error;
      if (fs::create_directory(candidate, error)) folder_ = candidate;
    }
    ASSERT_FALSE(folder_.empty()) << "no folder of the test's own";
    fs::current_path(folder_);
    // As the system names the working directory, which full paths begin with.
    here_ = fs::current_path().string();
  }

  void TearDown() override {
    namespace fs = std::filesystem;
    fs::current_path(saved_);
    if (folder_.empty()) return;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_, error))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(folder_, error);
    EXPECT_FALSE(error) << folder_ << ": " << error.message();
  }

  const std::string& folder() const { return here_; }

  // Writes `bytes` into a new file `name` of the folder.
  static void make_file(const std::string& name, const std::string& bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(file.good()) << name;
  }

  // What the file `name` holds now; an empty text when it cannot be read.
  static std::string contents(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path saved_;
  std::filesystem::path folder_;
  std::string here_;
};

}  // namespace jd::test
