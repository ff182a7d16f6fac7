// lumo-swf: writes an uncompressed AVM1 Flash movie whose frames each send one command to the
// player through fscommand, for trying the Flash page and the command protocol.
//
//   lumo-swf OUT.swf [WIDTHxHEIGHT] [command=argument ...]
//
// Without commands the movie sends "size" with its own size and then "ModuleCode" "module1".
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void U16(Bytes &b, unsigned v) { b.push_back(v & 0xff); b.push_back((v >> 8) & 0xff); }
void U32(Bytes &b, std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff); }

// A RECT of 0..w, 0..h twips with 17 bits a field.
void Rect(Bytes &b, unsigned w, unsigned h)
{
    const unsigned n = 17;  // signed fields up to 65535 twips
    std::uint64_t bits = 0;
    int count = 0;
    auto put = [&](unsigned value, unsigned width) {
        for (int i = int(width) - 1; i >= 0; --i) {
            bits = (bits << 1) | ((value >> i) & 1u);
            if (++count == 8) { b.push_back(std::uint8_t(bits)); bits = 0; count = 0; }
        }
    };
    put(n, 5);
    put(0, n); put(w, n); put(0, n); put(h, n);
    if (count) put(0, 8 - count);
}

void Tag(Bytes &b, unsigned code, const Bytes &body)
{
    U16(b, (code << 6) | 0x3f);  // the long form, whatever the length
    U32(b, std::uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
}

// DoAction with ActionGetURL("FSCommand:" + command, argument): how AVM1 calls fscommand.
Bytes FsCommandAction(const std::string &command, const std::string &argument)
{
    Bytes payload;
    const std::string url = "FSCommand:" + command;
    payload.insert(payload.end(), url.begin(), url.end());
    payload.push_back(0);
    payload.insert(payload.end(), argument.begin(), argument.end());
    payload.push_back(0);
    Bytes a;
    a.push_back(0x83);
    U16(a, unsigned(payload.size()));
    a.insert(a.end(), payload.begin(), payload.end());
    a.push_back(0);  // ActionEndFlag
    return a;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumo-swf OUT.swf [WIDTHxHEIGHT] [command=argument ...]\n");
        return 2;
    }
    unsigned width = 320, height = 240;
    int first = 2;
    if (argc > 2 && std::sscanf(argv[2], "%ux%u", &width, &height) == 2)
        first = 3;
    if (width == 0 || height == 0 || width > 2000 || height > 2000) {
        std::fprintf(stderr, "lumo-swf: the size must be between 1x1 and 2000x2000 pixels\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> commands;
    for (int i = first; i < argc; ++i) {
        const std::string s = argv[i];
        const auto eq = s.find('=');
        commands.emplace_back(s.substr(0, eq), eq == std::string::npos ? std::string() : s.substr(eq + 1));
    }
    if (commands.empty()) {
        commands.emplace_back("size", std::to_string(width) + "x" + std::to_string(height));
        commands.emplace_back("ModuleCode", "module1");
    }

    Bytes body;
    Rect(body, width * 20, height * 20);
    U16(body, 12 << 8);  // 12 frames a second, 8.8 fixed point
    U16(body, unsigned(commands.size()));
    Tag(body, 9, Bytes{0x33, 0x66, 0x99});  // SetBackgroundColor
    for (std::size_t i = 0; i < commands.size(); ++i) {
        Tag(body, 12, FsCommandAction(commands[i].first, commands[i].second));
        if (i + 1 == commands.size())
            Tag(body, 12, Bytes{0x07, 0x00});  // ActionStop in the last frame: the movie stays there
        Tag(body, 1, {});  // ShowFrame
    }
    U16(body, 0);  // End

    Bytes file{'F', 'W', 'S', 6};
    U32(file, std::uint32_t(8 + body.size()));
    file.insert(file.end(), body.begin(), body.end());
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    if (!out) {
        std::fprintf(stderr, "lumo-swf: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
