/*
 * Decodes typed bytes to wide characters and encodes the edited line back. The decoder tries its
 * gathered bytes anew with each one added; a sequence that fails gives up only its first byte, as
 * a low surrogate, and queues the rest. Encoding subtracts the same surrogate base, so both
 * directions depend on that one mapping.
 */
#include "platform/posix/terminal/typed_characters.h"

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "platform/posix/terminal/editor_library.h"

namespace jd::platform {
namespace {

// A byte that stands for itself is kept as a character of the low surrogate area, which no
// character set decodes to.
constexpr wchar_t kByteOfItsOwn = 0xDC00;

wchar_t standing_for_itself(char byte) {
  return static_cast<wchar_t>(kByteOfItsOwn + static_cast<unsigned char>(byte));
}

bool stands_for_a_byte(wchar_t character) {
  return character >= kByteOfItsOwn && character <= kByteOfItsOwn + 0xFF;
}

}  // namespace

locale_t typed_characters_locale() {
  const EditorSystemCalls* calls = editor_system_calls();
  if (calls == nullptr) return nullptr;
  locale_t user = ::newlocale(LC_CTYPE_MASK, "", nullptr);
  if (user != nullptr && std::strcmp(calls->nl_langinfo_l(CODESET, user), "ANSI_X3.4-1968") != 0)
    return user;
  if (user != nullptr) ::freelocale(user);
  return ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
}

bool CharacterDecoder::add(char byte, wchar_t& character) {
  pending_.push_back(byte);
  // pending_ alone carries an unfinished character between calls: the state starts afresh because
  // all its bytes are decoded again.
  std::mbstate_t state{};
  std::size_t used =
      editor_system_calls()->mbrtowc(&character, pending_.data(), pending_.size(), &state);
  if (used == static_cast<std::size_t>(-2)) return false;
  if (used == static_cast<std::size_t>(-1)) {
    character = standing_for_itself(pending_.front());
    // In front, since these bytes were typed before those still queued. In UTF-8, E2 then 41 gives
    // 0xDCE2 now and queues 41, decoded next as A.
    given_back_.insert(0, pending_, 1);
  }
  pending_.clear();
  return true;
}

char CharacterDecoder::take_given_back() {
  char byte = given_back_.front();
  given_back_.erase(0, 1);
  return byte;
}

std::string encode_characters(const wchar_t* characters, std::size_t count) {
  const EditorSystemCalls& calls = *editor_system_calls();
  std::string bytes;
  std::mbstate_t state{};
  char encoded[MB_LEN_MAX];
  for (std::size_t i = 0; i < count; ++i) {
    if (stands_for_a_byte(characters[i])) {
      bytes.push_back(static_cast<char>(characters[i] - kByteOfItsOwn));
      continue;
    }
    std::size_t length = calls.wcrtomb(encoded, characters[i], &state);
    if (length == static_cast<std::size_t>(-1)) {
      // A failed wcrtomb leaves the state unspecified, so the next character gets a fresh one.
      state = std::mbstate_t{};
      continue;
    }
    bytes.append(encoded, length);
  }
  return bytes;
}

}  // namespace jd::platform
