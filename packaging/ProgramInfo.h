#pragma once
// --help and --version, answered by every program before it does anything else: no window, no
// settings store, no file is opened, so both work without a display and change nothing.
#include <cstdio>
#include <cstring>

#ifndef LUMO_VERSION
#define LUMO_VERSION "unknown"
#endif

namespace lumo::program {

// When the first argument asks for help (--help, -h) or the version (--version), prints the
// answer on standard output and returns 0; otherwise returns -1 and the program goes on.
// Only the first argument counts, so "--help" as data further on stays data.
inline int AnswerHelpOrVersion(int argc, char **argv, const char *name, const char *help)
{
    if (argc < 2 || !argv[1])
        return -1;
    const char *a = argv[1];
    if (!std::strcmp(a, "--version")) {
        std::printf("%s (LUMO) %s\n", name, LUMO_VERSION);
        return 0;
    }
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
        std::fputs(help, stdout);
        std::printf("\n  --help       show this help and exit\n"
                    "  --version    show the version and exit\n");
        return 0;
    }
    return -1;
}

} // namespace lumo::program
