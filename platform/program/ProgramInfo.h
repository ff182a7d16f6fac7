#pragma once
// --help and --version, answered the one way by every LUMO program before it does anything
// else: no window, no settings store, no file is opened, so both work without a display and
// change nothing. Plain C++: the tools that link no Qt answer them the same way.
namespace lumo::program {

enum class Arguments { Taken, None };

// When the first argument is "--help" or "-h": prints usage (which starts "usage: NAME")
// and the lines for --help and --version on standard output and returns 0. "--version":
// prints "NAME (LUMO) VERSION" and returns 0. Only the first argument counts, so "--help" as
// data further on stays data. A program that takes no arguments (Arguments::None) answers
// any other argument with its usage on standard error and 2. Otherwise returns -1 and the
// program goes on.
int AnswerHelpOrVersion(int argc, char **argv, const char *name, const char *usage,
                        Arguments arguments = Arguments::Taken);

// A command line the program cannot take: "NAME: what" and the usage on standard error;
// returns 2, the exit status of a usage error.
int UsageError(const char *name, const char *what, const char *usage);

// The same for a program whose usage is long: "NAME: what" and a pointer to "NAME --help" on
// standard error; returns 2.
int UsageHint(const char *name, const char *what);

// A failure the program reports before it ends: "NAME: what" on standard error.
void PrintError(const char *name, const char *what);

// The version of the LUMO programs ("1.2.0").
const char *Version();

}  // namespace lumo::program
