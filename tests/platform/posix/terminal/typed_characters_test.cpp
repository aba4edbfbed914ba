// The bytes typed on a terminal become the characters the line editor moves over, and the
// edited characters become exactly those bytes again, whatever the terminal sent.
#include "platform/posix/terminal/typed_characters.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

namespace jd::platform {
namespace {

class InUtf8 : public ::testing::Test {
 protected:
  void SetUp() override {
    utf8_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(utf8_, nullptr) << "the C.UTF-8 locale is missing";
    previous_ = uselocale(utf8_);
  }
  void TearDown() override {
    if (utf8_ == nullptr) return;
    uselocale(previous_);
    freelocale(utf8_);
  }

 private:
  locale_t utf8_ = nullptr;
  locale_t previous_ = nullptr;
};

// Decodes as the editor reads: bytes given back are decoded before the next byte.
std::wstring decode(const std::string& bytes) {
  CharacterDecoder decoder;
  std::wstring characters;
  wchar_t character = 0;
  for (char byte : bytes) {
    if (decoder.add(byte, character)) characters.push_back(character);
    while (decoder.has_given_back())
      if (decoder.add(decoder.take_given_back(), character)) characters.push_back(character);
  }
  return characters;
}

struct TypedCase {
  const char* name;
  std::string bytes;
  std::size_t characters;  // how many the editor moves over
  std::string last;        // the last character, when it is one byte
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class TypedBytes : public InUtf8, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedBytes, AreCharactersThatGiveBackTheSameBytes) {
  const TypedCase& c = GetParam();
  std::wstring characters = decode(c.bytes);
  EXPECT_EQ(characters.size(), c.characters);
  if (!c.last.empty()) {
    ASSERT_FALSE(characters.empty());
    EXPECT_EQ(characters.back(), static_cast<wchar_t>(c.last[0]));
  }
  EXPECT_EQ(encode_characters(characters.data(), characters.size()), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TypedBytes,
    ::testing::Values(TypedCase{"digits", "2007", 4, "7"},
                      TypedCase{"accented_letter", "s\xC3\xAC", 2, ""},
                      TypedCase{"latin1_byte", "2007\xEC\r", 6, "\r"},
                      // a character begun and cut short: Enter still counts as Enter
                      TypedCase{"cut_short_then_enter", "\xEC\r", 2, "\r"},
                      TypedCase{"cut_short_twice", "\xE2\x82\r", 3, "\r"},
                      TypedCase{"encoded_surrogate", "\xED\xB2\x80", 3, ""},
                      TypedCase{"lone_continuation",
                                "\x80"
                                "a",
                                2, "a"},
                      TypedCase{"nul_and_control_z", std::string("1\0\x1A", 3), 3, "\x1A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InUtf8, EveryByteAloneComesBackAsItself) {
  for (int value = 0; value < 256; ++value) {
    std::string byte(1, static_cast<char>(value));
    std::wstring characters = decode(byte + "\n");
    ASSERT_EQ(characters.size(), 2u) << value;
    EXPECT_EQ(encode_characters(characters.data(), characters.size()), byte + "\n") << value;
  }
}

// The user's character set where it is more than plain ASCII; UTF-8 where it is ASCII, so
// that typed letters such as ì are still decoded.
class TypedCharactersLocale : public ::testing::TestWithParam<const char*> {};

TEST_P(TypedCharactersLocale, IsTheUsersOrUtf8WhereTheUsersIsPlainAscii) {
  const char* saved = getenv("LC_ALL");
  std::string kept = saved != nullptr ? saved : "";
  setenv("LC_ALL", GetParam(), 1);
  locale_t chosen = typed_characters_locale();
  if (saved != nullptr)
    setenv("LC_ALL", kept.c_str(), 1);
  else
    unsetenv("LC_ALL");
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(nl_langinfo_l(CODESET, chosen), "UTF-8");
  freelocale(chosen);
}

INSTANTIATE_TEST_SUITE_P(UserLocales, TypedCharactersLocale,
                         ::testing::Values("C", "POSIX", "C.UTF-8"), [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace jd::platform
