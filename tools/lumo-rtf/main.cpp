// lumo-rtf: looks into an RTF page as the player reads it.
//   lumo-rtf text FILE               the plain text as the player sees it
//   lumo-rtf html FILE               the document as HTML
//   lumo-rtf png FILE OUT.png [WIDTH] the page rendered as the player shows it (offscreen)
//
// The text comes from the reader's core alone (no Qt, no display), so the program starts as fast
// as a small C tool. html and png need the page's document: lumo-rtf-render, installed beside
// this program, does them.
#include "platform/program/ProgramInfo.h"
#include "platform/rtf/core/RtfTextSink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kUsageText = "usage: lumo-rtf text FILE\n"
                               "       lumo-rtf html FILE\n"
                               "       lumo-rtf png FILE OUT.png [WIDTH]\n";

int Usage()
{
    std::fputs(kUsageText, stderr);
    return 2;
}

bool ReadAll(const char *path, std::string *out)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            close(fd);
        std::fprintf(stderr, "lumo-rtf: cannot read %s\n", path);
        return false;
    }
    out->resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (;;) {
        if (got == out->size())
            out->resize(out->size() * 2 + 4096);  // a file still growing
        const ssize_t n = read(fd, out->data() + got, out->size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            std::fprintf(stderr, "lumo-rtf: cannot read %s\n", path);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    out->resize(got);
    close(fd);
    return true;
}

// Runs lumo-rtf-render from this program's folder with the same arguments.
int Render(char **argv)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = "lumo-rtf-render";
    if (n > 0) {
        self[n] = '\0';
        std::string dir(self);
        path = dir.substr(0, dir.rfind('/') + 1) + "lumo-rtf-render";
    }
    argv[0] = path.data();
    execv(path.c_str(), argv);
    std::fprintf(stderr, "lumo-rtf: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (const int answered = lumo::program::AnswerHelpOrVersion(argc, argv, "lumo-rtf", kUsageText); answered >= 0)
        return answered;
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    if (command == "text") {
        std::string data;
        if (!ReadAll(argv[2], &data))
            return 1;
        std::string out = lumo::rtf::ToUtf8(lumo::rtf::RtfToText(data));
        out.push_back('\n');
        if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "lumo-rtf: cannot write the text\n");
            return 1;
        }
        return 0;
    }
    if (command == "html" || command == "png")
        return Render(argv);
    return Usage();
}
