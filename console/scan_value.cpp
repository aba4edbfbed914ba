/*
 * Finds the next value in the input records and describes it in the unit's ValueScan. The scan
 * skips separators, reading further records when one runs out, and then lets the first character
 * and the item's kind choose how the value is collected. Numbers and logical values stay in the
 * record buffer, so they must be used before another record is read; texts are copied to the value
 * buffer, which must have been obtained beforehand. The position is kept in the unit, and each
 * scan goes on where the last one stopped.
 */
#include "console/scan_value.h"

#include <new>
#include <string_view>

#include "console/decimal_number.h"
#include "console/integer_conversion.h"
#include "console/read_record.h"

namespace jd {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_logical_letter(char c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }
bool is_quote(char c) { return c == '\'' || c == '"'; }

// The characters allowed in a numeric value, and the order they may come in.
bool is_well_formed_number(std::string_view value) {
  // Passes 12, -.5, 1.5E+3 and 1+5; refuses a lone point, +-5, E5 and 1E+. A bare letter at the
  // end, as in 1E, is let through.
  bool point = false;
  bool letter = false;
  bool sign = false;
  bool digit_since_sign = false;  // since the start, or since the last sign
  for (char c : value) {
    if (is_digit(c)) {
      digit_since_sign = true;
    } else if (is_sign(c)) {
      if (sign && !digit_since_sign) return false;  // a sign right behind a sign
      sign = true;
      digit_since_sign = false;
    } else if (c == '.') {
      if (point) return false;
      point = true;
    } else if (is_exponent_letter(c)) {
      // The exponent letter needs a digit before it, and a sign starts that requirement anew: -E5
      // fails.
      if (letter || !digit_since_sign) return false;
      letter = true;
    } else {
      return false;
    }
  }
  return digit_since_sign;
}

bool has_integer_form(std::string_view value) {
  for (char c : value)
    if (c == '.' || is_exponent_letter(c)) return false;
  return true;
}

// One more character of a text value into the value buffer; a 2050th is refused.
RuntimeCondition append_text(char* value_buffer, char c, std::size_t& length) {
  if (length == kLongestText) return condition::kSyntaxError;
  value_buffer[length++] = c;
  return kNoCondition;
}

class Scanner {
 public:
  explicit Scanner(UnitBlock& unit) : unit_(unit), in_(unit.input), scan_(unit.input.scan) {}

  // Step 1 then steps 2 and 3; an opening parenthesis before a number is passed.
  RuntimeCondition find_value(ItemKind kind, bool after_count) {
    // Right behind a repeat count nothing is skipped, since the value must touch the asterisk.
    // Once a parenthesis has been passed, blanks and record ends may follow it. For a text item
    // the parenthesis is an ordinary character.
    for (bool skip = !after_count;; skip = true) {
      if (skip) {
        if (RuntimeCondition failure = skip_separators(); failure != kNoCondition) return failure;
      }
      if (kind == ItemKind::Text || current() != '(') return take_value(kind, after_count);
      scan_.opened_complex = true;
      ++in_.position;
    }
  }

  // Checks the second number without storing it. After (1.5 the rest " ,-2.5E3)" is passed.
  // Nothing may stand between the comma and the number, digits are required on both sides of a
  // point, and the exponent takes no sign.
  RuntimeCondition complex_rest() {
    if (RuntimeCondition failure = skip_to_comma(); failure != kNoCondition) return failure;
    if (at_record_end() || current() != ',') return condition::kSyntaxError;
    ++in_.position;
    if (!at_record_end() && is_sign(current())) ++in_.position;
    if (!pass_digits()) return condition::kSyntaxError;
    if (!at_record_end() && current() == '.') {
      ++in_.position;
      if (!pass_digits()) return condition::kSyntaxError;
    }
    if (!at_record_end() && is_exponent_letter(current())) {
      ++in_.position;
      if (!pass_digits()) return condition::kSyntaxError;
    }
    if (at_record_end() || current() != ')') return condition::kSyntaxError;
    ++in_.position;
    return kNoCondition;
  }

