/*
 * Answers the questions a command line can ask of a program, using C stdio alone. Requested help
 * and a refused command line share one printing routine, and the integers handed back are exit
 * statuses, except -1, which means nothing was answered.
 */
#include "platform/program/ProgramInfo.h"

#include <cstdio>
#include <cstring>

#ifndef LUMO_VERSION
#define LUMO_VERSION "unknown"
#endif

namespace lumo::program {

namespace {
void PrintUsage(const char *usage, std::FILE *to)
{
    std::fputs(usage, to);
    const size_t n = std::strlen(usage);
    // A usage text without a final newline gets one, so the option lines still follow a blank
    // line. The n > 0 test comes first because n - 1 would wrap for an empty text.
    if (n > 0 && usage[n - 1] != '\n')
        std::fputc('\n', to);
    std::fputs("\n  --help       show this help and exit\n"
               "  --version    show the version and exit\n",
               to);
}
}  // namespace

const char *Version() { return LUMO_VERSION; }

int UsageError(const char *name, const char *what, const char *usage)
{
    std::fprintf(stderr, "%s: %s\n", name, what);
    PrintUsage(usage, stderr);
    return 2;
}

int UsageHint(const char *name, const char *what)
{
    PrintError(name, what);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", name);
    return 2;
}

void PrintError(const char *name, const char *what) { std::fprintf(stderr, "%s: %s\n", name, what); }

int AnswerHelpOrVersion(int argc, char **argv, const char *name, const char *usage, Arguments arguments)
{
    // A bare command line is not a usage error, even under Arguments::None.
    if (argc < 2 || !argv[1])
        return -1;
    const char *a = argv[1];
    if (!std::strcmp(a, "--version")) {
        std::printf("%s (LUMO) %s\n", name, LUMO_VERSION);
        std::fflush(stdout);
        return 0;
    }
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
        PrintUsage(usage, stdout);
        std::fflush(stdout);
        return 0;
    }
    if (arguments == Arguments::None) {
        PrintUsage(usage, stderr);
        return 2;
    }
    return -1;
}

}  // namespace lumo::program
