#pragma once
// Page texts for the browser: a rich-text document as the player's RTF reader builds it, written
// as one HTML fragment (text, tables, lists and pictures as the page area shows them), with the
// located page links as anchors the web player acts on.
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class QTextDocument;

namespace lumo::exporter {

// One link located on the page: characters start .. end - 1.
struct LocatedLink {
    int start = 0;
    int end = 0;
};

// Gives the path (relative to index.html) a picture of the text is stored under; k counts the
// pictures of the document from 1 in text order.
using PictureStore = std::function<QString(int k, const QImage &picture)>;

// The document as an HTML fragment: <div class="lumo-page" style="white-space: pre-wrap; ...">.
// Anchors the RTF carries become plain text (the player's page area follows none); each located
// link i becomes <a class="lumo-link" data-link="i" href="#">. Pictures are stored through
// store and shown with alt texts "altBase, picture k". The document is changed (anchors).
QString DocumentFragment(QTextDocument &document, const std::vector<LocatedLink> &links, const PictureStore &store,
                         const QString &altBase);

}  // namespace lumo::exporter
