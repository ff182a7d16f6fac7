/*
 * Turns one registered course into a web package for a learning system: BuildPackage gathers
 * everything in memory, and WritePackage stores it as one zip with its manifest. BuildPackage
 * loads the course into a PlayerState, and a Builder then fills the ExportedCourse with files, a
 * JSON course object and warnings. Pages are not parsed separately: the player's own PageDisplay
 * shows each one into a RecordingView, and the exporter reads back what landed there. Order
 * matters: question files, interface texts and links are loaded before the Builder works, the
 * record length is checked before any page is read, and the Flash engine is added only after the
 * pages have shown whether it is needed.
 */
#include "CourseExport.h"

#include "PageText.h"
#include "Parallel.h"
#include "SuspendData.h"
#include "ZipWriter.h"

#include "ReportModel.h"
#include "platform/files/FileNames.h"
#include "platform/files/Files.h"
#include "platform/rtf/RtfReader.h"
#include "player/assessment/QuestionFile.h"
#include "player/core/CompanionFile.h"
#include "player/core/ContentIndex.h"
#include "player/core/CourseScan.h"
#include "player/core/FlashPages.h"
#include "player/core/FolderCourse.h"
#include "player/core/Hyperlinks.h"
#include "player/core/InterfaceText.h"
#include "player/core/PageDisplay.h"
#include "player/core/PlayerState.h"
#include "player/navigation/Menus.h"
#include "player/reference/GlossyParser.h"
#include "player/reference/RepositoryFiles.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace lumo::exporter {

using namespace core;
using namespace navigation;
using namespace assessment;

namespace MI = ::lumo::core::ModuleInfo;

namespace {

constexpr qint64 kMaxPageBytes = 64 * 1024 * 1024;  // what the page area loads at most

// ---- reading files of the package ----

// A file of the package once more as a script, `LUMO_FILE("path", "base64");`: opened from a
// folder on the disk, a page may load a script but not fetch() a file, and Ruffle fetches its
// engine and the movie. The web player answers those fetches from these scripts.
QByteArray FileScript(const QString &path, const QByteArray &bytes)
{
    // A path is put in a JSON array so that Qt quotes and escapes it, and then the two brackets
    // are cut off: ["lumo/a.swf"] becomes "lumo/a.swf". The base64 alphabet holds no quote or
    // backslash, so the data needs no escaping.
    const QByteArray quoted = QJsonDocument(QJsonArray{path}).toJson(QJsonDocument::Compact);
    return "LUMO_FILE(" + quoted.mid(1, quoted.size() - 2) + ", \"" + bytes.toBase64() + "\");\n";
}

// Whether a real path lies inside the folder (links resolved): nothing a course names (its
// pictures, movies, link targets) is read from outside the program folder or the package.
bool Inside(const QString &realPath, const QString &folder)
{
    // canonicalFilePath() is empty for a path that does not exist, so a missing file or folder
    // counts as outside. The slash added to the root keeps a neighbour apart: /courses/tea2/x.jpg
    // does not lie in /courses/tea. The folder itself does not count as inside either.
    const QString file = QFileInfo(realPath).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + u'/');
}

// A file named by the bytes of its name (documents of a repository may carry Windows-1252 names).
std::optional<QByteArray> ReadByteNamed(const QByteArray &path)
{
    // The bytes go to the system call unchanged, because a name that is not valid UTF-8 may not
    // survive a trip through QString. O_NOFOLLOW makes the open fail when the last part of the
    // path is a symbolic link.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    QFile f;
    // With AutoCloseHandle the QFile takes over the descriptor and closes it when it goes out of
    // scope, so the read below needs no close of its own.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return f.readAll();
}

