#pragma once
// The links of a course: pages carry no link markup, so the course lists its links in
// "\Content\Links.txt" (link text + " <" + target). On every page shown the link texts are
// located in the page text, in file order, and coloured; the pointer changes over them and a
// click opens the target: a repository PDF, any document or address, another page, or the
// repository window.
#include "platform/desktop/Desktop.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class QTextDocument;

namespace lumo::core {

struct InterfaceText;
class MessageSink;

// The rich-text area the links live in (the main window's RichTextBox1). Positions count one
// per character.
class LinkTextArea {
public:
    virtual ~LinkTextArea() = default;
    // First occurrence of what as a whole word, matching case, at or after from; -1 for none.
    virtual int FindWord(const QString &what, int from) const = 0;
    virtual void ColourRange(int start, int length, const QColor &colour, bool underline) = 0;
    // Inserts text at the insertion point in the colour, underlined or not.
    virtual void InsertText(const QString &text, const QColor &colour, bool underline) = 0;
    virtual void SetLinkPointer(bool overLink) = 0;
};

// The link area over a text document (what the main window's rich-text box shows). The
// pointer change is handed to the window.
class DocumentLinkArea : public LinkTextArea {
public:
    explicit DocumentLinkArea(QTextDocument *document, std::function<void(bool)> setPointer = {})
        : m_getDocument([document] { return document; }), m_setPointer(std::move(setPointer))
    {
    }
    // For a text control that replaces its document on every load: the document is asked for
    // each time, never kept.
    explicit DocumentLinkArea(std::function<QTextDocument *()> document, std::function<void(bool)> setPointer = {})
        : m_getDocument(std::move(document)), m_setPointer(std::move(setPointer))
    {
    }
    int FindWord(const QString &what, int from) const override;
    void ColourRange(int start, int length, const QColor &colour, bool underline) override;
    void InsertText(const QString &text, const QColor &colour, bool underline) override;
    void SetLinkPointer(bool overLink) override
    {
        if (m_setPointer)
            m_setPointer(overLink);
    }

private:
    std::function<QTextDocument *()> m_getDocument;
    std::function<void(bool)> m_setPointer;
};

// What opening a link does besides asking the desktop.
struct LinkActions {
    desktop::Desktop *desktop = nullptr;
    MessageSink *messages = nullptr;
    const InterfaceText *text = nullptr;
    QString programFolder;
    std::function<void(const QString &)> jumpToPage;  // JumpToPage with the target
    std::function<void()> showRepository;             // the Repository window, modally
};

// What a click on a link does with its target, tested in this order: a target with a dot
// ending in ".pdf" (exact case) opens that document of the program folder's "\Repository";
// an address (a scheme, "www.", "mailto:") is handed to the desktop as written; any other target
// with a dot is a document path (see DocumentFile); a target of digits jumps to a page; anything
// else opens the repository window.
enum class LinkTargetKind { RepositoryDocument, Address, Document, Page, RepositoryWindow };
LinkTargetKind KindOfLinkTarget(const QString &target);

// The file a Document target opens: an absolute path as it stands, a relative one ("\" a folder
// separator) inside the program folder.
QString DocumentFile(const QString &programFolder, const QString &target);

// The file a RepositoryDocument target opens: programFolder + "\Repository\" + target. Empty
// when the target would lead out of that folder (".." parts, an absolute path, a drive).
QString RepositoryDocumentFile(const QString &programFolder, const QString &target);

class CHyperlink {
public:
    void SetLinkURL(const QString &target) { m_url = target; }
    const QString &LinkURL() const { return m_url; }
    // Asks the desktop to open the target as written, shown normally, with no owner.
    int OpenLink(desktop::Desktop &desktop) const;
    void SetLinkText(const QString &text) { m_text = text; }
    const QString &LinkText() const { return m_text; }
    QString key;

private:
    QString m_url;
    QString m_text;
};

class CHyperlinks {
public:
    static constexpr int kSlots = 51;     // position table, 0-50
    static constexpr int kSearched = 50;  // slots 0-49 are cleared and filled
    static constexpr int kMaxFileLinks = 100;
    static const QColor kLinkColour;

    void SetRichTextBox(LinkTextArea *area) { m_area = area; }
    LinkTextArea *RichTextBox() const { return m_area; }
    void SetActions(LinkActions actions) { m_actions = std::move(actions); }

    // Adds a link and writes its text at the area's insertion point, blue and underlined,
    // followed by a space.
    CHyperlink &Add(const QString &text, const QString &target, const QString &key = {});
    // Every link as text + " " + target + line break.
    QString GetAllLinkName() const;
    // Adds links from two parallel lists (texts and targets), in order.
    void SetLink(const QStringList &texts, const QStringList &targets);
    // The link by position (1-based, as the collection counts) or by key; nullptr when none.
    CHyperlink *Item(int position);
    CHyperlink *Item(const QString &key);
    int Count() const { return int(m_links.size()); }
    void Remove(int position);
    void Remove(const QString &key);
    std::vector<CHyperlink>::const_iterator begin() const { return m_links.begin(); }
    std::vector<CHyperlink>::const_iterator end() const { return m_links.end(); }
    const std::vector<CHyperlink> &NewEnum() const { return m_links; }

    // Locates the links on the page shown, in collection order, and colours them.
    void LinkPostion();
    int GetLinkStartPoint(int slot) const;
    int GetLinkEndPoint(int slot) const;
    QString GetLinkName(int slot) const;

    // Reads the course's link file (course folder + "\Content\Links.txt") and adds its links
    // after those already held. A missing file adds nothing.
    void LoadLinkFile(const QString &courseFolder);

    // The mouse is over the character at position (<= 0: no character).
    void MouseOverPosition(int position);
    // The area was clicked: opens the current link's target.
    void Click();
    // The links located on the page shown (slots 0 on, up to the first empty one).
    int LocatedCount() const;
    // Opens the link located in that slot as a click on it does (by keyboard).
    void OpenLocated(int slot);
    const QString &CurrentLink() const { return m_currentLink; }

private:
    struct Slot {
        int start = -1;
        int end = -1;
        QString name;
    };
    void OpenTarget(const QString &target);
    void OpenNamed(const QString &name);

    std::vector<CHyperlink> m_links;
    std::array<Slot, kSlots> m_slots{};
    LinkTextArea *m_area = nullptr;
    LinkActions m_actions;
    QString m_nameUnderMouse;
    bool m_remembered = false;
    QString m_currentLink;
};

}  // namespace lumo::core
