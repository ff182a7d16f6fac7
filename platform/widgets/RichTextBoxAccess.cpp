// What a screen reader sees of a RichTextBox: a read-only document with the text interface
// (the text as the box counts its characters, each character's place on the screen), named as
// the widget is named, and the links of the text as its children: each a link named by its
// text, placed over it, with a press action that opens it.
#include "platform/widgets/RichTextBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace lumo::widgets {
namespace {

RichTextBox *BoxOf(QObject *o) { return static_cast<RichTextBox *>(o); }

// The rectangle of characters start .. end - 1 on the screen.
QRect RangeRect(RichTextBox *box, int start, int end)
{
    const int last = std::max(start, end - 1);
    QTextCursor c(box->document());
    c.setPosition(std::clamp(start, 0, box->TextLength()));
    QRect r = box->cursorRect(c);
    c.setPosition(std::clamp(last + 1, 0, box->TextLength()));
    const QRect e = box->cursorRect(c);
    r = e.top() == r.top() ? QRect(r.topLeft(), QPoint(std::max(e.left(), r.left() + 1), r.bottom())) : r.united(e);
    return QRect(box->viewport()->mapToGlobal(r.topLeft()), r.size());
}

class LinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LinkAccessible(RichTextBox *box, int index) : m_box(box), m_index(index) {}

    bool isValid() const override { return m_box && m_index < int(m_box->ScreenReaderLinks().size()); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_box ? m_box->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_box); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return m_box->ScreenReaderLinks()[size_t(m_index)].text;
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const RichTextBox::Link l = m_box->ScreenReaderLinks()[size_t(m_index)];
        return RangeRect(m_box, l.start, l.end);
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.linked = true;
        s.readOnly = true;
        if (!isValid() || !m_box->isVisible())
            s.invisible = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return isValid() ? QStringList{pressAction()} : QStringList{}; }
    void doAction(const QString &name) override
    {
        if (name != pressAction() || !isValid())
            return;
        // Opening a link may open a window over the page, with its own event loop: the call
        // returns first.
        QPointer<RichTextBox> box = m_box;
        const int index = m_index;
        QMetaObject::invokeMethod(
            box,
            [box, index] {
                if (box)
                    box->OpenScreenReaderLink(index);
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<RichTextBox> m_box;
    int m_index;
};

class RichTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit RichTextAccessible(RichTextBox *box) : QAccessibleWidget(box, QAccessible::Document) {}
    ~RichTextAccessible() override
    {
        for (QAccessible::Id id : m_linkIds)
            QAccessible::deleteAccessibleInterface(id);
    }

    RichTextBox *box() const { return BoxOf(object()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // The links of the text, then nothing else: the scroll bars and viewport are the box's own.
    int childCount() const override { return int(box()->ScreenReaderLinks().size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (int(m_linkIds.size()) <= index)
            m_linkIds.push_back(
                QAccessible::registerAccessibleInterface(new LinkAccessible(box(), int(m_linkIds.size()))));
        return QAccessible::accessibleInterface(m_linkIds[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (size_t i = 0; i < m_linkIds.size(); ++i)
            if (QAccessible::accessibleInterface(m_linkIds[i]) == child)
                return int(i) < childCount() ? int(i) : -1;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

    // QAccessibleTextInterface: no selection of its own; the caret is the reading place.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return std::clamp(m_caret, 0, characterCount()); }
    void setCursorPosition(int position) override { m_caret = std::clamp(position, 0, characterCount()); }
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = box()->Text();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return box()->TextLength(); }
    QRect characterRect(int offset) const override { return RangeRect(box(), offset, offset + 1); }
    int offsetAtPoint(const QPoint &point) const override
    {
        return box()->CharFromPos(box()->viewport()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int) override
    {
        QTextCursor c(box()->document());
        c.setPosition(std::clamp(startIndex, 0, characterCount()));
        const QRect r = box()->cursorRect(c);
        QScrollBar *bar = box()->verticalScrollBar();
        if (r.top() < 0 || r.bottom() > box()->viewport()->height())
            bar->setValue(bar->value() + r.top());
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        (void)offset;
        return {};
    }
    // The text interface's own text (name and value stay the widget's).
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }

private:
    mutable std::vector<QAccessible::Id> m_linkIds;
    int m_caret = 0;
};

QAccessibleInterface *RichTextFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("lumo::widgets::RichTextBox") && object && object->isWidgetType())
        return new RichTextAccessible(BoxOf(object));
    return nullptr;
}

}  // namespace

void RichTextBox::SetScreenReaderLinks(std::function<std::vector<Link>()> links, std::function<void(const Link &)> open)
{
    m_links = std::move(links);
    m_openLink = std::move(open);
}

void RichTextBox::OpenScreenReaderLink(int index)
{
    const std::vector<Link> links = ScreenReaderLinks();
    if (index >= 0 && index < int(links.size()) && m_openLink)
        m_openLink(links[size_t(index)]);
}

void InstallRichTextAccess()
{
    static const bool installed = [] {
        QAccessible::installFactory(RichTextFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace lumo::widgets