// Encodes in memory. A null image writes nothing, so the result is then empty, which Skin() takes
// as "not a picture".
QByteArray Png(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// The format is taken from the bytes and not from a file name, so a PNG that is called .jpg still
// reads. Data that is no picture gives a null image, which callers must test for.
QImage ReadPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

QString WithExtension(const QString &name, const QString &ext)
{
    // Only the last extension is replaced: "map.v2.jpg" becomes "map.v2.png". A name such as
    // ".jpg" has an empty base, so the whole name is kept and becomes ".jpg.png".
    const QString base = QFileInfo(name).completeBaseName();
    return (base.isEmpty() ? name : base) + ext;
}

// "roast_levels.jpg" -> "roast levels": a picture's text for screen readers.
QString AltOf(const QString &fileName)
{
    // Backslashes become slashes first, so that QFileInfo also drops a folder part written the
    // Windows way.
    QString alt = QFileInfo(QString(fileName).replace(u'\\', u'/')).completeBaseName();
    alt.replace(u'_', u' ').replace(u'-', u' ');
    return alt.simplified();
}

// ---- the page area, as page display fills it ----

struct PlacedPicture {
    int holder = 0;
    QString path;
    // In twips, 15 to the pixel, the same unit in which PageData() writes the picture's size.
    int left = 0, top = 0;
};
struct PlacedMovie {
    // Chooses the kind written for the web player, and whether the movie is also collected for
    // AddRuffle().
    bool flash = false;
    QString path;
    int left = 0, top = 0, width = 0, height = 0;
};

// The page view of the exporter: what page display puts into the main window's page area,
// kept instead of shown. The text is read exactly as the page area reads it.
class RecordingView : public PageView {
public:
    // ClearPage() replaces this object for each page, so nobody may keep the raw pointer across
    // pages; the link area in Pages() asks for it anew through a lambda.
    std::unique_ptr<QTextDocument> document = std::make_unique<QTextDocument>();
    QString header;
    std::vector<PlacedPicture> pictures;
    std::vector<PlacedMovie> movies;

    void ClearPage() override
    {
        // A new document also drops formats and picture resources left by the previous page. Undo
        // is switched off because the text is edited by RemoveText() but never undone. The header
        // is not touched here and holds until the next SetHeader().
        document = std::make_unique<QTextDocument>();
        document->setUndoRedoEnabled(false);
        pictures.clear();
        movies.clear();
    }
    void LoadRichText(const QString &path) override
    {
        // Clearing comes before reading, so a page whose file is missing or too large ends up
        // empty and does not show the text of the page before it.
        ClearPage();
        // Asking for one byte more than the limit lets the size test below tell a file of exactly
        // 64 MiB, which is accepted, from a longer one, which is not.
        const auto bytes = files::ReadFile(path, kMaxPageBytes + 1);
        if (bytes && bytes->size() <= kMaxPageBytes)
            rtf::ReadRtf(*bytes, *document);
    }
    void RemoveText(const QString &what) override
    {
        if (what.isEmpty())
            return;
        // The edit block belongs to the document, so the removals made through the other cursor
        // fall into it too and are handled as one change.
        QTextCursor edit(document.get());
        edit.beginEditBlock();
        QTextCursor c = document->find(what, 0, QTextDocument::FindCaseSensitively);
        while (!c.isNull()) {
            c.removeSelectedText();
            // The search goes on from where the match was cut out, not from the start. Text that
            // only comes together through a removal is therefore left: taking "ab" out of "aabb"
            // leaves "ab".
            c = document->find(what, c.position(), QTextDocument::FindCaseSensitively);
        }
        edit.endEditBlock();
    }
    void ShowDirectorMovie(const QString &path, int left, int top, int width, int height) override
    {
        movies.push_back({false, path, left, top, width, height});
    }
    void ShowFlashMovie(const QString &path, int left, int top) override
    {
        // The call brings no size for a Flash movie, so the page area's fixed one is recorded; a
        // Director movie carries its own.
        movies.push_back({true, path, left, top, PageArea::kFlashWidth, PageArea::kFlashHeight});
    }
    void ShowPicture(int holder, const QString &path, int left, int top) override
    {
        // The page area has eight picture holders, 0 to 7; a picture for another number is dropped
        // without a warning.
        if (holder >= 0 && holder <= 7)
            pictures.push_back({holder, path, left, top});
    }
    void SetHeader(const QString &text) override { header = text; }
    void SetPrevButton(bool, const QString &) override {}
    void SetNextButton(bool, const QString &) override {}
    void SetReturnButton(bool, const QString &) override {}
    void HideToolTip() override {}
};

// Page display asks whether the survey page may start; the exporter only reads the page.
class Online : public DesktopServices {
public:
    void PlaySound(const QString &) override {}
    bool IsOnline() override { return true; }
};

// ---- the exporter's state for one course ----

class Builder {
public:
    Builder(const ExportRequest &request, PlayerState &state, ExportedCourse &out)
        : m_request(request), m_state(state), m_out(out)
    {
    }

    // Fills m_out.files and m_out.course. The record's length and limit must already stand in
    // m_out, because they are copied into the course object. Meant to run once per Builder, since
    // the files are added under fixed names.
    void Build();
    // The worst-case length of the learner's record (suspend_data) for this course.
    int RecordLength();

private:
    void AddWebPlayer();
    QJsonObject Texts();
    QJsonArray Toolbar();
    QJsonObject Skin();
    QJsonArray Modules();
    QJsonArray Tests();
    QJsonArray Glossary();
    QJsonArray Repository();
    QString HelpPage(const QString &file, const QString &name);
    QJsonArray Pages();
    QJsonObject PageData(int page, RecordingView &view, const QString &file, const QString &topicTitle);
    QJsonObject Link(const CHyperlink &link);
    QString AddPackageFile(const QString &folder, const QString &path, const QString &within, bool asPng);
    void AddRuffle();
    // Keeps a warning once, in the order of first appearance, so a fault that several links or
    // pages share word for word is reported a single time.
    void Warn(const QString &w)
    {
        if (!m_out.warnings.contains(w))
            m_out.warnings << w;
    }

    // These three are borrowed: the request, the state and the result must outlive the Builder. In
    // BuildPackage() they belong to the caller and to locals declared before it.
    const ExportRequest &m_request;
    PlayerState &m_state;
    ExportedCourse &m_out;
    QHash<QString, QSize> m_pictureSizes;  // by path in the package
    QStringList m_flashMovies;             // the Flash movies' paths in the package, in page order
};

// Copies one file into the package under the given folder and returns its path there. The result
// is empty when the file is missing, lies outside `within`, cannot be read or, with asPng, is no
// picture; callers take an empty path as "left out" and decide themselves whether to warn.
QString Builder::AddPackageFile(const QString &folder, const QString &path, const QString &within, bool asPng)
{
    const QString real = files::Resolve(path);
    // The test runs on the resolved path, so that a link inside the folder which points out of it
    // is refused as well.
    if (real.isEmpty() || !Inside(real, within))
        return QString();
    // One file may go in twice in different forms (a picture as PNG, and as a document).
    const QString source = folder + u'|' + real;
    // A file used on several pages is stored once and its first path is handed out again. The key
    // holds the target folder but not asPng, so one folder must be used with one form only, as the
    // callers do.
    if (const QString known = m_out.files.PathOf(source); !known.isEmpty())
        return known;
    const auto bytes = files::ReadResolvedFile(real);
    if (!bytes)
        return QString();
    const QString name = QFileInfo(real).fileName();
    if (!asPng)
        return m_out.files.AddUnique(folder, name, *bytes, source);
    // Pictures are decoded and stored again as PNG, so the web player meets one format whatever
    // the course used. Decoding also proves that the file is a picture and yields its size.
    const QImage image = ReadPicture(*bytes);
    if (image.isNull())
        return QString();
    const QString added =
        m_out.files.AddUnique(folder, WithExtension(name, QStringLiteral(".png")), Png(image), source);
    // Keyed by the path AddUnique() returned, which is also what later calls for the same file get
    // back, so PageData() finds the size on each use.
    m_pictureSizes.insert(added, image.size());
    return added;
}

void Builder::AddWebPlayer()
{
    // The web player's own files, built into the program, come first: index.html, then lumo/.
    const QString root = QStringLiteral(":/web");
    QStringList names;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        names << QDir(root).relativeFilePath(path);
    }
    // index.html sorts before all others, and the rest go by name, so the order does not depend on
    // how the resources are listed. The first test is false when both names are index.html, which
    // keeps the ordering strict as std::sort requires.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        if ((a == QLatin1String("index.html")) != (b == QLatin1String("index.html")))
            return a == QLatin1String("index.html");
        return a < b;
    });
    for (const QString &name : names) {
        // Build() writes course.js and Pages() writes the page scripts under these names; a
        // built-in file of the same name would clash with them.
        if (name.startsWith(QLatin1String("lumo/course.js")) || name.startsWith(QLatin1String("lumo/pages/")))
            continue;  // the exporter's own
        QFile f(root + u'/' + name);
        if (f.open(QIODevice::ReadOnly))
            m_out.files.AddFixed(name, f.readAll());
    }
    // Without built-in web files a small page stands in, so the package still has a start file; it
    // loads the course data and says why nothing plays.
    if (!names.contains(QLatin1String("index.html"))) {
        m_out.files.AddFixed(QStringLiteral("index.html"),
                             QByteArrayLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                               "<title>LUMO course</title></head><body>\n"
                                               "<p>This package holds the course's data; the web player was not part "
                                               "of the build that exported it.</p>\n"
                                               "<script src=\"lumo/course.js\"></script>\n</body></html>\n"));
    }
}