 private:
  bool at_record_end() const { return in_.position >= in_.record_end; }
  // Needs at_record_end() to be false: beyond the record's end the buffer holds bytes that are not
  // part of it.
  char current() const { return in_.record[in_.position]; }
  char next() const {
    // A line feed stands for the record's end, so a point in the last column is not taken for the
    // start of a logical value.
    return in_.position + 1 < in_.record_end ? in_.record[in_.position + 1] : '\n';
  }

  RuntimeCondition skip_separators() {
    // Loops because the record just read may itself be empty or blank.
    for (;;) {
      while (!at_record_end() && (current() == ' ' || current() == '\t' || current() == '\n'))
        ++in_.position;
      if (!at_record_end()) return kNoCondition;
      if (RuntimeCondition failure = read_record(unit_); failure != kNoCondition) return failure;
    }
  }

  RuntimeCondition skip_to_comma() {
    for (;;) {
      while (!at_record_end() && (current() == ' ' || current() == '\t')) ++in_.position;
      if (!at_record_end()) return kNoCondition;
      if (RuntimeCondition failure = read_record(unit_); failure != kNoCondition) return failure;
    }
  }

  bool pass_digits() {
    std::size_t start = in_.position;
    while (!at_record_end() && is_digit(current())) ++in_.position;
    return in_.position > start;
  }

  // The digits from the current position end with an asterisk: a repeat count.
  bool starts_repeat_form() const {
    // Looks ahead without moving the position, so that 12ab is still collected whole as a text,
    // while 12*'ab' is taken as a count.
    std::size_t i = in_.position;
    while (i < in_.record_end && is_digit(in_.record[i])) ++i;
    return i > in_.position && i < in_.record_end && in_.record[i] == '*';
  }

  // The character that ends a number, a logical value or an undelimited text is left unread. With
  // 5,7 the position rests on the comma after the 5, and a scan started there would find a null
  // value.
  RuntimeCondition take_value(ItemKind kind, bool after_count) {
    const char lead = current();
    if (lead == ',') {
      ++in_.position;
      scan_.value_class = ValueClass::Null;
      return kNoCondition;
    }
    // The slash is not passed, so a further scan from here finds it again.
    if (lead == '/') {
      scan_.value_class = ValueClass::Slash;
      return kNoCondition;
    }
    // Tested before the item's kind: a quoted text is collected even for a numeric item, and
    // store_value then refuses it.
    if (is_quote(lead)) return collect_delimited_text(lead);
    if (kind == ItemKind::Text) {
      if (starts_repeat_form()) return collect_number(after_count);
      return collect_undelimited_text();
    }
    if (lead == ')') return condition::kSyntaxError;
    if (lead == '.' && is_logical_letter(next())) {
      ++in_.position;
      return collect_logical();
    }
    if (is_logical_letter(lead)) return collect_logical();
    return collect_number(after_count);
  }

  RuntimeCondition collect_logical() {
    // Just the first letter counts; T, TRUE and .TRUE. all give T, and the rest is passed over up
    // to a separator.
    scan_.value = in_.record.data() + in_.position;
    scan_.value_length = 1;
    scan_.value_class = ValueClass::Logical;
    while (!at_record_end() && !ends_logical(current())) ++in_.position;
    return kNoCondition;
  }
  static bool ends_logical(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == ',' || c == '/' || c == ')';
  }

