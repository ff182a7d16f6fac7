// Every kind of file the player opens in a program folder or course package, each written with
// its folders and name spelled in other letter cases than the player asks for, opened with the
// player's own loader and the path as the player writes it.
#include "platform/desktop/SystemDesktop.h"
#include "platform/files/Files.h"
#include "platform/text/Text.h"
#include "platform/widgets/RichTextBox.h"
#include "platform/widgets/Skin.h"
#include "player/assessment/QuestionFile.h"
#include "player/core/ContentIndex.h"
#include "player/core/CourseScan.h"
#include "player/core/Hyperlinks.h"
#include "player/core/InterfaceText.h"
#include "player/core/PlayerState.h"
#include "player/core/windows/Help.h"
#include "player/reference/GlossyParser.h"
#include "player/reference/RepositoryFiles.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::assessment;
using namespace lumo::core;

namespace {

using Spell = std::function<QString(const QString &)>;

// One way of respelling names. `spell` is applied to a single folder or file name at a time, so it
// never sees a whole path, and `name` only labels a failure.
struct Spelling {
    const char *name;
    Spell spell;
};

// Each kind of file is tried under every entry here. One spelling alone would prove too little:
// "clickfast.wav" in lower case is exactly what the player asks for, so only the upper and
// alternating entries make that name differ.
const Spelling kSpellings[] = {
    {"lower", [](const QString &s) { return s.toLower(); }},
    {"upper", [](const QString &s) { return s.toUpper(); }},
    {"alternating",
     [](const QString &s) {
         QString out = s;
         // Even positions become upper case and odd ones lower, and a dot takes up a position too:
         // "Content" becomes "CoNtEnT" and "pic.jpg" becomes "PiC.JpG". Because the count restarts
         // with each name, a name comes out the same at any depth.
         for (qsizetype i = 0; i < out.size(); ++i)
             out[i] = i % 2 ? out[i].toLower() : out[i].toUpper();
         return out;
     }},
};

// Encodes a small picture in memory, so the test needs no image file of its own. The bytes have to
// be a real JPEG because the picture kinds pass only when the decoded picture is not null; its
// colour and size are not checked.
QByteArray Jpeg()
{
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::green);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG");
    return bytes;
}

// Stands in for font measuring with a flat 100 twips a character ("Apple" gives 500), which keeps
// the glossary check independent of the fonts installed.
struct Measure : reference::GlossyParser::TextMeasure {
    double WidthTwips(const QString &text) const override { return 100.0 * text.size(); }
};

// One kind of file as a pair of steps that share nothing but the folder on disk: `write` applies
// the spelling, while `open` is never told which one was used and asks by the player's fixed
// names. `write` has to run first.
struct FileKind {
    const char *kind;
    // The file as a package made elsewhere holds it: a path below the program folder, spelled
    // by the given spelling, and its bytes.
    std::function<void(const QString &program, const Spell &)> write;
    // Opens it the way the player does; true when it came through.
    std::function<bool(const QString &program, const QString &course)> open;
};

// The course folder keeps the name the course list found; a page file keeps its name, whose
// page-kind code the content index reads with its case.
void Write(const QString &program, const Spell &s, const QStringList &parts, const QByteArray &bytes)
{
    QString path = program;
    // With the upper spelling, Demo_PCK / Content / 000100010000MOD.rtf is written as
    // Demo_PCK/CONTENT/000100010000MOD.rtf: the first and last parts are exempt and only the
    // middle one changes. A part must not be empty, since its first character is read.
    for (const QString &p : parts)
        path += u'/' + (p.endsWith(QLatin1String("_PCK")) || p.front().isDigit() ? p : s(p));
    test::writeFile(path, bytes);
}

// Shared by two kinds: one looks for the sentence in the text shown, the other compares the file's
// raw bytes, so both follow a change made here.
const QByteArray kPage = "{\\rtf1\\ansi Hello from the page.\\par}";

