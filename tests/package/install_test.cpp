// `make install` and `make uninstall`: what they put in place and take away again, run the
// way a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "e2e/system_tools.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

namespace fs = std::filesystem;

// Installs under `prefix` (staged below `destdir` when it is not empty), checks what is
// there, uninstalls the same way and checks that only jdconvert's files are gone.
void install_and_uninstall(const std::string& cmake, const std::string& prefix,
                           const std::string& destdir) {
  std::map<std::string, std::string> environment;
  if (!destdir.empty()) environment["DESTDIR"] = destdir;
  const std::string root = destdir + prefix;
  // A file of somebody else's beside ours: uninstalling leaves it alone.
  fs::create_directories(root + "/bin");
  write_file(root + "/bin/other", "not jdconvert's");

  RunResult install =
      run_tool(cmake, {"--install", build_directory(), "--prefix", prefix}, environment);
  ASSERT_EQ(install.exit_status, 0) << install.out << install.err;

  const std::string program = root + "/bin/jdconvert";
  const std::string english = root + "/share/man/man1/jdconvert.1";
  const std::string italian = root + "/share/man/it/man1/jdconvert.1";
  expect_one_conversion(program);
  ASSERT_TRUE(fs::is_regular_file(english)) << english;
  ASSERT_TRUE(fs::is_regular_file(italian)) << italian;
  EXPECT_EQ(read_file(english), read_file(manual_page_source()));
  EXPECT_EQ(read_file(italian), read_file(manual_page_source("it")));

  RunResult uninstall = run_tool(cmake,
                                 {"-DMANIFEST=" + build_directory() + "/install_manifest.txt", "-P",
                                  std::string(JDCONVERT_SOURCE_DIR) + "/cmake/uninstall.cmake"},
                                 environment);
  ASSERT_EQ(uninstall.exit_status, 0) << uninstall.out << uninstall.err;
  for (const std::string& path : {program, english, italian})
    EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path << " is still there";
  EXPECT_EQ(read_file(root + "/bin/other"), "not jdconvert's");
}

TEST(Install, PutsTheProgramAndBothManualPagesUnderThePrefixAndUninstallRemovesThem) {
  std::string cmake = required_tool("cmake");
  ASSERT_FALSE(cmake.empty());
  ScratchDirectory scratch;
  {
    SCOPED_TRACE("installed under a prefix");
    install_and_uninstall(cmake, scratch.path + "/prefix", "");
  }
  {
    SCOPED_TRACE("staged below DESTDIR");
    install_and_uninstall(cmake, "/usr/local", scratch.path + "/stage");
  }
}

TEST(Install, UninstallWithoutAnInstallationSaysSoAndFails) {
  std::string cmake = required_tool("cmake");
  ASSERT_FALSE(cmake.empty());
  ScratchDirectory nowhere;
  RunResult uninstall =
      run_tool(cmake, {"-DMANIFEST=" + nowhere.path + "/install_manifest.txt", "-P",
                       std::string(JDCONVERT_SOURCE_DIR) + "/cmake/uninstall.cmake"});
  EXPECT_NE(uninstall.exit_status, 0);
  EXPECT_NE(uninstall.err.find("Nothing to uninstall"), std::string::npos) << uninstall.err;
}

}  // namespace
}  // namespace jdtest
