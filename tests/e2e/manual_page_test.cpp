// The manual pages, English and Italian: they format cleanly, and the dialogue they quote is
// the one the program prints.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "e2e/system_tools.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

// The languages of the pages: "" for the English page, "it" for the Italian one.
const char* const kLanguages[] = {"", "it"};

// A page as `man` shows it, plain text, 80 columns.
RunResult format_page(const std::string& man, const std::string& language,
                      const std::string& locale) {
  return run_tool(man, {"--warnings", "-l", manual_page_source(language)},
                  {{"MANWIDTH", "80"}, {"LC_ALL", locale}});
}

// A page as lintian formats it to look for groff's warnings: in pages, 120 columns.
RunResult format_page_as_lintian(const std::string& man, const std::string& language) {
  return run_tool(man,
                  {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", manual_page_source(language)},
                  {{"MANWIDTH", "120"}, {"LC_ALL", "C.UTF-8"}, {"MANROFFSEQ", ""}});
}

std::string trimmed(const std::string& line) {
  size_t begin = line.find_first_not_of(" \r");
  if (begin == std::string::npos) return {};
  return line.substr(begin, line.find_last_not_of(" \r") - begin + 1);
}

std::set<std::string> trimmed_lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(trimmed(line));
  return lines;
}

// Every line that the program prints for these answers stands, whole, on a line of the
// page: the banner, the prompts, the messages, the closing line, and the result lines
// where the page shows that conversion.
void expect_quotes_the_dialogue(const std::set<std::string>& page_lines) {
  struct Session {
    const char* what;
    const char* answers;
    bool results_shown;
  };
  const Session sessions[] = {
      {"the interactive session of the examples",
       "2000\n2\n30\n1\n1\n12\n0\n0\ns\n1582\n10\n10\n0\n0\n0\nn\n", true},
      {"the answers file of the examples", "2000\n1\n1\n12\n0\n0\ns\n1957\n10\n4\n19\n26\n24\nn\n",
       true},
      {"every message about a date",
       "2001\n4\n31\n6\n31\n9\n31\n11\n31\n2\n29\n2\n30\n3\n1\n0\n0\n0\nn\n", false},
  };
  for (const Session& session : sessions) {
    RunOptions options;
    options.input = session.answers;
    RunResult run = run_program(options);
    ASSERT_EQ(run.exit_status, 0) << session.what << "\n" << run.err;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) {
      std::string text = trimmed(line);
      if (!session.results_shown && text.starts_with("Giorno giuliano numero:")) continue;
      EXPECT_TRUE(page_lines.count(text)) << session.what << ": the page lacks «" << text << "»";
    }
  }
}

TEST(ManualPage, FormatsWithoutWarnings) {
  std::string man = find_on_path("man");
  if (man.empty()) GTEST_SKIP() << "man is not installed, so the page is not checked";
  for (const char* language : kLanguages) {
    for (const char* locale : {"C", "C.UTF-8"}) {
      RunResult page = format_page(man, language, locale);
      EXPECT_EQ(page.exit_status, 0) << language << " " << locale;
      EXPECT_EQ(page.err, "") << "the page «" << language << "» in the locale " << locale;
      EXPECT_NE(page.out.find("JDCONVERT(1)"), std::string::npos) << page.out;
    }
    RunResult paged = format_page_as_lintian(man, language);
    EXPECT_EQ(paged.exit_status, 0) << language;
    EXPECT_EQ(paged.err, "") << "the page «" << language << "» formatted in pages, as lintian does";
  }
}

TEST(ManualPage, QuotesTheDialogueAsTheProgramPrintsIt) {
  std::string man = find_on_path("man");
  if (man.empty()) GTEST_SKIP() << "man is not installed, so the page is not checked";
  for (const char* language : kLanguages) {
    SCOPED_TRACE(std::string("the page «") + language + "»");
    RunResult page = format_page(man, language, "C");
    ASSERT_EQ(page.exit_status, 0) << page.err;
    expect_quotes_the_dialogue(trimmed_lines(page.out));
  }
}

}  // namespace
}  // namespace jdtest
