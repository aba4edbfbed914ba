#include "runtime/help_and_version.h"

#include <string_view>

#include "platform/files/file_io.h"
#include "platform/files/handle.h"
#include "platform/process/process_ending.h"

// The version of the CMake project, given by the build.
#ifndef JDCONVERT_VERSION
#error "JDCONVERT_VERSION must name the program's version"
#endif

namespace jd {
namespace {

// Apostrophes in place of accents, as in the dialogue: the program never learns the
// terminal's character set, and a UTF-8 accented letter on a terminal of another set would
// show as two wrong characters; an apostrophe reads alike on every terminal.
constexpr std::string_view kHelp =
    "Uso: jdconvert [--help | --version]\n"
    "\n"
    "Chiede una data e un'ora civili (anno, mese, giorno, ora, minuto, secondo)\n"
    "e stampa il giorno giuliano di quell'istante. Le date prima del 15 ottobre\n"
    "1582 sono del calendario giuliano, le altre del calendario gregoriano.\n"
    "Le risposte, una per riga, vengono dallo standard input: un terminale,\n"
    "un file o una pipe. Qualsiasi altro argomento, o piu' di un argomento,\n"
    "viene ignorato e il dialogo comincia.\n"
    "\n"
    "Variabili d'ambiente con il nome di un file o di un dispositivo:\n"
    "  FOR_READ                        le risposte\n"
    "  FOR_PRINT                       il dialogo\n"
    "  FOR_DIAGNOSTIC_LOG_FILE         file su cui accodare le segnalazioni\n"
    "  FORT0                           file su cui accodare il flusso degli errori\n"
    "\n"
    "Interruttori, attivi quando il valore comincia per t, T, y o Y, o e' fatto\n"
    "solo di cifre decimali non tutte zero (1, 007; non -1, +1, 2.5, no, on):\n"
    "  FORT_BUFFERED                   il dialogo raccolto in un buffer\n"
    "  FOR_DISABLE_DIAGNOSTIC_DISPLAY  nessuna segnalazione sullo standard error\n"
    "  FOR_DISABLE_STACK_TRACE         le segnalazioni senza traceback\n"
    "  FOR_ENABLE_VERBOSE_STACK_TRACE  un traceback dettagliato\n"
    "  FOR_GENERATE_DEBUG_EXCEPTION    ogni condizione grave diventa la 169\n"
    "  mulqa_dump_flag                 fine anomala (stato 3) dopo ogni\n"
    "                                  condizione grave\n"
    "  vexlor_dump_flag                come mulqa_dump_flag\n"
    "  FOR__IS_DEBUGGER_PRESENT        un'interruzione per il debugger\n"
    "  FOR_IGNORE_EXCEPTIONS           eccezioni del programma lasciate al sistema\n"
    "  FOR_NOERROR_DIALOGS             nessun core dump dopo un arresto anomalo\n"
    "  FOR_RUN_FLAWED_PROCESSOR        avvio anche se il processore non supera il\n"
    "                                  controllo della divisione\n"
    "\n"
    "Il manuale completo: man jdconvert (in italiano: man -L it jdconvert)\n";

// The macro has to expand to a quoted string, because the pieces are joined as adjacent literals:
// "1.2" gives "jdconvert 1.2" and a line feed, while a bare 1.2 would not compile.
constexpr std::string_view kVersion = "jdconvert " JDCONVERT_VERSION "\n";

// Takes the length from the view, so the text needs no terminating zero. Since this does not
// return, the caller needs no else between its two tests.
[[noreturn]] void write_and_end(std::string_view text) {
  const platform::Handle output = platform::standard_handle(platform::StandardStream::Output);
  platform::write_all(output, text.data(), text.size());
  platform::end_process(0);
}

}  // namespace

void answer_help_or_version(int argc, const char* const* argv) {
  // The count includes the program's name, so 2 means one argument. The test also guards the next
  // line: with no argument, argv[1] is no string to build a view from.
  if (argc != 2) return;
  const std::string_view argument = argv[1];
  // The whole argument must match, case included: "--HELP" or "--help=1" falls through and is
  // ignored.
  if (argument == "--help") write_and_end(kHelp);
  if (argument == "--version") write_and_end(kVersion);
}

}  // namespace jd
