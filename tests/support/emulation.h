// What differs for a cross build's tests, which run the program under qemu-user.
#pragma once

namespace jdtest {

// qemu-user accepts a program's address-space limit (RLIMIT_AS) and applies none, since the
// limit would bind the emulator's own memory: an allocation that the limit should refuse
// goes on until the machine's memory is gone.
inline constexpr bool kAddressSpaceLimitsApply = !JDCONVERT_CROSS_BUILD;
inline constexpr const char* kWhyNoAddressSpaceLimit =
    "qemu-user applies no address-space limit (RLIMIT_AS) to the program it runs";

// qemu-user opens the program's own file when it starts it and keeps it open, on the lowest
// descriptor free: a standard descriptor closed for the program is that file in the program.
inline constexpr bool kStandardDescriptorsCanStartClosed = !JDCONVERT_CROSS_BUILD;
inline constexpr const char* kWhyNoClosedStandardDescriptor =
    "qemu-user keeps the program's own file open on the lowest free descriptor, so the "
    "program never starts with a standard descriptor closed";

// qemu-user never blocks SIGSEGV and SIGBUS in the threads it runs, as it needs them for
// itself: the kernel may then hand one that kill() sends to the process to a thread that
// blocks it in the program, where it stays, and the run never ends. On the machine itself it
// goes to the thread that does not block it.
inline constexpr bool kSentFaultSignalsArrive = !JDCONVERT_CROSS_BUILD;
inline constexpr const char* kWhySentFaultSignalsMayNotArrive =
    "qemu-user may hand a SIGSEGV or SIGBUS sent with kill() to a thread that blocks it in the "
    "program, where it stays";

// qemu-user starts a thread of its own before the program runs: under a limit of one thread
// (RLIMIT_NPROC for an unprivileged user) it cannot, and aborts before the program starts.
inline constexpr bool kOneThreadLimitsRunTheProgram = !JDCONVERT_CROSS_BUILD;
inline constexpr const char* kWhyNoOneThreadLimit =
    "qemu-user needs a thread of its own before the program starts, which a limit of one "
    "thread refuses";

// qemu-user keeps real-time signals for itself: sent to a program that has started a thread,
// some of them never reach it (SIGRTMIN + 1 for a two-thread program of a few lines, SIGRTMAX - 1
// and others for the program editing a line), and the run they should end goes on.
inline constexpr bool kEveryRealTimeSignalArrives = !JDCONVERT_CROSS_BUILD;

// qemu-user loads libraries of its own before the program starts: under a limit of four
// descriptors it cannot open them, and the program never runs.
inline constexpr bool kFewDescriptorsRunTheProgram = !JDCONVERT_CROSS_BUILD;

}  // namespace jdtest