QJsonArray Builder::Toolbar()
{
    // Matched to the toolbar by position alone, so this order must follow that of ToolbarSlots().
    // An entry past the seventh gets the action "none".
    static const char *const kActions[] = {"print",   "progress",     "repository", "glossary",
                                           "profile", "changeCourse", "about"};
    QJsonArray out;
    const std::vector<ToolbarSlot> entries = ToolbarSlots(m_state.text.toolBar, false);  // one course per package
    for (size_t i = 0; i < entries.size(); ++i) {
        out.append(QJsonObject{
            {QStringLiteral("caption"), entries[i].text},
            {QStringLiteral("action"), i < std::size(kActions) ? QLatin1String(kActions[i]) : QLatin1String("none")},
            {QStringLiteral("enabled"), entries[i].enabled}});
    }
    return out;
}

QJsonObject Builder::Texts()
{
    QJsonObject texts;
    for (const QString &key : InterfaceText::KeptKeys())
        texts.insert(key, m_state.text.Get(key));
    // Control texts are keyed by window and control, with the index of a control array and a tool
    // tip mark where they apply: "Main.Button", "Main.Button(2)", "Main.Button(2).toolTip". A
    // negative index means the control has none. Build() relies on this form when it looks up
    // "About.Label1".
    for (const ControlText &c : m_state.text.controls) {
        QString key = c.window + u'.' + c.control;
        if (c.index >= 0)
            key += QStringLiteral("(%1)").arg(c.index);
        if (c.property == ControlText::Property::ToolTip)
            key += QStringLiteral(".toolTip");
        texts.insert(key, c.text);
    }
    return texts;
}

// Returns a map from picture key, the lower-case file name without its extension, to the path of
// the PNG in the package. A missing folder gives an empty map and a warning, not a failure.
QJsonObject Builder::Skin()
{
    QJsonObject skin;
    const QString folder = files::Resolve(files::Join(m_state.programFolder, QStringLiteral("\\GUIimages")));
    if (folder.isEmpty()) {
        Warn(QStringLiteral("the program folder has no GUIimages folder: the course plays without its skin"));
        return skin;
    }
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Readable);
    std::sort(names.begin(), names.end(), files::LessWithoutCase);
    // One picture per key, the first in the order a case-blind search finds them.
    QStringList keys, chosen;
    // "Back.bmp" and "back.gif" share the key "back"; the one that sorts first is taken. The names
    // were sorted for this, as the order of a folder listing would otherwise decide.
    for (const QString &name : names) {
        const QString key = QFileInfo(name).completeBaseName().toLower();
        if (!key.isEmpty() && !keys.contains(key)) {
            keys << key;
            chosen << name;
        }
    }
    // One cell per picture, sized before the threads start: each task writes only its own cell, so
    // no lock is needed. A cell stays empty when its file cannot be read or decoded.
    std::vector<QByteArray> png(size_t(chosen.size()));
    ParallelFor(png.size(), [&](size_t i) {
        const auto bytes = files::ReadResolvedFile(folder + u'/' + chosen[qsizetype(i)]);
        const QImage image = bytes ? ReadPicture(*bytes) : QImage();
        if (!image.isNull())
            png[i] = Png(image);
    });
    // Files are added here, after the parallel part and on one thread, so the package list is not
    // shared between threads and its order does not hang on which one finished first.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (png[size_t(i)].isEmpty())
            continue;  // not a picture
        const QString path = QStringLiteral("lumo/skin/") + SafeFileName(keys[i]) + QStringLiteral(".png");
        m_out.files.AddFixed(path, std::move(png[size_t(i)]));
        skin.insert(keys[i], path);
    }
    return skin;
}

QJsonArray Builder::Modules()
{
    QJsonArray out;
    const ContentIndex &index = m_state.content;
    // moduleUpper is the last index, not a count, hence the <=; at -1 nothing is listed. The
    // second test keeps the loop within the vector should it be shorter than moduleUpper says.
    for (int i = 0; i <= index.moduleUpper && i < int(index.modules.size()); ++i) {
        const ModuleEntry &m = index.modules[size_t(i)];
        QJsonArray topics;
        for (const TopicEntry &t : m.topics)
            topics.append(QJsonObject{{QStringLiteral("index"), t.number},
                                      {QStringLiteral("title"), t.title},
                                      {QStringLiteral("caption"), TopicCaption(t.title)},
                                      {QStringLiteral("firstPage"), t.firstPage}});
        out.append(QJsonObject{{QStringLiteral("number"), m.number},
                               {QStringLiteral("title"), m.title},
                               {QStringLiteral("firstPage"), m.firstPage},
                               {QStringLiteral("topics"), topics}});
    }
    return out;
}

