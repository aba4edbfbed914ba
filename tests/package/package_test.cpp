// The Debian package that `make package` gives, built through debian/ by scripts/package from
// a copy of the sources (the test package_build builds it into JDCONVERT_PACKAGE_FOLDER), and
// judged as Debian judges a package: its contents, lintian on the .deb, the .changes and the
// source package, hardening-check.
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

const std::string kMaintainer = JDCONVERT_PACKAGE_MAINTAINER;
const std::string kFolder = JDCONVERT_PACKAGE_FOLDER;

std::string source_file(const std::string& name) {
  return std::string(JDCONVERT_SOURCE_DIR) + "/" + name;
}

// scripts/package, as `make package MAINTAINER=...` runs it, for this build's architecture.
RunResult package(const std::string& output, const std::string& maintainer) {
  return run_slow_tool(source_file("scripts/package"), {output, JDCONVERT_DEB_ARCHITECTURE}, output,
                       {{"MAINTAINER", maintainer}, {"JOBS", "2"}});
}

// A field of debian/changelog's last entry.
std::string changelog_field(const std::string& name) {
  RunResult r = run_tool(required_tool("dpkg-parsechangelog"),
                         {"-l", source_file("debian/changelog"), "-S", name});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  return first_line(r.out);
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

// The package that package_build made, unpacked into `root`.
class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<ScratchDirectory>();
    dpkg_deb_ = required_tool("dpkg-deb");
    if (dpkg_deb_.empty() || !fs::is_directory(kFolder)) return;
    for (const auto& entry : fs::directory_iterator(kFolder))
      if (entry.path().extension() == ".deb" &&
          !entry.path().filename().string().starts_with("jdconvert-dbgsym_"))
        debs_.push_back(entry.path());
    if (debs_.size() != 1) return;
    deb_ = debs_.front().string();
    root_ = scratch_->path + "/root";
    if (run_tool(dpkg_deb_, {"-x", deb_, root_}).exit_status != 0) root_.clear();
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  void SetUp() override {
    if (!fs::exists(source_file("debian/control")))
      GTEST_SKIP() << "no debian/ in these sources (a release tarball): the package is built "
                      "from a clone";
    ASSERT_FALSE(dpkg_deb_.empty());
    ASSERT_EQ(debs_.size(), 1u) << "no package in " << kFolder << " (the test package_build)";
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
  static inline std::string dpkg_deb_, deb_, root_;
  static inline std::vector<fs::path> debs_;
};

TEST_F(Package, NamesTheProgramItsVersionMaintainerAndTheLibrariesItLinks) {
  const std::string version = changelog_field("Version");
  // The upstream part of the package's version is the project's: a new version of the
  // project needs a new entry in debian/changelog (and in NEWS.md).
  EXPECT_EQ(version.substr(0, version.rfind('-')), JDCONVERT_VERSION) << version;
  EXPECT_TRUE(read_file(source_file("NEWS.md")).find(std::string("\n## ") + JDCONVERT_VERSION) !=
              std::string::npos)
      << "NEWS.md has no section for " << JDCONVERT_VERSION;

  std::string architecture = field("Architecture");
  EXPECT_EQ(field("Package"), "jdconvert");
  EXPECT_EQ(field("Version"), version);
  EXPECT_EQ(field("Maintainer"), kMaintainer);
  EXPECT_EQ(field("Section"), "utils");
  EXPECT_EQ(field("Priority"), "optional");
  EXPECT_EQ(fs::path(deb_).filename().string(),
            "jdconvert_" + version + "_" + architecture + ".deb");
  // The architecture the program was built for: this machine's, or arm64 for a cross build.
  EXPECT_EQ(architecture, JDCONVERT_DEB_ARCHITECTURE);
  // The distribution build loads Debian's shared C++ run-time, and Depends, computed from
  // the libraries the program links, names it with the C library. It names the line
  // editor's library too, which the program loads only when a line is edited.
  std::string depends = field("Depends");
  EXPECT_TRUE(loads_libstdcxx(root_ + "/usr/bin/jdconvert"));
  for (const char* library : {"libc6", "libstdc++6", "libedit2"})
    EXPECT_TRUE(depends_on(depends, library)) << library << " is not in " << depends;
}

TEST_F(Package, HoldsTheProgramBothManualPagesTheLicenceAndTheChangelogs) {
  expect_one_conversion(root_ + "/usr/bin/jdconvert");
  EXPECT_EQ(gunzipped(root_ + "/usr/share/man/man1/jdconvert.1.gz"),
            read_file(manual_page_source()));
  EXPECT_EQ(gunzipped(root_ + "/usr/share/man/it/man1/jdconvert.1.gz"),
            read_file(manual_page_source("it")));
  const std::string doc = root_ + "/usr/share/doc/jdconvert/";
  EXPECT_EQ(gunzipped(doc + "changelog.Debian.gz"), read_file(source_file("debian/changelog")));
  EXPECT_EQ(gunzipped(doc + "changelog.gz"), read_file(source_file("NEWS.md")));

  // The machine-readable copyright file names the MIT licence of the program, with its text
  // word for word, and the Apache licence of the test data.
  std::string copyright = read_file(doc + "copyright");
  EXPECT_EQ(copyright, read_file(source_file("debian/copyright")));
  EXPECT_TRUE(
      copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/"
                            "copyright-format/1.0/\n"))
      << copyright;
  EXPECT_NE(copyright.find("Files: *\nCopyright: 2026 the jdconvert authors\nLicense: Expat\n"),
            std::string::npos);
  EXPECT_NE(copyright.find("Files: tests/data/number-corpus/*\n"), std::string::npos);
  EXPECT_NE(copyright.find("\nLicense: Apache-2.0\n"), std::string::npos);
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

// The binary package, the .changes of its build and the source package that the same copy
// of the sources makes (its .orig.tar.gz made from that copy, as make orig makes it from a
// commit).
TEST_F(Package, LintianFindsNoErrorAndNoWarning) {
  std::string lintian = find_on_path("lintian");
  if (lintian.empty()) GTEST_SKIP() << "lintian is not installed (scripts/install-deps test)";
  const std::string version = changelog_field("Version");
  const std::string upstream = version.substr(0, version.rfind('-'));
  const std::string source = kFolder + "/source";
  const std::string tree = "jdconvert-" + upstream;
  // The sources as they are, without the maintainer of this build, and without what the
  // build left.
  write_file(source + "/" + tree + "/debian/control", read_file(source_file("debian/control")));
  // Cleaned for the architecture it was built for (a cross build's folder is that one's).
  RunResult clean =
      run_slow_tool(required_tool("dpkg-architecture"),
                    {std::string("-a") + JDCONVERT_DEB_ARCHITECTURE, "-c", "debian/rules", "clean"},
                    source + "/" + tree);
  ASSERT_EQ(clean.exit_status, 0) << clean.out;
  RunResult orig = run_tool(
      required_tool("tar"),
      {"--exclude=" + tree + "/debian", "-czf", "jdconvert_" + upstream + ".orig.tar.gz", tree}, {},
      source);
  ASSERT_EQ(orig.exit_status, 0) << orig.err;
  RunResult dsc = run_slow_tool(required_tool("dpkg-source"), {"-b", tree}, source);
  ASSERT_EQ(dsc.exit_status, 0) << dsc.out;

  const std::string stem = source + "/jdconvert_" + version;
  for (const std::string& file :
       {deb_, stem + "_" + JDCONVERT_DEB_ARCHITECTURE + ".changes", stem + ".dsc"}) {
    // lintian leaves folders of its own in TMPDIR: the test's scratch folder, not the machine's.
    RunResult r = run_slow_tool(lintian, {"--pedantic", "--fail-on", "error,warning", file},
                                scratch_->path, {{"TMPDIR", scratch_->path}});
    EXPECT_EQ(r.exit_status, 0) << file << "\n" << r.out;
    EXPECT_EQ(lines_starting_with(r.out, {"E:", "W:"}), "") << file << "\n" << r.out;
  }
}

// Every protection of Debian's builds but control-flow marking, which the C start files of
// the toolchain must carry too: where they do not (Debian 12), no program gets it, and
// hardening-check without --nocfprotection fails on every program (README, Notes for
// packagers).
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

// A refused maintainer stops that build before anything is built, and is not kept.
TEST(PackageMaintainer, MustBeANameAndAMailAddress) {
  ScratchDirectory out;
  for (const char* maintainer :
       {"jdconvert developers <jdconvert@localhost>", "jdconvert@jdconvert.example.org",
        "<jdconvert@jdconvert.example.org>", "jdconvert developers"}) {
    RunResult r = package(out.path, maintainer);
    EXPECT_NE(r.exit_status, 0) << maintainer;
    EXPECT_NE(r.out.find("the maintainer must be a name and a mail address"), std::string::npos)
        << maintainer << ": " << r.out;
  }
  for (const auto& entry : fs::directory_iterator(out.path))
    EXPECT_NE(entry.path().extension(), ".deb") << entry.path();
}

}  // namespace
}  // namespace jdtest