// The table of kinds. A row added here is run under every spelling without further changes; the
// `open` lambdas leave unnamed whichever folder they do not need.
std::vector<FileKind> Kinds()
{
    return {
        {"page text",
         [](const QString &p, const Spell &s) {
             Write(p, s, {"Demo_PCK", "Content", "000100010000MOD.rtf"}, kPage);
         },
         [](const QString &, const QString &course) {
             // Page display opens the course's "\Content" and the page's name.
             widgets::RichTextBox box;
             box.LoadFile(files::Join(files::Join(course, "\\Content"), "\\000100010000MOD.rtf"));
             return box.Text().contains("Hello from the page.");
         }},
        {"companion file",
         [](const QString &p, const Spell &s) {
             // Both names begin with a digit and so keep their case; for this kind it is the
             // Content folder that is respelled.
             Write(p, s, {"Demo_PCK", "Content", "000100010000MOD.rtf"}, kPage);
             Write(p, s, {"Demo_PCK", "Content", "000100010000MOD.txt"}, "Module title\r\nTopic\r\n");
         },
         [](const QString &program, const QString &) {
             PlayerState state;
             // Both folder fields must be set before the tables are reset, as the course is found
             // through them.
             state.programFolder = program;
             state.courseFolderName = "\\Demo_PCK";
             core::ModuleInfo::ResetCourseTables(state);
             return state.content.modules[0].title == "Module title"
                    && core::ModuleInfo::ReadPageText(state.content, 1).value_or("") == kPage;
         }},
        {"page picture",
         [](const QString &p, const Spell &s) {
             Write(p, s, {"Demo_PCK", "Content", "images", "pic.jpg"}, Jpeg());
         },
         [](const QString &, const QString &course) {
             return !widgets::Skin::PictureAt(files::Join(files::Join(course, "\\Content\\images"), "\\pic.jpg"))
                         .isNull();
         }},
        {"skin picture",
         [](const QString &p, const Spell &s) {
             Write(p, s, {"GUIimages", "nextOff.jpg"}, Jpeg());
         },
         [](const QString &program, const QString &) {
             // Picture() is given only a name, so the program folder must be set first. It is
             // static state that outlives this run, hence set again each time.
             widgets::Skin::SetProgramFolder(program);
             return !widgets::Skin::Picture("\\nextOff.jpg").isNull();
         }},
        {"help file", [](const QString &p, const Spell &s) { Write(p, s, {"StatusHelp.rtf"}, "{\\rtf1 Help text.}"); },
         [](const QString &program, const QString &) {
             Help help;
             return help.LoadHelpFile(program + "\\StatusHelp.rtf") && help.RichTextBox1->Text().contains("Help text.");
         }},
        {"glossary", [](const QString &p, const Spell &s) { Write(p, s, {"Glossary.txt"}, "^A%Apple~A fruit."); },
         [](const QString &program, const QString &) {
             return !reference::GlossyParser::LoadGlossary(program, Measure()).rows.empty();
         }},
        {"question file",
         [](const QString &p, const Spell &s) {
             Write(p, s, {"Demo_PCK", "Content", "Questions", "Module1.txt"}, text::ScrambleText("001^Q1?@A@B"));
         },
         [](const QString &, const QString &course) {
             const QuestionTables t = QFileParser::ReadQuestionTables(course, 1);
             // A missing slot, a file not found and a file read without its one question all count
             // as failure; the pointer is tested before it is used.
             const QuestionSlot *slot = t.Slot(t.ModuleSlot(0));
             return slot && slot->fileFound && slot->questionCount() == 1;
         }},
        {"link file",
         [](const QString &p, const Spell &s) {
             Write(p, s, {"Demo_PCK", "Content", "Links.txt"}, "the page <00000001\r\n");
         },
         [](const QString &, const QString &course) {
             CHyperlinks links;
             links.LoadLinkFile(course);
             return links.Count() == 1;
         }},
        {"link target and repository document",
         [](const QString &p, const Spell &s) {
             Write(p, s, {"Repository", "Guide.pdf"}, "%PDF-1.4");
         },
         [](const QString &program, const QString &) {
             QString real;
             // The check must also hand back a path that names a file on disk, so a success code
             // alone is not enough.
             return desktop::detail::CheckDocument(program + "\\Repository\\Guide.pdf", &real) == 0
                    && QFileInfo(real).isFile();
         }},
        {"course repository",
         [](const QString &p, const Spell &s) {
             Write(p, s, {"Demo_PCK", "Repository", "Notes.txt"}, "notes");
         },
         [](const QString &program, const QString &course) {
             const QString folder = reference::RepositoryFolder(course);
             const QStringList docs = reference::ListDocuments(folder);
             // The listing must find exactly the one document written; this also guards docs[0]
             // below.
             if (docs.size() != 1)
                 return false;
             // The copy goes to a folder outside the package, which is removed with its contents
             // on return.
             QTemporaryDir out;
             return reference::DetachDocument(folder, docs[0], out.path(), [] { return true; }).result
                    == reference::DetachResult::Copied;
         }},
        {"interface text",
         [](const QString &p, const Spell &s) { Write(p, s, {"VB_Text.txt"}, "-<Form1>\r\n~<PP>=Print\r\n"); },
         [](const QString &program, const QString &) {
             PlayerState state;
             state.programFolder = program;
             LoadInterfaceText(state);
             return state.text.toolBar.contains("Print");
         }},
        {"sound", [](const QString &p, const Spell &s) { Write(p, s, {"clickfast.wav"}, "RIFF"); },
         [](const QString &program, const QString &) {
             // The desktop plays the file the resolver finds for the path the player gives.
             return QFileInfo(files::Resolve(files::Join(program, "\\clickfast.wav"))).isFile();
         }},
    };
}

}  // namespace

TEST(PackageCase, EveryKindOfFileOpensWhateverItsLetterCase)
{
    for (const Spelling &spelling : kSpellings) {
        for (const FileKind &k : Kinds()) {
            // A new folder for each pairing: where the file system tells cases apart, files left
            // from an earlier spelling could otherwise be found in place of the one under test.
            QTemporaryDir dir;
            const QString program = dir.path();
            // Both caches outlive a pairing, so they are emptied before the files are written;
            // nothing remembered from an earlier one can then answer for this one.
            files::ClearListingCache();
            widgets::Skin::ClearCache();
            k.write(program, spelling.spell);
            // EXPECT rather than ASSERT lets the remaining pairings run, so one pass names every
            // kind and spelling that fails.
            EXPECT_TRUE(k.open(program, program + "/Demo_PCK")) << k.kind << ", spelled " << spelling.name;
        }
    }
}