// Lists each test slot, also one whose file was not found, so that an entry's place in the array
// equals its slot number. The tables must have been loaded, which BuildPackage() does before it
// creates the Builder.
QJsonArray Builder::Tests()
{
    QJsonArray out;
    const QuestionTables &tables = *m_state.questions;
    for (int s = 0; s < int(tables.testSlots.size()); ++s) {
        const QuestionSlot &slot = tables.testSlots[size_t(s)];
        // Three slots have a fixed role that the tables name; whatever slot is none of these
        // counts as a module's test.
        const char *kind = s == tables.PreTestSlot()  ? "pretest"
                           : s == tables.FinalSlot()  ? "final"
                           : s == tables.SurveySlot() ? "survey"
                                                      : "module";
        QJsonArray questions;
        for (const QuestionRecord &q : slot.questions)
            questions.append(QJsonObject{{QStringLiteral("text"), q.text},
                                         {QStringLiteral("answers"), QJsonArray::fromStringList(q.answers)},
                                         {QStringLiteral("remark"), q.remark},
                                         {QStringLiteral("feedback"), q.feedback},
                                         {QStringLiteral("spare"), q.spare},
                                         {QStringLiteral("correctCount"), q.correctCount}});
        out.append(QJsonObject{{QStringLiteral("slot"), s},
                               {QStringLiteral("kind"), QLatin1String(kind)},
                               {QStringLiteral("fileFound"), slot.fileFound},
                               {QStringLiteral("askCount"), slot.askCount},
                               {QStringLiteral("questions"), questions}});
    }
    return out;
}

// Definitions are kept whole: the browser wraps them in its own font.
class NoWrap : public reference::GlossyParser::TextMeasure {
public:
    // A width of zero fits any line, so the glossary parser finds no reason to break a definition.
    double WidthTwips(const QString &) const override { return 0; }
};

// Folds the flat rows of the glossary window back into headings with entries. The rows Heading
// "A", Term "Arabica", DefinitionLine "A coffee " and DefinitionLine "species." become one heading
// "A" with one entry, whose definition is "A coffee species.".
QJsonArray Builder::Glossary()
{
    const NoWrap measure;
    const reference::GlossyParser::GlossaryData data =
        reference::GlossyParser::LoadGlossary(m_state.programFolder, measure);
    QJsonArray out;
    QJsonObject heading;
    QJsonArray entries;
    QJsonObject entry;
    bool open = false, haveEntry = false;
    auto closeEntry = [&] {
        if (haveEntry)
            entries.append(entry);
        entry = {};
        haveEntry = false;
    };
    // The open entry is closed first, as it still belongs to this heading. Both closers do nothing
    // when nothing is open, so they can be called before each new row and at the end.
    auto closeHeading = [&] {
        closeEntry();
        if (open) {
            heading.insert(QStringLiteral("entries"), entries);
            out.append(heading);
        }
        heading = {};
        entries = {};
        open = false;
    };
    for (const reference::GlossyParser::GlossaryRow &row : data.Rows()) {
        switch (row.kind) {
        case reference::GlossyParser::RowKind::Heading:
            closeHeading();
            heading.insert(QStringLiteral("heading"), row.first);
            open = true;
            break;
        case reference::GlossyParser::RowKind::Term:
            closeEntry();
            // A term that comes before any heading is put under one with an empty title, so it is
            // not lost.
            if (!open) {
                heading.insert(QStringLiteral("heading"), QString());
                open = true;
            }
            entry = QJsonObject{{QStringLiteral("term"), row.second}, {QStringLiteral("definition"), QString()}};
            haveEntry = true;
            break;
        case reference::GlossyParser::RowKind::DefinitionLine:
            // Lines are joined as they are, with no separator added; a definition line without a
            // term before it is skipped.
            if (haveEntry)
                entry.insert(QStringLiteral("definition"),
                             entry.value(QStringLiteral("definition")).toString() + row.second);
            break;
        case reference::GlossyParser::RowKind::Spacer: break;
        }
    }
    // No later heading follows the last one to close it, so without this call the final group
    // would be missing.
    closeHeading();
    return out;
}

QJsonArray Builder::Repository()
{
    QJsonArray out;
    const QString folder = reference::RepositoryFolder(m_state.CourseFolder());
    // A course without a Repository folder is normal and gives an empty list without a warning,
    // unlike a folder that leads out of the package.
    if (!QFileInfo(folder).isDir())
        return out;
    if (!Inside(folder, m_state.CourseFolder())) {
        Warn(QStringLiteral("the course's Repository folder lies outside its package; its documents are left out"));
        return out;
    }
    for (const reference::Document &d : reference::ListDocumentFiles(folder)) {
        // Named by the bytes of the name: names made on Windows may be no UTF-8.
        const QByteArray path = files::JoinBytes(QFile::encodeName(QFileInfo(folder).canonicalFilePath()), d.fileName);
        // Refuses a document that is itself a symbolic link, so it cannot lead out of the folder
        // that was checked above; it is then reported like an unreadable one.
        const auto bytes = ReadByteNamed(path);
        if (!bytes) {
            Warn(QStringLiteral("the repository document %1 cannot be read; it is left out").arg(d.name));
            continue;
        }
        // The source key is the path's bytes in hex, which is plain ASCII and loses nothing: two
        // names that differ only in bytes that cannot be decoded still get different keys.
        const QString href = m_out.files.AddUnique(QStringLiteral("lumo/files/repository"), d.name, *bytes,
                                                   QString::fromLatin1(path.toHex()));
        out.append(QJsonObject{{QStringLiteral("name"), d.name}, {QStringLiteral("href"), href}});
    }
    return out;
}

// Turns a help text of the program folder into HTML, with its pictures stored beside it as
// "status-2.png" and the like. A missing file gives an empty string and no warning.
QString Builder::HelpPage(const QString &file, const QString &name)
{
    const auto bytes = files::ReadFile(files::Join(m_state.programFolder, file));
    if (!bytes)
        return QString();
    QTextDocument document;
    rtf::ReadRtf(*bytes, document);
    return DocumentFragment(
        document, {},
        [&](int k, const QImage &image) {
            return m_out.files.AddUnique(QStringLiteral("lumo/files/help"),
                                         QStringLiteral("%1-%2.png").arg(name).arg(k), Png(image), QString());
        },
        QStringLiteral("Help"));
}

