/*
 * Builds the manifest XML in memory by streaming its elements in document order, and derives the
 * root's ID from the course name. The SCORM version chooses the namespaces, the schema version
 * text and the spelling of one attribute; the element tree is the same for both. Start and end
 * calls must stay balanced, since each end call closes whichever element is open at that point.
 */
#include "Manifest.h"

#include <QXmlStreamWriter>

namespace lumo::exporter {

// Works on UTF-16 units, so the result is as long as prefix and text together, and a character
// stored as a surrogate pair becomes two "_". With prefix "LUMO-", "Été 1" gives "LUMO-_t__1". The
// prefix is copied as given, so the caller must pass one that starts validly. Different texts can
// give the same ID.
QString XmlIdentifier(const QString &prefix, const QString &text)
{
    QString id = prefix;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // ASCII ranges are spelled out because QChar's own letter test would also accept accented
        // letters.
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
                          || u == '-' || u == '.';
        id += keep ? c : QChar(u'_');
    }
    return id;
}

QByteArray WriteManifest(ScormVersion version, const QString &courseName, const QStringList &files)
{
    const bool v12 = version == ScormVersion::Scorm12;
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("manifest"));
    w.writeAttribute(QStringLiteral("identifier"), XmlIdentifier(QStringLiteral("LUMO-"), courseName));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    // The namespaces are declared while the manifest start tag is still open, so they cover the
    // whole tree. Later attribute names carry "xsi:" and "adlcp:" as plain text, so the prefixes
    // declared here must match them.
    if (v12) {
        w.writeDefaultNamespace(QStringLiteral("http://www.imsproject.org/xsd/imscp_rootv1p1p2"));
        w.writeNamespace(QStringLiteral("http://www.adlnet.org/xsd/adlcp_rootv1p2"), QStringLiteral("adlcp"));
        w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
        // The value is a list of pairs, namespace then schema file; the space ending each piece
        // keeps the pairs apart.
        w.writeAttribute(QStringLiteral("xsi:schemaLocation"),
                         QStringLiteral("http://www.imsproject.org/xsd/imscp_rootv1p1p2 imscp_rootv1p1p2.xsd "
                                        "http://www.imsglobal.org/xsd/imsmd_rootv1p2p1 imsmd_rootv1p2p1.xsd "
                                        "http://www.adlnet.org/xsd/adlcp_rootv1p2 adlcp_rootv1p2.xsd"));
    } else {
        w.writeDefaultNamespace(QStringLiteral("http://www.imsglobal.org/xsd/imscp_v1p1"));
        w.writeNamespace(QStringLiteral("http://www.adlnet.org/xsd/adlcp_v1p3"), QStringLiteral("adlcp"));
        w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
        w.writeAttribute(QStringLiteral("xsi:schemaLocation"),
                         QStringLiteral("http://www.imsglobal.org/xsd/imscp_v1p1 imscp_v1p1.xsd "
                                        "http://www.adlnet.org/xsd/adlcp_v1p3 adlcp_v1p3.xsd"));
    }

    w.writeStartElement(QStringLiteral("metadata"));
    w.writeTextElement(QStringLiteral("schema"), QStringLiteral("ADL SCORM"));
    w.writeTextElement(QStringLiteral("schemaversion"),
                       v12 ? QStringLiteral("1.2") : QStringLiteral("2004 4th Edition"));
    w.writeEndElement();

    // Each identifier is written twice, once where it is defined and once where it is referred to;
    // a mismatch would leave the item without a page to launch.
    const QString org = QStringLiteral("ORG-1"), item = QStringLiteral("ITEM-1"), res = QStringLiteral("SCO-1");
    w.writeStartElement(QStringLiteral("organizations"));
    w.writeAttribute(QStringLiteral("default"), org);
    w.writeStartElement(QStringLiteral("organization"));
    w.writeAttribute(QStringLiteral("identifier"), org);
    w.writeTextElement(QStringLiteral("title"), courseName);
    w.writeStartElement(QStringLiteral("item"));
    w.writeAttribute(QStringLiteral("identifier"), item);
    w.writeAttribute(QStringLiteral("identifierref"), res);
    w.writeTextElement(QStringLiteral("title"), courseName);
    w.writeEndElement();  // item
    w.writeEndElement();  // organization
    w.writeEndElement();  // organizations

    w.writeStartElement(QStringLiteral("resources"));
    w.writeStartElement(QStringLiteral("resource"));
    w.writeAttribute(QStringLiteral("identifier"), res);
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("webcontent"));
    // XML names are case-sensitive, and the two SCORM versions spell this attribute differently.
    w.writeAttribute(v12 ? QStringLiteral("adlcp:scormtype") : QStringLiteral("adlcp:scormType"),
                     QStringLiteral("sco"));
    w.writeAttribute(QStringLiteral("href"), QStringLiteral("index.html"));
    for (const QString &f : files) {
        // An empty element needs no end call; the href written next still belongs to it.
        w.writeEmptyElement(QStringLiteral("file"));
        w.writeAttribute(QStringLiteral("href"), f);
    }
    w.writeEndElement();  // resource
    w.writeEndElement();  // resources
    w.writeEndElement();  // manifest
    w.writeEndDocument();
    return out;
}

}  // namespace lumo::exporter
