// The Debian package that `make package` gives, made by scripts/build-deb from the program
// under test, and judged as Debian judges a package: its contents, lintian, hardening-check.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/system_tools.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

namespace fs = std::filesystem;

const std::string kMaintainer = "Package Tester <tester@jdconvert.example.org>";

std::string source_file(const std::string& name) {
  return std::string(JDCONVERT_SOURCE_DIR) + "/" + name;
}

RunResult build_deb(const std::string& output, const std::string& maintainer) {
  return run_slow_tool(source_file("scripts/build-deb"),
                       {build_directory(), output, JDCONVERT_VERSION, maintainer},
                       build_directory());
}

// Whether a Depends field names a package (with or without a version condition).
bool depends_on(const std::string& depends, const std::string& package) {
  std::regex named("(^|[,|] *)" + std::regex_replace(package, std::regex(R"([+.])"), R"(\$&)") +
                   "( |,|$)");
  return std::regex_search(depends, named);
}

// Whether the program loads the shared C++ run-time: a library its dynamic section needs.
// readelf reads the program of any architecture (ldd runs only this machine's).
bool loads_libstdcxx(const std::string& program) {
  std::string readelf = required_tool("readelf");
  RunResult listed = run_tool(readelf, {"--dynamic", program});
  EXPECT_EQ(listed.exit_status, 0) << listed.err;
  EXPECT_NE(listed.out.find("(NEEDED)"), std::string::npos) << listed.out;
  return listed.out.find("[libstdc++.so") != std::string::npos;
}

// The lines of a text that begin with one of the prefixes.
std::string lines_starting_with(const std::string& text, const std::vector<std::string>& prefixes) {
  std::string found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    for (const std::string& prefix : prefixes)
      if (line.starts_with(prefix)) found += line + "\n";
  return found;
}

// One package for the whole suite, built once and unpacked into `root`.
class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<ScratchDirectory>();
    dpkg_deb_ = required_tool("dpkg-deb");
    if (dpkg_deb_.empty()) return;
    RunResult made = build_deb(scratch_->path, kMaintainer);
    build_log_ = made.out;
    if (made.exit_status != 0) return;
    for (const auto& entry : fs::directory_iterator(scratch_->path))
      if (entry.path().extension() == ".deb") debs_.push_back(entry.path());
    if (debs_.size() != 1) return;
    deb_ = debs_.front().string();
    root_ = scratch_->path + "/root";
    if (run_tool(dpkg_deb_, {"-x", deb_, root_}).exit_status != 0) root_.clear();
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  void SetUp() override {
    ASSERT_FALSE(dpkg_deb_.empty());
    ASSERT_EQ(debs_.size(), 1u) << "scripts/build-deb:\n" << build_log_;
    ASSERT_FALSE(root_.empty()) << "dpkg-deb -x failed on " << deb_;
  }

  static std::string field(const std::string& name) {
    RunResult r = run_tool(dpkg_deb_, {"-f", deb_, name});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return first_line(r.out);
  }

  static std::string gunzipped(const std::string& path) {
    RunResult r = run_tool(required_tool("gzip"), {"-dc", path});
    EXPECT_EQ(r.exit_status, 0) << path << ": " << r.err;
    return r.out;
  }

  static inline std::unique_ptr<ScratchDirectory> scratch_;
  static inline std::string dpkg_deb_, build_log_, deb_, root_;
  static inline std::vector<fs::path> debs_;
};

TEST_F(Package, NamesTheProgramItsVersionMaintainerAndTheLibrariesItLinks) {
  std::string architecture = field("Architecture");
  EXPECT_EQ(field("Package"), "jdconvert");
  EXPECT_EQ(field("Version"), JDCONVERT_VERSION);
  EXPECT_EQ(field("Maintainer"), kMaintainer);
  EXPECT_EQ(field("Section"), "utils");
  EXPECT_EQ(field("Priority"), "optional");
  EXPECT_EQ(fs::path(deb_).filename().string(),
            std::string("jdconvert_") + JDCONVERT_VERSION + "_" + architecture + ".deb");
  // The architecture the program was built for: this machine's, or arm64 for a cross build.
  EXPECT_EQ(architecture, JDCONVERT_DEB_ARCHITECTURE);
  // Depends is computed from the libraries the program links (the C library always, the
  // C++ run-time only when the program loads it rather than holding it), and names the line
  // editor's library, which the program loads only when a line is edited.
  std::string depends = field("Depends");
  EXPECT_TRUE(depends_on(depends, "libc6")) << depends;
  EXPECT_EQ(depends_on(depends, "libstdc++6"), loads_libstdcxx(root_ + "/usr/bin/jdconvert"))
      << depends;
  EXPECT_TRUE(depends_on(depends, "libedit2")) << depends;
}