// Describes what a click on the link does, as one of the kinds document, address, page, repository
// or error. A broken link is kept and not dropped: it carries the message and title to be shown on
// a click, and it holds its place in the page's list of links.
QJsonObject Builder::Link(const CHyperlink &link)
{
    const QString &target = link.LinkURL();
    QJsonObject out{{QStringLiteral("text"), link.LinkText()}, {QStringLiteral("target"), target}};
    auto error = [&](const QString &message, const QString &title) {
        out.insert(QStringLiteral("kind"), QStringLiteral("error"));
        out.insert(QStringLiteral("message"), message);
        out.insert(QStringLiteral("title"), title);
    };
    const QString docs = QStringLiteral("lumo/files/documents");
    switch (KindOfLinkTarget(target)) {
    case LinkTargetKind::RepositoryDocument: {
        const QString file = RepositoryDocumentFile(m_state.programFolder, target);
        // An unknown document and one that lies outside the program folder or cannot be read both
        // end in an empty href, and so in the same message.
        const QString href = file.isEmpty() ? QString() : AddPackageFile(docs, file, m_state.programFolder, false);
        if (href.isEmpty()) {
            error(m_state.text.FNF, m_state.text.RepyErrHdr);
            Warn(QStringLiteral("the link \"%1\" names %2, which the program folder's Repository lacks")
                     .arg(link.LinkText(), target));
        } else {
            out.insert(QStringLiteral("kind"), QStringLiteral("document"));
            out.insert(QStringLiteral("href"), href);
        }
        break;
    }
    case LinkTargetKind::Address: {
        const QString t = target.trimmed();
        static const QStringList kSchemes{QStringLiteral("http:"), QStringLiteral("https:"), QStringLiteral("ftp:"),
                                          QStringLiteral("mailto:")};
        const bool address = std::any_of(kSchemes.begin(), kSchemes.end(),
                                         [&](const QString &s) { return t.startsWith(s, Qt::CaseInsensitive); });
        if (address || t.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
            out.insert(QStringLiteral("kind"), QStringLiteral("address"));
            out.insert(QStringLiteral("href"), address ? t : QStringLiteral("http://") + t);
        } else {
            // Another scheme (javascript:, file:, ...) never becomes a link of the page.
            error(m_state.text.NOAsoc, m_state.text.RepyErrHdr);
        }
        break;
    }
    case LinkTargetKind::Document: {
        // A document named by its path opens where the player runs: the program folder. Only
        // files inside it go into the package.
        const QString t = target.trimmed();
        // Looks at the target as written, before any file is searched: "Docs\guide.pdf" passes,
        // while "C:\guide.pdf", "\guide.pdf" and "..\guide.pdf" do not. AddPackageFile() checks
        // the resolved path once more, which covers links on the disk.
        const bool safe =
            !t.contains(QLatin1String("..")) && !t.startsWith(u'/') && !t.startsWith(u'\\') && !t.contains(u':');
        const QString href =
            safe ? AddPackageFile(docs, DocumentFile(m_state.programFolder, t), m_state.programFolder, false)
                 : QString();
        if (href.isEmpty()) {
            error(m_state.text.NOAsoc, m_state.text.RepyErrHdr);
        } else {
            out.insert(QStringLiteral("kind"), QStringLiteral("document"));
            out.insert(QStringLiteral("href"), href);
        }
        break;
    }
    case LinkTargetKind::Page: {
        // Pages count from 1, so a lower number means that the target names no page of the content
        // index.
        const int page = LinkTargetPage(m_state.content, target);
        if (page < 1) {
            error(QStringLiteral("Unknown Go to error"), QStringLiteral("Go to error"));
        } else {
            out.insert(QStringLiteral("kind"), QStringLiteral("page"));
            out.insert(QStringLiteral("page"), page);
        }
        break;
    }
    case LinkTargetKind::RepositoryWindow: out.insert(QStringLiteral("kind"), QStringLiteral("repository")); break;
    }
    return out;
}

