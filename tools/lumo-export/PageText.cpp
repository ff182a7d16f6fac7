/*
 * Turns a rich-text document into an HTML fragment in two stages. First the document itself is
 * edited: old anchors go, located links become anchors with a numbered marker address, and
 * pictures are handed to the store. Then Qt's HTML export is cut down to its body, and markers and
 * picture names are replaced in that text. The removal must come first, or it would strip the new
 * links too.
 */
#include "PageText.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

namespace lumo::exporter {

namespace {

// The link pattern in DocumentFragment repeats this text and must change with it.
const QString kLinkPrefix = QStringLiteral("#lumo-link-");

// Every text fragment of the document, tables' cells included.
template <class F>
void ForEachFragment(QTextDocument &document, F f)
{
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                f(it.fragment());
}

void RemoveAnchors(QTextDocument &document)
{
    struct Range {
        int start, length;
        QTextCharFormat format;
    };
    // Ranges are collected first because changing formats can split or merge the fragments being
    // walked. Positions stay valid since no text is added or removed.
    std::vector<Range> anchors;
    ForEachFragment(document, [&](const QTextFragment &f) {
        if (f.charFormat().isAnchor() || f.charFormat().hasProperty(QTextFormat::AnchorHref)) {
            QTextCharFormat plain = f.charFormat();
            plain.setAnchor(false);
            plain.clearProperty(QTextFormat::AnchorHref);
            plain.clearProperty(QTextFormat::AnchorName);
            anchors.push_back({f.position(), f.length(), plain});
        }
    });
    for (const Range &r : anchors) {
        QTextCursor c(&document);
        c.setPosition(r.start);
        c.setPosition(r.start + r.length, QTextCursor::KeepAnchor);
        // Sets the whole format, as merging could not take a property away.
        c.setCharFormat(r.format);
    }
}

}  // namespace

QString DocumentFragment(QTextDocument &document, const std::vector<LocatedLink> &links, const PictureStore &store,
                         const QString &altBase)
{
    RemoveAnchors(document);
    // The count includes the final paragraph separator, so "abc" counts 4 and last is 3. A link 1
    // to 9 is then cut to 1 to 3 and covers "bc".
    const int last = std::max(0, document.characterCount() - 1);
    for (size_t i = 0; i < links.size(); ++i) {
        const int start = std::clamp(links[i].start, 0, last), end = std::clamp(links[i].end, 0, last);
        // A skipped link still uses up its index, so data-link keeps pointing into links.
        if (end <= start)
            continue;
        QTextCursor c(&document);
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setAnchor(true);
        f.setAnchorHref(kLinkPrefix + QString::number(i));
        // Merging keeps the font and colour of the text; where links overlap, the later one wins.
        c.mergeCharFormat(f);
    }

    // Pictures, numbered in text order; a picture the text shows twice is stored once.
    QHash<QString, QString> pictures;
    QStringList order;
    ForEachFragment(document, [&](const QTextFragment &f) {
        const QTextCharFormat cf = f.charFormat();
        if (!cf.isImageFormat())
            return;
        const QString name = cf.toImageFormat().name();
        if (pictures.contains(name))
            return;
        const QImage image = document.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
        order << name;
        // The name is already in order, so numbering starts at 1. A picture that cannot be loaded
        // takes a number too, but is not stored and gets an empty path.
        pictures.insert(name, image.isNull() ? QString() : store(int(order.size()), image));
    });

    const QString html = document.toHtml();
    const qsizetype bodyAt = html.indexOf(QLatin1String("<body"));
    const qsizetype bodyOpenEnd = bodyAt < 0 ? -1 : html.indexOf(u'>', bodyAt);
    const qsizetype bodyEnd = html.lastIndexOf(QLatin1String("</body>"));
    QString style, inner;
    if (bodyOpenEnd > 0 && bodyEnd > bodyOpenEnd) {
        static const QRegularExpression styleRe(QStringLiteral("style=\"([^\"]*)\""));
        // Only the body's start tag is searched, so a paragraph's style is not picked up instead.
        const auto m = styleRe.match(html.mid(bodyAt, bodyOpenEnd - bodyAt));
        if (m.hasMatch())
            style = m.captured(1).trimmed();
        // The document's default font is the toolkit's ("Sans Serif" and the like), which a
        // browser may not know by that name: its sans-serif stands in.
        static const QRegularExpression family(QStringLiteral("font-family:([^;]*);"));
        style.replace(family, QStringLiteral("font-family:\\1, sans-serif;"));
        inner = html.mid(bodyOpenEnd + 1, bodyEnd - bodyOpenEnd - 1);
    }
    // Qt writes a line break between block elements only (a break inside a paragraph is <br />):
    // under pre-wrap they would show as empty lines.
    inner.remove(u'\n');

    // Text on the page cannot match, because the export escapes its "<" signs.
    static const QRegularExpression linkRe(QStringLiteral("<a href=\"#lumo-link-(\\d+)\">"));
    inner.replace(linkRe, QStringLiteral("<a class=\"lumo-link\" data-link=\"\\1\" href=\"#\">"));
    // k + 1 is the number the store was given, so alt text and stored picture agree.
    for (int k = 0; k < order.size(); ++k) {
        const QString alt = (altBase.isEmpty() ? QStringLiteral("Picture %1").arg(k + 1)
                                               : QStringLiteral("%1, picture %2").arg(altBase).arg(k + 1))
                                .toHtmlEscaped();
        const QString from = QStringLiteral("<img src=\"%1\"").arg(order[k].toHtmlEscaped());
        const QString to =
            QStringLiteral("<img src=\"%1\" alt=\"%2\"").arg(pictures.value(order[k]).toHtmlEscaped(), alt);
        inner.replace(from, to);
    }
    // The three values are filled in by one call, so a "%1" in the page's own text is left alone.
    return QStringLiteral("<div class=\"lumo-page\" style=\"white-space: pre-wrap;%1%2\">%3</div>")
        .arg(style.isEmpty() ? QString() : QStringLiteral(" "), style, inner);
}

}  // namespace lumo::exporter
