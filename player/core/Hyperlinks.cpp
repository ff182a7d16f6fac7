/*
 * Keeps the list of a course's links, finds their texts on the page shown and opens their targets.
 * Links come from the link file or from Add; LinkPostion then searches the page through the link
 * area and fills a table of slots with the ranges found. MouseOverPosition turns a text position
 * into the current link by way of those slots, and Click or OpenLocated goes from a link's text to
 * its target. LinkPostion has to run again after each page change, because the slots hold
 * positions in the text it last searched.
 */
#include "player/core/Hyperlinks.h"

#include "platform/files/Files.h"
#include "platform/files/TextFiles.h"
#include "platform/text/Text.h"
#include "player/core/InterfaceText.h"
#include "player/core/LinkFile.h"
#include "player/core/MessageSink.h"
#include "player/core/OpenWithApplication.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace lumo::core {

const QColor CHyperlinks::kLinkColour = QColor(0, 0, 255);

int DocumentLinkArea::FindWord(const QString &what, int from) const
{
    QTextDocument *document = m_getDocument ? m_getDocument() : nullptr;
    if (!document || what.isEmpty())
        return -1;
    // A negative start is raised to 0. The result is the offset where the match begins, which is
    // what ColourRange and the slots count in.
    const QTextCursor c =
        document->find(what, std::max(from, 0), QTextDocument::FindWholeWords | QTextDocument::FindCaseSensitively);
    return c.isNull() ? -1 : c.selectionStart();
}

