#pragma once
// The content index of the open course: its modules and topics, built from the page files of
// the course's "\Content" folder, and every lookup the player makes by page, module and topic.
//
// Page files are named NNNNMMMMKKKK...CODE...rtf: page number (4 digits), module number
// (4 digits), link key (4 characters), then a page-kind code somewhere after character 8.
// Each page has a companion text file with the same name ending in "txt".
//
// The Content folder is listed once when the course is opened and every lookup is answered
// from that listing (a table by page number), without asking the file system again; the next
// opening of a course lists it again.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace lumo::files {
class FolderListing;
}

namespace lumo::core {

struct PlayerState;

// The page-kind code of a page file name.
enum class PageKind { None, MOD, TOP, PGE, PRT, SAT, FIN, SUR };

struct TopicEntry {
    int number = 0;     // 0-based index within its module
    QString title;      // line 2 of the MOD companion file, or line 1 of the TOP one
    int firstPage = 0;  // the MOD or TOP page that starts the topic
};

struct ModuleEntry {
    int number = 0;             // characters 5-8 of the module's first page file
    QString title;              // line 1 of the MOD companion file
    int firstPage = 0;          // the MOD page
    std::int16_t position = 0;  // the entry's own index in the module table
    std::vector<TopicEntry> topics{TopicEntry{}};
};

// The files of a course's Content folder by page number: the first "NNNN*.rtf" and the first
// "NNNN*.txt" of each number in case-insensitive name order, as a folder search finds them.
class ContentListing {
public:
    static constexpr int kMaxPage = 9999;

    // Lists the folder (names matched without regard to case; a missing folder lists nothing).
    void Open(const QString &contentFolder);
    void Close();

    const QString &Folder() const { return m_folder; }  // the real path, empty when missing
    QString PageFile(int page) const;                   // empty when there is none
    QString CompanionFile(int page) const;              // empty when there is none
    // The first name in case-insensitive order matching a wildcard pattern ("????00040012*.rtf").
    QString FindFirst(const QString &pattern) const;
    // Every name of the folder's files, in case-insensitive order.
    const QStringList &Names() const;
    // The real path of a file of the folder given by its name as listed; empty for no name.
    QString PathOf(const QString &name) const;

private:
    QString NameAt(int entry) const;

    QString m_folder;
    std::shared_ptr<const files::FolderListing> m_listing;
    std::vector<int> m_rtf, m_txt;  // entry of the listing per page number, -1 for none
    mutable std::optional<QStringList> m_sortedNames;
};

// The content index, one per open course (a member of PlayerState).
struct ContentIndex {
    // 0-based, in page order. Always holds at least one entry (the empty one of a course
    // without modules), so lookups never leave the table.
    std::vector<ModuleEntry> modules{ModuleEntry{}};
    int moduleUpper = -1;    // index of the last module, -1 when the course has none
    ContentListing listing;  // the course's Content folder
};

namespace ModuleInfo {

// Empties the course tables (one empty module with one empty topic, moduleUpper 0), lists the
// course's Content folder and builds the index. The progress list and the toolbar entries of
// the course are reset by their owners next to this call.
void ResetCourseTables(PlayerState &state);
// Builds the modules and topics from the companion files, pages 1, 2, ... up to the first
// page without one. A TOP page before any MOD page starts nothing.
void BuildContentIndex(ContentIndex &index);

// The page's file name in the Content folder; empty when there is none.
QString PageFileName(const ContentIndex &index, int page);
// The companion file name of the page as found in the Content folder; empty when there is none.
QString CompanionFileName(const ContentIndex &index, int page);
// The real path of the page's rich text, the file the player shows; empty without page file.
QString PageTextPath(const ContentIndex &index, int page);
// The bytes of the page's rich text, read as the player reads them; empty when there is no page
// file or it cannot be read (the player then shows an empty page).
std::optional<QByteArray> ReadPageText(const ContentIndex &index, int page);
// The text of the page's companion file, read with one open; empty when there is none.
std::optional<QString> ReadCompanionText(const ContentIndex &index, int page);
// The companion name of a page file: its last three characters replaced by "txt".
QString CompanionNameOf(const QString &pageFileName);
// Whether the page's file name contains the code, case ignored. False for a page without file.
bool IsPageKind(const ContentIndex &index, int page, const QString &code);
// The kind whose code the name contains (case ignored), checked in the order MOD, TOP, PGE,
// PRT, SAT, FIN, SUR; None when the name holds none.
PageKind PageKindOfName(const QString &name);
QString PageKindCode(PageKind kind);

// The integer value of a text the way the course data writes numbers: leading blanks skipped,
// an optional sign, then digits up to the first other character; 0 when there are none.
int LeadingNumber(QStringView text);
// The integer value of characters 5-8 of a page file name (0 when the name is shorter).
int ModuleNumberOfPageFile(const QString &pageFileName);
// "module" + the module number of the file; empty for an empty name.
QString ModuleNameOfPageFile(const QString &pageFileName);
// The integer value of a module name from its 7th character on (module12 -> 12).
int ModuleNumberOf(const QString &moduleName);
// "module" + number in decimal.
QString ModuleName(int moduleNumber);

// The lowest index whose number equals the argument; 0 when none does.
std::int16_t ModuleIndexOf(const ContentIndex &index, int moduleNumber);
// The number of the entry at the index; 0 outside the table.
int ModuleNumberAt(const ContentIndex &index, int moduleIndex);
// The title of the module ModuleIndexOf finds.
QString ModuleTitle(const ContentIndex &index, int moduleNumber);
// Index below 0 gives 0; above moduleUpper gives moduleUpper; otherwise the first page.
std::int16_t ModuleFirstPage(const ContentIndex &index, int moduleIndex);
// The first page of a topic of the module ModuleIndexOf finds (the player passes the current
// module's number); 0 for a topic the module does not have.
std::int16_t TopicFirstPage(const ContentIndex &index, int moduleNumber, int topicIndex);
// The lowest topic index of that module whose title equals the argument exactly; -1 for none.
std::int16_t TopicIndexOf(const ContentIndex &index, int moduleNumber, const QString &title);
// The title of the topic the page lies in, within the module its own file names. Empty for a
// page without file.
QString TopicTitleOfPage(const ContentIndex &index, int page);

// The current module's name: the first progress record's name, or, when that is empty, the
// module of page 1 (which the caller then makes current). Empty without page 1.
QString CurrentModuleName(const ContentIndex &index, const QString &firstProgressName);

// The page a learner resumes on after signing in, given the last page seen: the page after a
// SAT or PRT page, page 1 instead of a FIN or SUR page, otherwise the page itself.
int ResumePage(const ContentIndex &index, int lastPage);

}  // namespace ModuleInfo
}  // namespace lumo::core