// Describes the page that was shown last. The text and placed items come from the view and the
// link positions from m_state.links, so this must run after ShowPage() for the same page and
// before the next one.
QJsonObject Builder::PageData(int page, RecordingView &view, const QString &file, const QString &topicTitle)
{
    QJsonObject data;
    QTextDocument &document = *view.document;
    data.insert(QStringLiteral("text"), rtf::PlainText(document));

    // The links page display located, in slot order.
    std::vector<LocatedLink> located;
    QJsonArray links;
    // The slots are filled from the front, so the first one with a negative start ends the list;
    // kSearched bounds it when all are in use.
    for (int s = 0; s < CHyperlinks::kSearched; ++s) {
        const int start = m_state.links.GetLinkStartPoint(s);
        if (start < 0)
            break;
        const QString name = m_state.links.GetLinkName(s);
        // A slot knows only the link's text and position; the target is found by that text. When
        // two links share a text, the first one in the link file's list is used.
        const auto it = std::find_if(m_state.links.begin(), m_state.links.end(),
                                     [&](const CHyperlink &l) { return l.LinkText() == name; });
        if (it == m_state.links.end())
            continue;
        // Both lists grow together, and a slot without a known link was skipped before either did.
        // So located[i] and links[i] always mean the same link, and the HTML and the link data
        // stay in step.
        located.push_back({start, m_state.links.GetLinkEndPoint(s)});
        links.append(Link(*it));
    }
    const QString number = PadPageNumber(page);
    const QString alt = topicTitle.isEmpty() ? QStringLiteral("Page %1").arg(page) : topicTitle;
    data.insert(QStringLiteral("html"),
                DocumentFragment(
                    document, located,
                    [&](int k, const QImage &image) {
                        // Pictures embedded in the text are named by page and running number. They
                        // have no file of their own, so the source is empty.
                        return m_out.files.AddUnique(QStringLiteral("lumo/files/pages"),
                                                     QStringLiteral("%1-%2.png").arg(number).arg(k), Png(image),
                                                     QString());
                    },
                    alt));

    QJsonArray pictures;
    for (const PlacedPicture &p : view.pictures) {
        const QString src = AddPackageFile(QStringLiteral("lumo/files/images"), p.path, m_state.CourseFolder(), true);
        if (src.isEmpty()) {
            // A picture that cannot be used is left off the page with a warning, as there is
            // nothing to draw in its place.
            Warn(QStringLiteral("page %1 (%2) places the picture %3, which the package lacks or cannot show")
                     .arg(page)
                     .arg(file, QFileInfo(p.path).fileName()));
            continue;
        }
        // A holder takes the size of its picture.
        const QSize size = m_pictureSizes.value(src);
        // Sizes are converted from pixels to twips to match left and top: a picture of 200 x 100
        // pixels is written as 3000 x 1500.
        pictures.append(QJsonObject{{QStringLiteral("src"), src},
                                    {QStringLiteral("alt"), AltOf(QFileInfo(p.path).fileName())},
                                    {QStringLiteral("left"), p.left},
                                    {QStringLiteral("top"), p.top},
                                    {QStringLiteral("width"), size.width() * 15},
                                    {QStringLiteral("height"), size.height() * 15},
                                    {QStringLiteral("holder"), p.holder}});
    }
    data.insert(QStringLiteral("pictures"), pictures);

    QJsonArray movies;
    for (const PlacedMovie &m : view.movies) {
        const QString src = AddPackageFile(QStringLiteral("lumo/files/movies"), m.path, m_state.CourseFolder(), false);
        const QString name = QFileInfo(QString(m.path).replace(u'\\', u'/')).fileName();
        // Unlike a picture, a missing movie stays in the list, with an empty src but with its name
        // and place, so the page can still name it. Flash movies that were found are noted once
        // each for AddRuffle().
        if (src.isEmpty())
            Warn(QStringLiteral("page %1 (%2) plays the movie %3, which the package lacks").arg(page).arg(file, name));
        else if (m.flash && !m_flashMovies.contains(src))
            m_flashMovies << src;
        movies.append(
            QJsonObject{{QStringLiteral("kind"), m.flash ? QStringLiteral("flash") : QStringLiteral("director")},
                        {QStringLiteral("src"), src},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("left"), m.left},
                        {QStringLiteral("top"), m.top},
                        {QStringLiteral("width"), m.width},
                        {QStringLiteral("height"), m.height}});
    }
    data.insert(QStringLiteral("movies"), movies);
    data.insert(QStringLiteral("links"), links);
    return data;
}

// Runs the player's page display over all pages and writes each page's content as a script of its
// own. The returned array holds only the short facts needed for navigation, which go into the
// course object.
QJsonArray Builder::Pages()
{
    Online online;
    Services services{m_state};
    services.desktop = &online;
    FolderCourse course(m_state);
    RecordingView view;
    PageDisplay display(services, course, view);
    // The area gets a function and not a pointer, because the view makes a new document for each
    // page and a stored pointer would dangle after the first ClearPage().
    DocumentLinkArea area([&view] { return view.document.get(); });
    m_state.links.SetRichTextBox(&area);
    // Page display calls this to locate the links; it searches the text box set above, which is
    // the recorded document, and leaves the positions in m_state.links for PageData().
    display.SetLinkLocator([this] { m_state.links.LinkPostion(); });

    const ContentIndex &index = m_state.content;
    auto has = [](const QString &name, const char *code) {
        return name.contains(QLatin1String(code), Qt::CaseInsensitive);
    };
    QJsonArray pages;
    for (int n = 1; n <= m_state.pageCount; ++n) {
        const QString file = MI::PageFileName(index, n);
        // Every page is shown as a forward arrival; no test starts without a test starter.
        m_state.currentPage = 0;
        // Fills the view and the link positions through the same code the player runs, so it must
        // come before anything below reads them.
        display.ShowPage(n);

        const int module = MI::ModuleNumberOfPageFile(file);
        const QString topicTitle = MI::TopicTitleOfPage(index, n);
        const int topic = MI::TopicIndexOf(index, module, topicTitle);
        // The codes are tested in this order, so a name that holds two of them takes the first
        // match. A page without any gets null in the JSON.
        const char *test = has(file, "PRT")   ? "pretest"
                           : has(file, "SUR") ? "survey"
                           : has(file, "FIN") ? "final"
                           : has(file, "SAT") ? "module"
                                              : nullptr;
        const bool flash = IsFlashPage(index, n);
        // Once a page has set it, it stays set; Build() reads it after the last page to decide
        // whether the Flash engine goes in.
        m_out.hasFlash = m_out.hasFlash || flash;
        pages.append(QJsonObject{
            {QStringLiteral("number"), n},
            {QStringLiteral("file"), file},
            {QStringLiteral("kind"), MI::PageKindCode(MI::PageKindOfName(file))},
            {QStringLiteral("module"), module},
            {QStringLiteral("topic"), topic},
            {QStringLiteral("title"), topicTitle},
            {QStringLiteral("header"), view.header},
            {QStringLiteral("flash"), flash},
            {QStringLiteral("ordinary"), has(file, "PGE") || has(file, "MOD") || has(file, "TOP")},
            {QStringLiteral("startsTopic"), has(file, "TOP") || has(file, "MOD")},
            {QStringLiteral("test"), test ? QJsonValue(QLatin1String(test)) : QJsonValue()},
            {QStringLiteral("returnText"),
             QStringLiteral("Return to: Module %1 - Topic %2: %3").arg(module).arg(topic + 1).arg(topicTitle)},
        });

        // The content goes into a separate script, LUMO_PAGE(12, {...}); for page 12, and not into
        // the course object, so the course script stays small and a page's content can be loaded
        // by itself.
        const QJsonObject data = PageData(n, view, file, topicTitle);
        const QByteArray js =
            "LUMO_PAGE(" + QByteArray::number(n) + ", " + QJsonDocument(data).toJson(QJsonDocument::Compact) + ");\n";
        m_out.files.AddFixed(QStringLiteral("lumo/pages/%1.js").arg(PadPageNumber(n)), js);
    }
    // The area lives on this function's stack while m_state lives on, so the pointer has to be
    // taken back before returning.
    m_state.links.SetRichTextBox(nullptr);
    return pages;
}

