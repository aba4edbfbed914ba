// The transcripts of tests/e2e/dialogue_transcript.h, played to jdconvert.exe.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "dialogue_transcript.h"
#include "windows_run.h"

namespace jdwin {

using jdtest::banner_bytes;
using jdtest::Conversation;
using jdtest::field;
using jdtest::record;
namespace says = jdtest::says;

// Runs the program with the conversation's answers on its standard input.
inline Result converse(const Conversation& c, Input input = Input::Pipe,
                       Output output = Output::Pipe,
                       std::map<std::string, std::string> environment = {}) {
  Launch r;
  r.input = c.input();
  r.input_kind = input;
  r.output_kind = output;
  r.environment = std::move(environment);
  return run(r);
}

}  // namespace jdwin