  RuntimeCondition collect_number(bool after_count) {
    const std::size_t start = in_.position;
    while (!at_record_end() && !ends_number(current())) ++in_.position;
    std::string_view value(in_.record.data() + start, in_.position - start);
    const bool repeat = !at_record_end() && current() == '*';
    if (repeat) ++in_.position;  // the asterisk belongs to the value and ends it
    if (!is_well_formed_number(value)) return condition::kSyntaxError;
    // A second count is refused, so 2*3*4 is a syntax error and the recursion through take_repeat
    // goes one level deep.
    if (repeat) return after_count ? condition::kSyntaxError : take_repeat(value);
    scan_.value = value.data();
    scan_.value_length = value.size();
    scan_.value_class = ValueClass::Numeric;
    scan_.integer_form = has_integer_form(value);
    return kNoCondition;
  }
  static bool ends_number(char c) {
    return c == ' ' || c == '\t' || c == ')' || c == ',' || c == '/' || c == '*';
  }

  // r* is a null value; r*value takes the value, classified as for an integer item.
  RuntimeCondition take_repeat(std::string_view count) {
    if (convert_integer(count, scan_.repeat_count) != kNoCondition)
      return condition::kConversionError;
    if (at_record_end() || current() == ' ' || current() == '\t' || current() == ',') {
      // The comma after a bare count, as in 3*, is passed here; left in place, it would count as
      // one more null value.
      if (!at_record_end() && current() == ',') ++in_.position;
      scan_.value_class = ValueClass::Null;
      return kNoCondition;
    }
    // Even a text item is scanned as an integer here: 2*'ab' gives a text, but 2*ab is a syntax
    // error.
    return find_value(ItemKind::Integer, /*after_count=*/true);
  }

  void set_text(ValueClass value_class, std::size_t length) {
    scan_.value = in_.value_buffer.get();
    scan_.value_length = length;
    scan_.value_class = value_class;
  }

  // Two delimiters in a row stand for one; the text may go on over record ends, which
  // add nothing to it.
  RuntimeCondition collect_delimited_text(char delimiter) {
    ++in_.position;
    std::size_t length = 0;
    for (;;) {
      if (at_record_end()) {
        if (RuntimeCondition failure = read_record(unit_); failure != kNoCondition) return failure;
        continue;
      }
      char c = current();
      ++in_.position;
      if (c == delimiter) {
        // A delimiter in the last column closes the text, even when the next record begins with
        // another one. 'it''s' gives the four characters it's, and '' gives an empty text.
        if (at_record_end() || current() != delimiter) break;
        ++in_.position;
      }
      if (RuntimeCondition failure = append_text(in_.value_buffer.get(), c, length);
          failure != kNoCondition)
        return failure;
    }
    set_text(ValueClass::DelimitedText, length);
    return kNoCondition;
  }

  RuntimeCondition collect_undelimited_text() {
    std::size_t length = 0;
    // Unlike a delimited text, this one stops at the record's end, and a quote inside it is an
    // ordinary character.
    while (!at_record_end() && !ends_undelimited(current())) {
      if (RuntimeCondition failure = append_text(in_.value_buffer.get(), current(), length);
          failure != kNoCondition)
        return failure;
      ++in_.position;
    }
    set_text(ValueClass::UndelimitedText, length);
    return kNoCondition;
  }
  static bool ends_undelimited(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == ',' || c == '/' || c == '\0';
  }

  UnitBlock& unit_;
  InputFields& in_;
  ValueScan& scan_;
};

}  // namespace

RuntimeCondition obtain_value_buffer(InputFields& in) {
  // Must succeed before a text is scanned, because append_text writes through this pointer
  // unchecked.
  if (in.value_buffer == nullptr) in.value_buffer.reset(new (std::nothrow) char[kValueBufferSize]);
  return in.value_buffer == nullptr ? condition::kNoMemory : kNoCondition;
}

void scan_value(UnitBlock& unit, ItemKind kind) {
  ValueScan& scan = unit.input.scan;
  RuntimeCondition failure = Scanner(unit).find_value(kind, /*after_count=*/false);
  // Success leaves an earlier pending condition in place. After a failure the value fields may be
  // left from before, so pending has to be looked at first.
  if (failure != kNoCondition) scan.pending = failure;
}

RuntimeCondition scan_complex_rest(UnitBlock& unit) { return Scanner(unit).complex_rest(); }

}  // namespace jd
