// A working directory of the test's own under the system's temporary folder, with the files
// the test puts there; removed, read-only files included, when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace jd::testing_windows {

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char temporary[MAX_PATH + 1];
    const DWORD length = ::GetTempPathA(sizeof temporary, temporary);
    ASSERT_TRUE(length > 0 && length < sizeof temporary);
    ASSERT_GT(::GetCurrentDirectoryA(sizeof saved_, saved_), 0u);
    for (unsigned attempt = 0; folder_.empty() && attempt < 100; ++attempt) {
      std::string candidate = std::string(temporary) + "jdconvert-files-" +
                              std::to_string(::GetCurrentProcessId()) + "-" +
                              std::to_string(::GetTickCount() + attempt);
      if (::CreateDirectoryA(candidate.c_str(), nullptr)) folder_ = candidate;
    }
    ASSERT_FALSE(folder_.empty()) << "no folder of the test's own";
    ASSERT_TRUE(::SetCurrentDirectoryA(folder_.c_str()));
  }

  void TearDown() override {
    EXPECT_TRUE(::SetCurrentDirectoryA(saved_));
    if (folder_.empty()) return;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((folder_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string path = folder_ + "\\" + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          ::RemoveDirectoryA(path.c_str());
        } else {
          ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          ::DeleteFileA(path.c_str());
        }
      } while (::FindNextFileA(search, &found));
      ::FindClose(search);
    }
    EXPECT_TRUE(::RemoveDirectoryA(folder_.c_str())) << folder_;
  }

  const std::string& folder() const { return folder_; }

  // Writes `bytes` into a new file `name` of the folder.
  static void make_file(const std::string& name, const std::string& bytes) {
    HANDLE file = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    DWORD wrote = 0;
    EXPECT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr));
    EXPECT_EQ(wrote, bytes.size());
    ::CloseHandle(file);
  }

  // What the file `name` holds now; an empty text when it cannot be read.
  static std::string contents(const std::string& name) {
    HANDLE file = ::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char piece[4096];
    DWORD got = 0;
    while (::ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0)
      bytes.append(piece, got);
    ::CloseHandle(file);
    return bytes;
  }

 private:
  char saved_[MAX_PATH + 1] = {};
  std::string folder_;
};

}  // namespace jd::testing_windows
