#include "runtime/help_and_version.h"

#include <string_view>

#include "platform/file_io.h"
#include "platform/handle.h"
#include "platform/process.h"

// The version of the CMake project, given by the build.
#ifndef JDCONVERT_VERSION
#error "JDCONVERT_VERSION must name the program's version"
#endif

namespace jd {
namespace {

// Apostrophes in place of accents, as in the dialogue: the text reads alike on every terminal.
constexpr std::string_view kHelp =
    "Uso: jdconvert [--help | --version]\n"
    "\n"
    "Chiede una data e un'ora civili (anno, mese, giorno, ora, minuto, secondo)\n"
    "e stampa il giorno giuliano di quell'istante. Le date prima del 15 ottobre\n"
    "1582 sono del calendario giuliano, le altre del calendario gregoriano.\n"
    "Le risposte, una per riga, vengono dallo standard input: un terminale,\n"
    "un file o una pipe. Ogni altro argomento viene ignorato.\n"
    "\n"
    "Variabili d'ambiente:\n"
    "  FOR_READ                        file o dispositivo delle risposte\n"
    "  FOR_PRINT                       file o dispositivo del dialogo\n"
    "  FORT_BUFFERED                   il dialogo raccolto in un buffer\n"
    "  FOR_DIAGNOSTIC_LOG_FILE         file a cui aggiungere i rapporti di errore\n"
    "  FOR_DISABLE_DIAGNOSTIC_DISPLAY  nessun rapporto sullo standard error\n"
    "  FORT0                           file a cui aggiungere lo standard error\n"
    "  FOR_DISABLE_STACK_TRACE         i rapporti senza traceback\n"
    "  FOR_ENABLE_VERBOSE_STACK_TRACE  un traceback dettagliato\n"
    "  FOR_GENERATE_DEBUG_EXCEPTION    un errore grave diventa la condizione 169\n"
    "  mulqa_dump_flag                 fine anomala (stato 3) dopo un errore grave\n"
    "  vexlor_dump_flag                come mulqa_dump_flag\n"
    "  FOR__IS_DEBUGGER_PRESENT        un'interruzione per il debugger\n"
    "  FOR_IGNORE_EXCEPTIONS           eccezioni del programma lasciate al sistema\n"
    "  FOR_NOERROR_DIALOGS             nessun core dump dopo un arresto anomalo\n"
    "  FOR_RUN_FLAWED_PROCESSOR        avvio anche se il processore divide male\n"
    "Gli interruttori sono attivi quando il valore comincia per t, T, y o Y,\n"
    "o e' un numero diverso da zero.\n"
    "\n"
    "Il manuale completo: man jdconvert\n";

constexpr std::string_view kVersion = "jdconvert " JDCONVERT_VERSION "\n";

[[noreturn]] void write_and_end(std::string_view text) {
  const platform::Handle output = platform::standard_handle(platform::StandardStream::Output);
  platform::write_all(output, text.data(), text.size());
  platform::end_process(0);
}

}  // namespace

void answer_help_or_version(int argc, const char* const* argv) {
  if (argc != 2) return;
  const std::string_view argument = argv[1];
  if (argument == "--help") write_and_end(kHelp);
  if (argument == "--version") write_and_end(kVersion);
}

}  // namespace jd
