/*
 * Answers the parameters that ask for text instead of a run: one function finds out which text is
 * wanted, the other builds it. Both set up a fresh parser through DefineOptions, so the options
 * recognised and those listed in the help come from the same definitions. Recognition needs no
 * application object; the help text needs one for its usage line and makes a temporary one when
 * none exists. Nothing is printed here: the caller gets the text back.
 */
#include "app/ProgramOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <memory>
#include <string>

namespace {

// Shared by DefineOptions, which registers it, and InformationRequested, which asks whether it was
// set; both names lead to the same request.
const QCommandLineOption HelpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Print this help and exit."));
const QCommandLineOption VersionOption(QStringLiteral("version"),
                                       QStringLiteral("Print the program's name and version and exit."));

const QString ProgramName = QStringLiteral("vemrix");

QString VersionText()
{
  // Each arg fills the lowest marker still open, so the order of the calls matters: 1, 2 and 3
  // give "vemrix 1.2.3".
  return QStringLiteral("%1 %2.%3.%4")
      .arg(ProgramName)
      .arg(VEMRIX_VERSION_MAJOR)
      .arg(VEMRIX_VERSION_MINOR)
      .arg(VEMRIX_VERSION_PATCH);
}

// The parser knows the switches only to list them in the help; PlanBatch reads them.
void DefineOptions(QCommandLineParser& Parser)
{
  // "-bench" is one unknown word, not the letters b, e, n, c and h.
  Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  Parser.setApplicationDescription(
      QStringLiteral("Validates and benchmarks the 38 implementations of Vemrix, the polar form of the\n"
                     "sum of two complex numbers in polar form, in x87 extended, double and single\n"
                     "precision.\n"
                     "Without a switch it opens its window."));
  Parser.addOption(HelpOption);
  Parser.addOption(VersionOption);
  Parser.addOption(QCommandLineOption(
      QStringLiteral("B"),
      QStringLiteral("Run Benchmark All once, append its section to the benchmark report file, exit.")));
  // Option names are case-sensitive to the parser: -V sets this entry, not the version option, and
  // -v matches neither.
  Parser.addOption(QCommandLineOption(
      QStringLiteral("V"), QStringLiteral("Run Validate All once, append its section to the validation report file, "
                                          "exit (ignored with -B).")));
  Parser.addOption(QCommandLineOption(
      QStringLiteral("C"), QStringLiteral("Delete this machine's validation and benchmark report files first; "
                                          "alone it leaves the window open.")));
}

// What the parser's own help cannot say.
const char* const HelpNotes =
    "A switch is \"-\" or \"/\" and its letter, in any case: -b, /B and -B are the\n"
    "same; any other parameter is ignored. Without a display, or on one that cannot\n"
    "be opened (one line on standard error says so), -B and -V run on Qt's\n"
    "offscreen platform and print one progress line per candidate to standard\n"
    "error (a failed validation's with its reason). A run that completed ends with a\n"
    "summary on standard output: the report file's path, and per precision the\n"
    "fastest candidate with its total (lower is faster) and nanoseconds per call\n"
    "(-B), or the passed and failed counts (-V).\n"
    "\n"
    "Report files: Vemrix_<version>_Benchmark_<tag>.txt and\n"
    "Vemrix_<version>_Validation_<tag>.txt in the current directory, where the tag\n"
    "names the machine (vemrix-cli sysinfo prints it).\n"
    "\n"
    "Exit codes: 0 done; 1 a run without a display failed (the message goes to\n"
    "standard error); 2 no display for the window, or one that cannot be opened,\n"
    "and no run switch.\n";

}  // namespace

TInformationRequest InformationRequested(const TParameters& Parameters)
{
  QCommandLineParser Parser;
  DefineOptions(Parser);
  // The parser skips the first entry as the program's name; without it the first real parameter
  // would go unread.
  QStringList Arguments(ProgramName);
  for (const std::string& Parameter : Parameters) Arguments << QString::fromLocal8Bit(Parameter);
  // Unknown parameters are no error here: the switch rules ignore them.
  Parser.parse(Arguments);
  if (Parser.isSet(HelpOption)) return TInformationRequest::Help;
  if (Parser.isSet(VersionOption)) return TInformationRequest::Version;
  return TInformationRequest::None;
}

QString InformationText(TInformationRequest Request)
{
  // The version needs no parser and so no application object; any other request, None included,
  // gets the help.
  if (Request == TInformationRequest::Version) return VersionText() + u'\n';
  // The usage line names the program as the application object's first argument, so one
  // exists for the moment (no display needed) with the plain program name.
  std::unique_ptr<QCoreApplication> Application;
  // Qt allows one application object at a time, so an existing one is used as it is.
  if (!QCoreApplication::instance()) {
    // The application object keeps references to the count and the argument array, so these must
    // outlive it; static storage ensures that.
    static int Argc = 1;
    static char Name[] = "vemrix";
    static char* Argv[] = {Name, nullptr};
    Application = std::make_unique<QCoreApplication>(Argc, Argv);
  }
  QCommandLineParser Parser;
  DefineOptions(Parser);
  return Parser.helpText() + u'\n' + QString::fromUtf8(HelpNotes);
}