TEST_F(Package, HoldsTheProgramBothManualPagesTheLicenceAndTheChangelog) {
  expect_one_conversion(root_ + "/usr/bin/jdconvert");
  EXPECT_EQ(gunzipped(root_ + "/usr/share/man/man1/jdconvert.1.gz"),
            read_file(manual_page_source()));
  EXPECT_EQ(gunzipped(root_ + "/usr/share/man/it/man1/jdconvert.1.gz"),
            read_file(manual_page_source("it")));
  EXPECT_EQ(gunzipped(root_ + "/usr/share/doc/jdconvert/changelog.gz"),
            read_file(source_file("packaging/changelog")));

  // The machine-readable copyright file carries the MIT licence's text, word for word.
  std::string copyright = read_file(root_ + "/usr/share/doc/jdconvert/copyright");
  EXPECT_TRUE(
      copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/"
                            "copyright-format/1.0/\n"))
      << copyright;
  EXPECT_NE(copyright.find("Copyright: 2026 the jdconvert authors\n"), std::string::npos);
  EXPECT_NE(copyright.find("Upstream-Contact: " + kMaintainer + "\n"), std::string::npos);
  std::istringstream licence(read_file(source_file("LICENSE")));
  bool in_text = false;
  for (std::string line; std::getline(licence, line);) {
    in_text = in_text || line.starts_with("Permission");
    if (!in_text) continue;
    std::string indented = "\n " + (line.empty() ? std::string(".") : line) + "\n";
    EXPECT_NE(copyright.find(indented), std::string::npos)
        << "the copyright lacks «" << line << "»";
  }
}

TEST_F(Package, LintianFindsNoErrorAndNoWarning) {
  std::string lintian = find_on_path("lintian");
  if (lintian.empty()) GTEST_SKIP() << "lintian is not installed (scripts/install-deps test)";
  RunResult r =
      run_slow_tool(lintian, {"--pedantic", "--fail-on", "error,warning", deb_}, scratch_->path);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(lines_starting_with(r.out, {"E:", "W:"}), "") << r.out;
}

// Every protection of Debian's builds but control-flow marking, which the C start files of
// the toolchain must carry too: where they do not (Debian 12), no program gets it.
TEST_F(Package, TheProgramIsHardened) {
  std::string hardening_check = find_on_path("hardening-check");
  if (hardening_check.empty())
    GTEST_SKIP() << "hardening-check is not installed (devscripts, scripts/install-deps test)";
  RunResult r = run_tool(hardening_check, {"--nocfprotection", root_ + "/usr/bin/jdconvert"});
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  for (const char* protection :
       {"Position Independent Executable: yes", "Stack protected: yes",
        "Fortify Source functions: yes", "Read-only relocations: yes", "Immediate binding: yes"})
    EXPECT_NE(r.out.find(protection), std::string::npos) << protection << "\n" << r.out;
}

TEST(PackageMaintainer, MustBeANameAndAMailAddress) {
  ScratchDirectory out;
  for (const char* maintainer :
       {"jdconvert developers <jdconvert@localhost>", "jdconvert@jdconvert.example.org",
        "<jdconvert@jdconvert.example.org>", "jdconvert developers", ""}) {
    RunResult r = build_deb(out.path, maintainer);
    EXPECT_NE(r.exit_status, 0) << maintainer;
    EXPECT_NE(r.out.find("the maintainer must be a name and a mail address"), std::string::npos)
        << maintainer << ": " << r.out;
  }
  for (const auto& entry : fs::directory_iterator(out.path))
    EXPECT_NE(entry.path().extension(), ".deb") << entry.path();
}

}  // namespace
}  // namespace jdtest