void DocumentLinkArea::ColourRange(int start, int length, const QColor &colour, bool underline)
{
    QTextDocument *document = m_getDocument ? m_getDocument() : nullptr;
    if (!document || length <= 0)
        return;
    QTextCursor c(document);
    // characterCount() includes the closing paragraph separator, so the last valid cursor position
    // is one less. For the text "abc" the count is 4 and last is 3; a range from 2 of length 5 is
    // cut to 2 to 3.
    const int last = document->characterCount() - 1;
    c.setPosition(std::clamp(start, 0, last));
    c.setPosition(std::clamp(start + length, 0, last), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(colour);
    f.setFontUnderline(underline);
    // Merging changes only the colour and the underline; the font and other formatting of the text
    // stay.
    c.mergeCharFormat(f);
}

void DocumentLinkArea::InsertText(const QString &text, const QColor &colour, bool underline)
{
    QTextDocument *document = m_getDocument ? m_getDocument() : nullptr;
    if (!document)
        return;
    QTextCursor c(document);
    c.movePosition(QTextCursor::End);
    // Starting from the format at the end of the document keeps its font for the new text.
    QTextCharFormat f = c.charFormat();
    f.setForeground(colour);
    f.setFontUnderline(underline);
    c.insertText(text, f);
}

namespace {
// A page target is digits (around them, spaces): "inf", "-1" or "1e3" name no page.
bool ReadsAsNumber(const QString &target)
{
    // The test for empty is needed because all_of is true for an empty range. With it, " 00010002
    // " is a number, while "" and "12a" are not.
    const QString t = target.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
}  // namespace

int CHyperlink::OpenLink(desktop::Desktop &desktop) const
{
    return desktop.Open(QStringLiteral("Open"), m_url, desktop::ShowMode::Normal);
}

CHyperlink &CHyperlinks::Add(const QString &text, const QString &target, const QString &key)
{
    CHyperlink link;
    link.SetLinkURL(target);
    link.SetLinkText(text);
    link.key = key;
    m_links.push_back(link);
    if (m_area) {
        // The separate space is not underlined, so two links added in a row do not run together.
        m_area->InsertText(text, kLinkColour, true);
        m_area->InsertText(QStringLiteral(" "), kLinkColour, false);
    }
    // The reference points into the vector: adding or removing a link can make it invalid, so it
    // must not be kept.
    return m_links.back();
}

QString CHyperlinks::GetAllLinkName() const
{
    QString all;
    for (const CHyperlink &l : m_links)
        all += l.LinkText() + QStringLiteral(" ") + l.LinkURL() + QStringLiteral("\r\n");
    return all;
}

void CHyperlinks::SetLink(const QStringList &texts, const QStringList &targets)
{
    // Entries beyond the shorter list are ignored. The links get no key and are not written to the
    // area, unlike those made by Add.
    const qsizetype n = std::min(texts.size(), targets.size());
    for (qsizetype i = 0; i < n; ++i) {
        CHyperlink link;
        link.SetLinkURL(targets[i]);
        link.SetLinkText(texts[i]);
        m_links.push_back(link);
    }
}

CHyperlink *CHyperlinks::Item(int position)
{
    // Position 1 is index 0. The pointer is valid only until the list changes.
    return position >= 1 && position <= Count() ? &m_links[size_t(position - 1)] : nullptr;
}

CHyperlink *CHyperlinks::Item(const QString &key)
{
    // Links made by SetLink have an empty key, so an empty search key would otherwise match the
    // first of them. Of several links with the same key, the first is returned.
    if (key.isEmpty())
        return nullptr;
    for (CHyperlink &l : m_links)
        if (l.key == key)
            return &l;
    return nullptr;
}

void CHyperlinks::Remove(int position)
{
    if (position >= 1 && position <= Count())
        m_links.erase(m_links.begin() + (position - 1));
}

void CHyperlinks::Remove(const QString &key)
{
    // The pointer's distance from the start of the vector is the link's index, which gives the
    // iterator to erase.
    if (CHyperlink *l = Item(key))
        m_links.erase(m_links.begin() + (l - m_links.data()));
}

void CHyperlinks::LinkPostion()
{
    // Cleared before the area is checked, so positions of an earlier page do not remain when there
    // is no area. The last slot of the table is never filled and keeps its -1.
    for (int i = 0; i < kSearched; ++i)
        m_slots[size_t(i)] = Slot{};
    if (!m_area)
        return;
    int from = 0;
    int slot = 0;
    for (const CHyperlink &l : m_links) {
        // Only slots 0-49 are kept; further links on a very busy page stay plain text.
        if (slot >= kSearched)
            break;
        const QString &text = l.LinkText();
        if (text.isEmpty())
            continue;
        // Each search starts where the last found link ended, so links are located only in file
        // order. In "see Alpha and Beta", Alpha takes 4 to 9 and Beta 14 to 18; were Beta listed
        // first, the search for Alpha would start at 18 and find nothing. A text that is not found
        // uses no slot and leaves the start where it was.
        const int p = m_area->FindWord(text, from);
        if (p > 0) {
            const int end = p + int(text.size());
            m_slots[size_t(slot)] = Slot{p, end, text};
            from = end;
            m_area->ColourRange(p, int(text.size()), kLinkColour, true);
            ++slot;
        }
    }
}

int CHyperlinks::GetLinkStartPoint(int slot) const
{
    return slot >= 0 && slot < kSlots ? m_slots[size_t(slot)].start : -1;
}

int CHyperlinks::GetLinkEndPoint(int slot) const { return slot >= 0 && slot < kSlots ? m_slots[size_t(slot)].end : -1; }

QString CHyperlinks::GetLinkName(int slot) const
{
    return slot >= 0 && slot < kSlots ? m_slots[size_t(slot)].name : QString();
}

void CHyperlinks::LoadLinkFile(const QString &courseFolder)
{
    auto stream = files::OpenTextForReading(files::Join(courseFolder, QStringLiteral("\\Content")),
                                            QStringLiteral("\\Links.txt"));
    if (!stream)
        return;
    QStringList texts, targets;
    int lines = 0;
    while (!stream->AtEnd() && lines < kMaxFileLinks) {
        const QString line = text::ReadTextLine(*stream);
        if (line.isEmpty())
            continue;
        // Blank lines are not counted, but lines without a target are: 100 lines of which 3 name
        // no target end the reading and give 97 links.
        ++lines;
        // A line without " <" names no target and is passed over.
        if (const auto entry = ParseLinkLine(line)) {
            texts << entry->text;
            targets << entry->target;
        }
    }
    SetLink(texts, targets);
}

void CHyperlinks::MouseOverPosition(int position)
{
    QString name;
    if (position > 0) {
        for (const Slot &s : m_slots) {
            // Slots are filled from 0 without gaps, so the first empty one ends the table.
            if (s.start < 0)
                break;
            // Both ends belong to the link: a slot from 4 to 9 answers for position 9 too. Where
            // two slots touch, the earlier one wins.
            if (s.start <= position && position <= s.end) {
                name = s.name;
                break;
            }
        }
    }
    // The pointer is set only when the name changes. m_remembered lets the first call through even
    // if no link is under the mouse, as the empty name would otherwise equal the initial one.
    if (m_remembered && name == m_nameUnderMouse)
        return;
    m_remembered = true;
    m_nameUnderMouse = name;
    // The slots keep names from the last search, while the list may have lost links since, so the
    // name is looked up again.
    const bool isLink = !name.isEmpty() && std::any_of(m_links.begin(), m_links.end(), [&](const CHyperlink &l) {
        return l.LinkText() == name;
    });
    if (m_area)
        m_area->SetLinkPointer(isLink);
    m_currentLink = isLink ? name : QString();
}

void CHyperlinks::Click() { OpenNamed(m_currentLink); }

int CHyperlinks::LocatedCount() const
{
    int n = 0;
    while (n < kSearched && m_slots[size_t(n)].start >= 0)
        ++n;
    return n;
}

void CHyperlinks::OpenLocated(int slot)
{
    // The name is copied because opening a page may refill the slots.
    if (slot >= 0 && slot < LocatedCount())
        OpenNamed(QString(m_slots[size_t(slot)].name));
}

void CHyperlinks::OpenNamed(const QString &name)
{
    if (name.isEmpty())
        return;
    // Links are told apart by their text alone: where two share a text, a click on either opens
    // the target of the first.
    for (const CHyperlink &l : m_links) {
        if (l.LinkText() == name) {
            // A copy: opening a page relocates the links and may move the current link.
            const QString target = l.LinkURL();
            OpenTarget(target);
            return;
        }
    }
}

void CHyperlinks::OpenTarget(const QString &target)
{
    switch (KindOfLinkTarget(target)) {
    case LinkTargetKind::RepositoryDocument: {
        const QString file = RepositoryDocumentFile(m_actions.programFolder, target);
        // The file name is empty for a target that leads out of the Repository folder; nothing is
        // opened then.
        if (!m_actions.desktop || file.isEmpty())
            return;
        if (m_actions.messages && m_actions.text)
            OpenWithApplication(*m_actions.desktop, *m_actions.messages, *m_actions.text, file,
                                desktop::ShowMode::Normal, QString(), QString(), QStringLiteral("open"));
        return;
    }
    case LinkTargetKind::Address:
        if (m_actions.desktop)
            m_actions.desktop->Open(QStringLiteral("Open"), target, desktop::ShowMode::Normal);
        return;
    case LinkTargetKind::Document: {
        if (!m_actions.desktop)
            return;
        // Its failures are told as any document's.
        const QString file = DocumentFile(m_actions.programFolder, target);
        // Without a message sink and texts a failure cannot be told, so the desktop is asked
        // directly and its result is dropped.
        if (m_actions.messages && m_actions.text)
            OpenWithApplication(*m_actions.desktop, *m_actions.messages, *m_actions.text, file,
                                desktop::ShowMode::Normal, QString(), QString(), QStringLiteral("Open"));
        else
            m_actions.desktop->Open(QStringLiteral("Open"), file, desktop::ShowMode::Normal);
        return;
    }
    case LinkTargetKind::Page:
        if (m_actions.jumpToPage)
            m_actions.jumpToPage(target);
        return;
    case LinkTargetKind::RepositoryWindow:
        if (m_actions.showRepository)
            m_actions.showRepository();
        return;
    }
}

LinkTargetKind KindOfLinkTarget(const QString &target)
{
    // The dot is tested first, so "1.5" is a document and not a page. Without a dot, "00020003" is
    // a page, and an empty target or a word leads to the repository window.
    if (target.contains(QLatin1Char('.'))) {
        if (target.right(4) == QLatin1String(".pdf"))
            return LinkTargetKind::RepositoryDocument;
        return desktop::IsAddress(target) ? LinkTargetKind::Address : LinkTargetKind::Document;
    }
    return ReadsAsNumber(target) ? LinkTargetKind::Page : LinkTargetKind::RepositoryWindow;
}

QString DocumentFile(const QString &programFolder, const QString &target)
{
    // The courses were made for a player whose working folder was its program folder: a
    // relative path names a file there, however the player was started.
    const QString native = files::ToNativePath(target.trimmed());
    return native.startsWith(QLatin1Char('/')) ? native : files::Join(programFolder, native);
}

// The tests look at the plain text, so a harmless name such as "a..b.pdf" is refused as well. The
// colon covers drives, as in "C:x.pdf".
QString RepositoryDocumentFile(const QString &programFolder, const QString &target)
{
    // Repository documents stay inside the program folder's Repository folder.
    if (target.contains(QLatin1String("..")) || target.startsWith(QLatin1Char('/'))
        || target.startsWith(QLatin1Char('\\')) || target.contains(QLatin1Char(':')))
        return QString();
    return files::Join(programFolder, QStringLiteral("\\Repository\\") + target);
}

}  // namespace lumo::core