// Needs Pages() to have run, as that collects m_flashMovies. Without an engine the export still
// succeeds, with a warning and ruffleIncluded left as it was.
void Builder::AddRuffle()
{
    if (m_request.ruffleFolder.isEmpty() || !QFileInfo::exists(m_request.ruffleFolder + QStringLiteral("/ruffle.js"))) {
        Warn(QStringLiteral("the course has Flash pages but no Ruffle was found (set LUMO_RUFFLE_DIR or run "
                            "scripts/fetch-ruffle.sh): its Flash pages will only name their movie"));
        return;
    }
    const QDir root(m_request.ruffleFolder);
    QStringList names;
    QDirIterator it(m_request.ruffleFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << root.relativeFilePath(it.next());
    // A folder iterator promises no order; sorting gives the package the same order on each run.
    names.sort();
    for (const QString &name : names) {
        if (name.endsWith(QLatin1String(".map")))
            continue;  // source maps: for debugging Ruffle only
        QFile f(root.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString path = QStringLiteral("lumo/ruffle/") + name;
        const QByteArray bytes = f.readAll();
        m_out.files.AddFixed(path, bytes);
        // The engine is stored twice: as the plain file, and as a script that can be loaded when
        // the package is opened from the disk and fetch() is not allowed.
        if (name.endsWith(QLatin1String(".wasm")))
            m_out.files.AddFixed(path + QStringLiteral(".js"), FileScript(path, bytes));
    }
    m_out.ruffleIncluded = true;
    // Movies get a script beside them for the same reason. The plain files were added by
    // PageData(), so DataOf() can find them here. FileScript() copies the bytes before AddFixed()
    // adds to the list, so the pointer is not used after the list has changed.
    for (const QString &movie : std::as_const(m_flashMovies))
        if (const QByteArray *bytes = m_out.files.DataOf(movie))
            m_out.files.AddFixed(movie + QStringLiteral(".js"), FileScript(movie, *bytes));
}

// Works from the content index and the question tables only, so it can be called before Build()
// and costs little.
int Builder::RecordLength()
{
    // Every module a page can make current: those of the index and any other a page file names.
    // Topics are marked in the module the index finds for the number (the first for an unknown one).
    const ContentIndex &index = m_state.content;
    const QuestionTables &tables = *m_state.questions;
    std::vector<int> numbers;
    for (int i = 0; i <= index.moduleUpper && i < int(index.modules.size()); ++i)
        numbers.push_back(index.modules[size_t(i)].number);
    // A page file may carry a module number that the index does not list; it still takes room in
    // the record and has to be counted.
    for (int n = 1; n <= m_state.pageCount; ++n) {
        const QString file = MI::PageFileName(index, n);
        if (!file.isEmpty())
            numbers.push_back(MI::ModuleNumberOfPageFile(file));
    }
    // Sorting comes first because std::unique drops only equal neighbours: 1, 2, 3, 2, 2 becomes
    // 1, 2, 2, 2, 3 and then 1, 2, 3.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<RecordModule> modules;
    for (int number : numbers) {
        const ModuleEntry &m = index.modules[size_t(MI::ModuleIndexOf(index, number))];
        // A module without a test slot counts with no questions, and a negative ask count is
        // raised to 0 so that it cannot make the estimate smaller.
        const QuestionSlot *slot = tables.Slot(tables.ModuleSlot(number));
        modules.push_back({number, int(m.topics.size()), slot ? std::max<int>(0, slot->askCount) : 0});
    }
    return WorstCaseRecordLength(m_state.pageCount, modules);
}

// Fills the course object part by part and writes it out last. Some parts depend on others: the
// pages decide whether the Flash engine is added, and the about text is taken from the interface
// texts.
void Builder::Build()
{
    AddWebPlayer();
    QJsonObject &c = m_out.course;
    c.insert(QStringLiteral("format"), 1);
    c.insert(QStringLiteral("scorm"),
             m_request.version == ScormVersion::Scorm12 ? QStringLiteral("scorm12") : QStringLiteral("scorm2004"));
    c.insert(QStringLiteral("name"), m_out.name);
    c.insert(QStringLiteral("title"), m_out.name);
    c.insert(QStringLiteral("pageCount"), std::max<int>(0, m_state.pageCount));
    const QJsonObject texts = Texts();
    c.insert(QStringLiteral("texts"), texts);
    c.insert(QStringLiteral("toolbar"), Toolbar());
    c.insert(QStringLiteral("skin"), Skin());
    // The button sounds of the program folder, as the player plays them.
    QJsonObject sounds;
    // A sound that the program folder lacks is simply not listed; playing without it needs no
    // warning.
    for (const char *sound : {"clickfast", "click", "menu"}) {
        const QString href =
            AddPackageFile(QStringLiteral("lumo/files/sounds"),
                           files::Join(m_state.programFolder, QStringLiteral("\\%1.wav").arg(QLatin1String(sound))),
                           m_state.programFolder, false);
        if (!href.isEmpty())
            sounds.insert(QLatin1String(sound), href);
    }
    c.insert(QStringLiteral("sounds"), sounds);
    // The splash window's picture, shown while the course loads (6315 x 6330 twips, centred).
    c.insert(QStringLiteral("splash"),
             AddPackageFile(QStringLiteral("lumo/files/images"),
                            files::Join(m_state.CourseFolder(), QStringLiteral("\\Content\\images\\splashScreen.jpg")),
                            m_state.CourseFolder(), true));
    c.insert(QStringLiteral("modules"), Modules());
    // Also adds the page scripts, pictures and movies to the package, and sets hasFlash and
    // m_flashMovies, on which the call of AddRuffle() further down depends.
    c.insert(QStringLiteral("pages"), Pages());
    c.insert(QStringLiteral("tests"), Tests());
    c.insert(QStringLiteral("glossary"), Glossary());
    c.insert(QStringLiteral("repository"), Repository());
    c.insert(QStringLiteral("help"),
             QJsonObject{
                 {QStringLiteral("repository"),
                  HelpPage(QStringLiteral("\\RepositoryHelp.rtf"), QStringLiteral("repository"))},
                 {QStringLiteral("status"), HelpPage(QStringLiteral("\\StatusHelp.rtf"), QStringLiteral("status"))}});
    // Escaping comes before the line breaks are put in; the other way round the <br> tags would be
    // escaped too and show up as text.
    QString about = texts.value(QStringLiteral("About.Label1")).toString().toHtmlEscaped();
    // The pair "\r\n" is replaced first: handled as single characters, it would give two breaks
    // for one line end.
    about.replace(QLatin1String("\r\n"), QLatin1String("<br>"))
        .replace(u'\r', QLatin1String("<br>"))
        .replace(u'\n', QLatin1String("<br>"));
    c.insert(QStringLiteral("about"), about);
    c.insert(QStringLiteral("record"), QJsonObject{{QStringLiteral("maxLength"), m_out.recordMaxLength},
                                                   {QStringLiteral("limit"), m_out.recordLimit}});
    if (m_out.hasFlash)
        AddRuffle();
    // Comes last because it writes the object as it stands; whatever is inserted into it later
    // would not reach the package.
    m_out.files.AddFixed(QStringLiteral("lumo/course.js"),
                         "window.LUMO_COURSE = " + QJsonDocument(c).toJson(QJsonDocument::Compact) + ";\n");
}

}  // namespace

// Returns the finished package in memory, or nothing with `error` set. Things a course can do
// without only lead to warnings in the result; the failures here are a course that cannot be read,
// one without pages, and one whose record may not fit.
std::optional<ExportedCourse> BuildPackage(const ExportRequest &request, QString &error)
{
    std::optional<report::Course> course = report::ReadCourse(request.programFolder, request.course, error);
    if (!course)
        return std::nullopt;
    // The state belongs to `course`, which therefore has to stay alive until the Builder is done.
    PlayerState &state = *course->state;
    if (state.pageCount < 1) {
        error = QStringLiteral("the course %1 has no pages (no page file 0001*.rtf in its Content folder)")
                    .arg(course->info.name);
        return std::nullopt;
    }
    // All three loads come before the Builder is used: RecordLength() and Tests() read the
    // question tables, Toolbar() and Texts() the interface texts, and Pages() the links.
    QFileParser::LoadQuestionFiles(state);
    LoadInterfaceText(state);
    state.links.LoadLinkFile(state.CourseFolder());

    ExportedCourse out;
    out.name = course->info.name;
    out.recordLimit = request.version == ScormVersion::Scorm12 ? kScorm12SuspendLimit : kScorm2004SuspendLimit;
    Builder builder(request, state, out);
    // The record's worst case follows from the content index and the question files alone:
    // a course that could not keep its learners' progress is refused before any page is read.
    out.recordMaxLength = builder.RecordLength();
    // A record of exactly the limit is accepted. The length is the worst case, so a course is
    // refused even if most learners would stay below it.
    if (out.recordMaxLength > out.recordLimit) {
        error = QStringLiteral("the course %1 cannot be exported as %2: its learner's record (suspend_data) may "
                               "take %3 characters, more than the %4 the LMS keeps. Export it as scorm2004, or "
                               "split it into smaller courses")
                    .arg(out.name, request.version == ScormVersion::Scorm12 ? QStringLiteral("scorm12")
                                                                            : QStringLiteral("scorm2004"))
                    .arg(out.recordMaxLength)
                    .arg(out.recordLimit);
        return std::nullopt;
    }
    builder.Build();
    return out;
}

// Writes the package to `output` and returns false with `error` set on failure. `bytes` may be
// null; it is set only on success.
bool WritePackage(const ExportedCourse &course, ScormVersion version, const QString &output, QString &error,
                  qint64 *bytes)
{
    // The manifest lists the files in package order. It does not name itself, as it is added to
    // the zip separately below.
    QStringList names;
    for (const PackageFile &f : course.files.Files())
        names << f.path;
    const QByteArray manifest = WriteManifest(version, course.name, names);

    // QSaveFile writes to a temporary file and puts it in place of `output` only on commit(), so a
    // failed export leaves an older package there as it was.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1: %2").arg(output, file.errorString());
        return false;
    }
    // Deflating is most of the work (Ruffle alone is some 30 MB): the files are prepared on
    // several threads, then written in order.
    const std::vector<PackageFile> &all = course.files.Files();
    // Sized in advance so that each task fills only its own element; the index ties prepared[i] to
    // all[i] in the loop that writes. All prepared files are held in memory at once.
    std::vector<ZipWriter::Prepared> prepared(all.size());
    ParallelFor(all.size(), [&](size_t i) { prepared[i] = ZipWriter::Prepare(all[i].path, all[i].data); });

    ZipWriter zip(file);
    // The manifest goes in first, at the top level of the zip, where SCORM requires it to be.
    bool ok = zip.Add(QStringLiteral("imsmanifest.xml"), manifest);
    // Stops at the first file that fails, so zip.Error() below still tells of that failure.
    for (size_t i = 0; ok && i < all.size(); ++i)
        ok = zip.Add(all[i].path, all[i].data, prepared[i]);
    ok = ok && zip.Finish();
    if (!ok) {
        error = QStringLiteral("cannot write %1: %2").arg(output, zip.Error());
        // Drops the temporary file, so that a half-written zip never takes the place of the
        // output.
        file.cancelWriting();
        return false;
    }
    // Renaming can fail even when all writes went well, so success is reported only after this
    // step.
    if (!file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(output, file.errorString());
        return false;
    }
    if (bytes)
        *bytes = zip.BytesWritten();
    return true;
}

}  // namespace lumo::exporter
