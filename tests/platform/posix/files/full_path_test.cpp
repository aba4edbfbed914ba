// A file name made absolute and normal, as the connection by name shows it: the same text
// as std::filesystem's absolute(name).lexically_normal(), without its library.
#include "platform/files/full_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

namespace jd {
namespace {

using platform::full_path;
using platform::kFullPathCapacity;

// What std::filesystem makes of the name, with the same capacity rule.
std::string library_full_path(const std::string& name) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(name, ec);
  if (ec) return name;
  std::string path = absolute.lexically_normal().string();
  return path.size() > kFullPathCapacity ? name : path;
}

// The test runs in a working directory of its own, removed afterwards.
class FullPath : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    ASSERT_NE(mkdtemp(directory_), nullptr);
    ASSERT_EQ(chdir(directory_), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(saved_), 0);
    rmdir(directory_);
  }
  std::string directory() const { return directory_; }

 private:
  char saved_[4096];
  char directory_[32] = "/tmp/jdconvert-path-XXXXXX";
};

TEST_F(FullPath, NamesBecomeAbsoluteAndNormal) {
  struct Case {
    std::string name;
    std::string path;
  };
  const std::string here = directory();
  const Case cases[] = {
      {"in.txt", here + "/in.txt"},
      {"./a/../b", here + "/b"},
      {"a//b", here + "/a/b"},
      {"a/", here + "/a/"},
      {"a/.", here + "/a/"},
      {"a/b/..", here + "/a/"},
      {"..", here.substr(0, here.rfind('/')) + "/"},
      {"/x//y/./z/..", "/x/y/"},
      {"/x/y/../../..", "/"},
      {"//x", "/x"},
      {"//", "//"},
      {"/", "/"},
      {"", ""},
      {"a b/...", here + "/a b/..."},
  };
  for (const Case& c : cases) EXPECT_EQ(full_path(c.name), c.path) << "[" << c.name << "]";
}

TEST_F(FullPath, APathLongerThanTheCapacityLeavesTheNameAsItWas) {
  const std::string longest = "/" + std::string(kFullPathCapacity - 1, 'x');
  EXPECT_EQ(full_path(longest), longest);
  EXPECT_EQ(full_path(longest + "y"), longest + "y");
  EXPECT_EQ(full_path("/a/../" + longest.substr(1)), longest) << "measured after normalising";
  const std::string relative(kFullPathCapacity - directory().size(), 'r');
  EXPECT_EQ(full_path(relative), relative);
  EXPECT_EQ(full_path(relative.substr(1)), directory() + "/" + relative.substr(1));
}

TEST_F(FullPath, WithoutAWorkingDirectoryARelativeNameStaysAsItWas) {
  ASSERT_EQ(rmdir(directory().c_str()), 0);
  EXPECT_EQ(full_path("in.txt"), "in.txt");
  EXPECT_EQ(full_path("/x/./in.txt"), "/x/in.txt");
}

TEST_F(FullPath, GivesWhatTheStandardLibraryGivesForAnyName) {
  const char* const pieces[] = {"/", "//", ".", "..", "a", "b", "...", ".a", "a.", "/./", "/../"};
  std::mt19937 random(12);
  for (int i = 0; i < 50000; ++i) {
    std::string name;
    for (int n = static_cast<int>(random() % 8); n > 0; --n) name += pieces[random() % 11];
    ASSERT_EQ(full_path(name), library_full_path(name)) << "[" << name << "]";
  }
}

}  // namespace
}  // namespace jd
