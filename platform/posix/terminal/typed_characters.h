// The bytes typed on a terminal as the characters that the line editor edits, and the
// edited characters back as bytes. A byte that is no character of the character set stands
// for itself, so that an edited line holds exactly the bytes that were typed, whatever the
// terminal sends.
#pragma once

#include <locale.h>

#include <cstddef>
#include <string>

namespace jd::platform {

// The character set to decode typed bytes in: the user's (LC_ALL, LC_CTYPE, LANG); UTF-8
// where that is plain ASCII, as in the C locale. Nullptr when neither can be had. The
// functions below decode and encode in the calling thread's locale (uselocale), with the C
// library's functions of editor_library.h, which the editor finds before it starts.
locale_t typed_characters_locale();

class CharacterDecoder {
 public:
  // Adds the next byte; true when it completes a character, which is then in `character`.
  // A byte that cannot begin or continue a character becomes a character of its own, and
  // the bytes that followed it are given back to be decoded again.
  bool add(char byte, wchar_t& character);

  // Bytes given back are decoded before any new byte is read.
  bool has_given_back() const { return !given_back_.empty(); }
  char take_given_back();

 private:
  std::string pending_;     // the beginning of a character
  std::string given_back_;  // bytes to decode again, in order
};

// The bytes of `count` characters as the decoder made them: each byte that stood for
// itself is that byte again; a character that the character set cannot write is left out.
std::string encode_characters(const wchar_t* characters, std::size_t count);

}  // namespace jd::platform
