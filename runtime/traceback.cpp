#include "runtime/traceback.h"

#include "platform/files/full_path.h"
#include "platform/processor/machine_registers.h"
#include "platform/signals/fault_guard.h"
#include "runtime/environment_switch.h"
#include "runtime/traceback_registers.h"

namespace jd {
namespace {

constexpr const char* kUnknown = "Unknown";

// The file name and extension of a module, without its drive and directories.
const char* image_name(const char* module_path) {
  if (module_path == nullptr) return kUnknown;
  const char* name = module_path;
  for (const char* c = module_path; *c != '\0'; ++c)
    if (platform::ends_directory_part(*c)) name = c + 1;
  return *name == '\0' ? kUnknown : name;
}

// An address in as many hexadecimal digits as it needs, at least 8: an unsigned long long is
// as wide as an address on every system (a long is 32 bits on 64-bit Windows).
unsigned long long as_hex(std::uintptr_t address) { return address; }

// Frame formatting: false when the walk stops before this frame.
bool append_table_frame(unsigned index, const platform::StackFrame& frame, ReportBuffer& buffer) {
  if (index >= kTableFrameLimit) return false;
  if (index == 0)
    buffer.append_formatted("%-19.19s%-10.10s%-19.19s%-12.12s%-19.19s\n", "Image", "PC", "Routine",
                            "Line", "Source");
  buffer.append_formatted("%-17.17s  %8.8llX  %-17.17s  %10.10s  %s\n",
                          image_name(frame.module_path), as_hex(frame.instruction_address),
                          kUnknown, kUnknown, kUnknown);
  return true;
}

bool append_verbose_frame(unsigned index, const platform::StackFrame& frame, ReportBuffer& buffer) {
  constexpr const char* kFlat = "AddrModeFlat";
  return buffer.append_formatted_if_fits(
      "\n\n--------- Frame # %u ---------------------------------------\n\n"
      "Image:         %s\nRoutine name:  %s\nSource file:   %s\nLine number:   %s\n\n"
      "Info from StackFrame is:\n\n"
      "PC.Offset:      %8.8llX  PC.Segment:      %4.4X  PC.Mode:      %s\n"
      "Return.Offset:  %8.8llX  Return.Segment:  %4.4X  Return.Mode:  %s\n"
      "Frame.Offset:   %8.8llX  Frame.Segment:   %4.4X  Frame.Mode:   %s\n"
      "Stack.Offset:   %8.8llX  Stack.Segment:   %4.4X  Stack.Mode:   %s\n"
      "\n"
      "Params[0]:      %8.8llX  Params[1]:   %8.8llX\n"
      "Params[2]:      %8.8llX  Params[3]:   %8.8llX\n"
      "\n",
      index, frame.module_path != nullptr ? frame.module_path : kUnknown, kUnknown, kUnknown,
      kUnknown, as_hex(frame.instruction_address), 0u, kFlat, as_hex(frame.return_address), 0u,
      kFlat, as_hex(frame.frame_pointer), 0u, kFlat, as_hex(frame.stack_pointer), 0u, kFlat,
      as_hex(frame.parameters[0]), as_hex(frame.parameters[1]), as_hex(frame.parameters[2]),
      as_hex(frame.parameters[3]));
}

// The part of the traceback that a fault can cut short: the context dump and the walk.
struct Walk {
  // The object belongs to write_traceback and is reached by pointer, so what the walk recorded
  // before a fault can still be read after it.
  FrameSource* frames;
  const TracebackStyle* style;
  ReportBuffer* buffer;
  bool program_image_seen = false;
  bool could_not_step = false;
};

void walk_frames(void* data) {
  Walk& w = *static_cast<Walk*>(data);
  if (w.style->verbose) {
    if (w.style->exception_context)
      append_exception_context_dump(platform::read_machine_registers(w.style->machine_context),
                                    *w.buffer);
    w.buffer->append("\n\nTraceback symbolic or hex stack dump follows:\n\n");
  }
  for (unsigned index = 0;; ++index) {
    platform::StackFrame frame;
    if (!w.frames->step(frame)) {
      // Tells a failed step apart from the other ends of the walk; the caller passes it on in
      // TracebackEnd.
      w.could_not_step = true;
      return;
    }
    bool listed = w.style->verbose ? append_verbose_frame(index, frame, *w.buffer)
                                   : append_table_frame(index, frame, *w.buffer);
    if (!listed) return;
    // Comes after the check above, so a frame that was not listed does not count.
    w.program_image_seen = w.program_image_seen || frame.in_program_image;
    // A zero return address marks the outermost frame, which is listed before the walk ends
    // normally.
    if (frame.return_address == 0) return;
  }
}

// Lets write_traceback work on the FrameSource interface while the frames come from the platform's
// walker. It holds a reference, so the walk must outlive it.
class PlatformFrames : public FrameSource {
 public:
  explicit PlatformFrames(platform::StackWalk& walk) : walk_(walk) {}
  bool step(platform::StackFrame& frame) override { return walk_.step(frame); }

 private:
  platform::StackWalk& walk_;
};

}  // namespace

TracebackEnd write_traceback(FrameSource& frames, const TracebackStyle& style,
                             ReportBuffer& buffer) {
  Walk walk{&frames, &style, &buffer};
  // A false result means that a fault cut the walk short; the frames already appended stay in the
  // buffer, and this message follows them.
  if (!platform::run_guarded_against_faults(walk_frames, &walk))
    buffer.append("\nStack trace terminated abnormally.\n");
  if (walk.program_image_seen)
    buffer.append("\nIncrementally linked image--PC correlation disabled.\n");
  return {walk.could_not_step};
}

void append_traceback(const platform::ExceptionContext* context, ReportBuffer& buffer) {
  platform::StackWalk walk(context);
  if (!walk.available()) return;
  PlatformFrames frames(walk);
  TracebackStyle style;
  style.verbose = environment_switch("FOR_ENABLE_VERBOSE_STACK_TRACE");
  style.exception_context = context != nullptr;
  style.machine_context = context != nullptr ? context->machine_context : nullptr;
  // This line end goes straight to standard output and is not part of the report in the buffer.
  if (write_traceback(frames, style, buffer).walker_could_not_step)
    platform::write_line_end_to_standard_output();
}

}  // namespace jd
