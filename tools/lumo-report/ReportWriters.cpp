/*
 * Turns a finished CourseReport into the bytes of a CSV, JSON or HTML document; opening and
 * writing the output is left to the caller. All three writers walk the learners in the order the
 * report holds them and pair a learner's module entries with the course's modules by index, so
 * both lists must have the same order and a learner needs an entry for every module of the course.
 * Text from the report is made fit for its format on the way out: by CsvField for CSV, by Esc for
 * HTML and by Qt's own serializer for JSON. No state is kept between calls.
 */
#include "ReportWriters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace lumo::report {

namespace {

// An untitled module gets its number alone. Module 3 titled "Milk" becomes "Module 3: Milk". The
// result is plain text, so each caller still has to quote or escape it.
QString ModuleLabel(const CourseModule &m)
{
    // Number and title go into one arg() call, which fills both places in a single pass. With
    // chained calls, a title that itself holds "%1" would be taken for a placeholder.
    return m.title.isEmpty() ? QStringLiteral("Module %1").arg(m.number)
                             : QStringLiteral("Module %1: %2").arg(QString::number(m.number), m.title);
}

// Turns the visited topic numbers into titles, in the order of topicsVisited. A number is matched
// against CourseTopic::number, not used as an index, and one without a matching topic is skipped,
// so the list can be shorter than topicsVisited.
QStringList VisitedTitles(const CourseModule &m, const ModuleProgress &p)
{
    QStringList titles;
    // Topic numbers count from 0 while readers count from 1: an untitled topic with number 0 is
    // shown as "Topic 1".
    for (int n : p.topicsVisited)
        for (const CourseTopic &t : m.topics)
            if (t.number == n)
                titles << (t.title.isEmpty() ? QStringLiteral("Topic %1").arg(n + 1) : t.title);
    return titles;
}

// No score gives an empty cell, which stays distinct from a test taken with a score of zero.
QString ScoreCell(const std::optional<Score> &s) { return s ? s->text : QString(); }

QString SourcesText(const CourseReport &r) { return r.owners.join(QStringLiteral(", ")); }

}  // namespace

// --- CSV -------------------------------------------------------------------------------------

QString CsvField(const QString &text)
{
    // The apostrophe guard runs before the quoting, so that it lands inside the quotes: =1,2
    // becomes '=1,2 and then "'=1,2". In the other order the field would no longer begin with a
    // quote and its comma would split it.
    QString t = text;
    if (!t.isEmpty()) {
        const QChar c = t.front();
        // The last test covers control characters such as tab, carriage return and line feed.
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c.unicode() < 0x20)
            t.prepend(u'\'');
    }
    // The emptiness check must stay ahead of front() and back(), which need at least one
    // character. An empty text is returned as an empty field without quotes.
    const bool quote = t.contains(u',') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r')
                       || (!t.isEmpty() && (t.front().isSpace() || t.back().isSpace()));
    if (!quote)
        return t;
    // Inner quotes are doubled before the outer pair is added, else the outer pair would be
    // doubled too. The text say "hi" becomes "say ""hi""".
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

// Collects every row as cells first and turns them into text at the end, so quoting happens in one
// place. The headings and the learner rows are built separately and nothing compares their
// lengths: a column added to one must be added to the other at the same position.
QByteArray WriteCsv(const CourseReport &report)
{
    const CourseInfo &c = report.course;
    // The number flag lets a cell pass by CsvField. A value such as -1 would otherwise get the
    // apostrophe meant for formulas and reach the spreadsheet as text. Set it just for output of
    // QString::number, which never needs quoting.
    struct Cell {
        QString text;
        bool number = false;
    };
    std::vector<std::vector<Cell>> rows;
    std::vector<Cell> head;
    const auto h = [&](const QString &t) { head.push_back({t, false}); };
    h(QStringLiteral("Learner"));
    h(QStringLiteral("Learner key"));
    h(QStringLiteral("Source"));
    h(QStringLiteral("Progress recorded"));
    h(QStringLiteral("Last page"));
    h(QStringLiteral("Last page module"));
    h(QStringLiteral("Last page topic"));
    h(QStringLiteral("Modules visited (of %1)").arg(c.modules.size()));
    h(QStringLiteral("Topics visited (of %1)").arg(c.TopicCount()));
    // Four columns per module, between nine fixed columns before and four after. A course with 3
    // modules therefore has 9 + 3 * 4 + 4 = 25 columns.
    for (const CourseModule &m : c.modules) {
        const QString label = ModuleLabel(m);
        h(label + QStringLiteral(" - topics visited"));
        h(label + QStringLiteral(" - tests taken"));
        h(label + QStringLiteral(" - best score"));
        h(label + QStringLiteral(" - latest score"));
    }
    h(QStringLiteral("Final assessment"));
    h(QStringLiteral("Overall percent"));
    h(QStringLiteral("Merged saves"));
    h(QStringLiteral("Progress of modules not in the course"));
    rows.push_back(head);

    for (const LearnerReport &l : report.learners) {
        std::vector<Cell> row;
        const auto t = [&](const QString &s) { row.push_back({s, false}); };
        const auto n = [&](int v) { row.push_back({QString::number(v), true}); };
        t(l.name);
        t(l.key);
        t(l.owner);
        // This column tells a learner without any record from one whose recorded values happen to
        // be low.
        t(l.progressRecorded ? QStringLiteral("yes") : QStringLiteral("no"));
        // Without recorded progress the cell is left empty rather than dropped, because a missing
        // cell would shift all later ones to the left. The value of lastPage is not shown in that
        // case.
        if (l.progressRecorded)
            n(l.lastPage);
        else
            t(QString());
        t(l.lastPageModule);
        t(l.lastPageTopic);
        n(l.modulesVisited);
        n(l.topicsVisited);
        for (size_t i = 0; i < c.modules.size(); ++i) {
            // There is no bounds check here: l.modules must be at least as long as c.modules.
            const ModuleProgress &p = l.modules[i];
            t(VisitedTitles(c.modules[i], p).join(QStringLiteral("; ")));
            // A count below zero is written as 0, as in the JSON form.
            n(std::max(0, p.taken));
            t(ScoreCell(p.best));
            t(ScoreCell(p.latest));
        }
        t(QString::fromLatin1(kFinalNotRecorded));
        n(l.percent);
        // An absent value and an empty text both end up as an empty cell here; the JSON form keeps
        // them apart by writing null for the absent one.
        t(l.mergedSaves.value_or(QString()));
        t(l.otherRecords.join(QStringLiteral("; ")));
        rows.push_back(std::move(row));
    }

    QString out;
    // The heading row goes through the same path as the learners, so module titles in it are
    // guarded and quoted as well.
    for (const auto &row : rows) {
        QStringList fields;
        for (const Cell &cell : row)
            fields << (cell.number ? cell.text : CsvField(cell.text));
        // The line end is added to every row, the last one included. Line breaks within a field
        // have been quoted by CsvField and do not end the row.
        out += fields.join(u',') + QStringLiteral("\r\n");
    }
    // The byte-order mark is put in front as raw bytes, after the text has been converted, and
    // occurs once per file.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// --- JSON ------------------------------------------------------------------------------------

namespace {

// Null stands for "no test taken", so the keys "best" and "latest" are present for every module
// and a consumer need not test for missing keys.
QJsonValue ScoreJson(const std::optional<Score> &s)
{
    if (!s)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("correct"), s->correct},
                       {QStringLiteral("questions"), s->questions},
                       {QStringLiteral("percent"), s->percent},
                       {QStringLiteral("text"), s->text}};
}

}  // namespace

// Builds the document from the inside out: a QJsonArray or QJsonObject is inserted as a value, so
// it must be complete before it goes into its parent, and later changes would not show there.
// QJsonObject keeps its keys sorted, so the order of the entries below does not decide the order
// in the output; the arrays do keep theirs.
QByteArray WriteJson(const CourseReport &report)
{
    const CourseInfo &c = report.course;
    QJsonArray modules;
    for (const CourseModule &m : c.modules) {
        QJsonArray topics;
        for (const CourseTopic &t : m.topics)
            topics.append(QJsonObject{{QStringLiteral("number"), t.number}, {QStringLiteral("title"), t.title}});
        modules.append(QJsonObject{{QStringLiteral("number"), m.number},
                                   {QStringLiteral("title"), m.title},
                                   {QStringLiteral("firstPage"), m.firstPage},
                                   {QStringLiteral("topics"), topics}});
    }
    QJsonObject course{{QStringLiteral("name"), c.name},
                       {QStringLiteral("folder"), c.folderName},
                       {QStringLiteral("programFolder"), c.programFolder},
                       {QStringLiteral("pageCount"), c.pageCount},
                       {QStringLiteral("topicCount"), c.TopicCount()},
                       {QStringLiteral("modules"), modules}};

    // Stays an empty array when every store was read, so the key is there in either case.
    QJsonArray failures;
    for (const SourceFailure &f : report.failures)
        failures.append(QJsonObject{{QStringLiteral("address"), f.address}, {QStringLiteral("reason"), f.reason}});

    QJsonArray learners;
    for (const LearnerReport &l : report.learners) {
        QJsonArray lm;
        for (size_t i = 0; i < c.modules.size(); ++i) {
            const ModuleProgress &p = l.modules[i];
            QJsonArray numbers;
            // The numbers are passed on as recorded, while the titles beside them leave out
            // numbers the course does not know. The two arrays can differ in length and must not
            // be paired by index.
            for (int n : p.topicsVisited)
                numbers.append(n);
            lm.append(QJsonObject{
                {QStringLiteral("number"), c.modules[i].number},
                {QStringLiteral("visited"), p.visited},
                {QStringLiteral("topicsVisited"), numbers},
                {QStringLiteral("topicTitlesVisited"), QJsonArray::fromStringList(VisitedTitles(c.modules[i], p))},
                {QStringLiteral("testsTaken"), std::max(0, p.taken)},
                {QStringLiteral("complete"), p.complete},
                {QStringLiteral("best"), ScoreJson(p.best)},
                {QStringLiteral("latest"), ScoreJson(p.latest)}});
        }
        // A named QJsonValue gives both branches of the conditionals below the same type.
        const QJsonValue none = QJsonValue::Null;
        // The keys are the same for each learner; a last page without recorded progress and absent
        // merged saves become null. The final assessment's "result" is null for everyone, with the
        // reason for it given once at the top level of the document.
        learners.append(QJsonObject{{QStringLiteral("name"), l.name},
                                    {QStringLiteral("key"), l.key},
                                    {QStringLiteral("source"), l.owner},
                                    {QStringLiteral("progressRecorded"), l.progressRecorded},
                                    {QStringLiteral("lastPage"), l.progressRecorded ? QJsonValue(l.lastPage) : none},
                                    {QStringLiteral("lastPageModule"), l.lastPageModule},
                                    {QStringLiteral("lastPageTopic"), l.lastPageTopic},
                                    {QStringLiteral("modulesVisited"), l.modulesVisited},
                                    {QStringLiteral("topicsVisited"), l.topicsVisited},
                                    {QStringLiteral("percent"), l.percent},
                                    {QStringLiteral("finalAssessment"),
                                     QJsonObject{{QStringLiteral("recorded"), l.finalAssessmentRecorded},
                                                 {QStringLiteral("result"), none},
                                                 {QStringLiteral("note"), QString::fromLatin1(kFinalNotRecorded)}}},
                                    {QStringLiteral("mergedSaves"), l.mergedSaves ? QJsonValue(*l.mergedSaves) : none},
                                    {QStringLiteral("otherRecords"), QJsonArray::fromStringList(l.otherRecords)},
                                    {QStringLiteral("modules"), lm}});
    }

    const QJsonObject root{{QStringLiteral("course"), course},
                           {QStringLiteral("generatedAt"), report.generatedAt},
                           {QStringLiteral("sources"), QJsonArray::fromStringList(report.owners)},
                           {QStringLiteral("unreadableSources"), failures},
                           {QStringLiteral("finalAssessmentNote"), QString::fromLatin1(kFinalNotRecordedWhy)},
                           {QStringLiteral("learners"), learners}};
    // toJson already returns UTF-8, so no conversion follows, and unlike the CSV there is no
    // byte-order mark.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// --- HTML ------------------------------------------------------------------------------------

namespace {

// The apostrophe is replaced after toHtmlEscaped; done before, the ampersand of &#39; would itself
// be escaped. With quotes of both kinds covered, the result fits into element text and into quoted
// attributes alike. Apply it once per text, since a second pass would show the entities to the
// reader.
QString Esc(const QString &s) { return s.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;")); }

// The colour of visited rows in the player's progress view, and a lighter one beside it.
const char *const kBest = "#993366";
const char *const kLatest = "#d9a3bf";

// The raw string hands the backslashes in the arrow rules to the browser unchanged, where CSS
// reads them as character escapes. The fill of .bar span repeats the value of kBest and has to be
// changed together with it.
const char *const kStyle = R"(
body { font: 15px/1.4 "Liberation Sans", Arial, sans-serif; margin: 24px; color: #222; background: #fff; }
h1 { font-size: 24px; margin: 0 0 4px; }
h2 { font-size: 19px; margin: 28px 0 8px; }
p.meta, p.note { color: #555; margin: 4px 0; }
ul.warn { color: #8a1c1c; }
div.wide { overflow-x: auto; }
table { border-collapse: collapse; margin-top: 8px; }
th, td { border: 1px solid #ccc; padding: 4px 8px; text-align: left; vertical-align: top; }
thead th { background: #f1e6ec; }
td.num { text-align: right; white-space: nowrap; }
td.none { color: #888; }
th button { font: inherit; font-weight: bold; background: none; border: 0; padding: 0; cursor: pointer; color: #5b1f3f; text-decoration: underline; }
th[aria-sort=ascending] button::after { content: " \25B2"; }
th[aria-sort=descending] button::after { content: " \25BC"; }
.bar { display: inline-block; width: 80px; height: 10px; background: #eee; border: 1px solid #bbb; margin-right: 6px; vertical-align: middle; }
.bar span { display: block; height: 100%; background: #993366; }
figure { margin: 16px 0; }
figcaption { font-weight: bold; margin-bottom: 4px; }
svg text { font: 12px "Liberation Sans", Arial, sans-serif; fill: #222; }
)";

// Sorting by the table's name and progress headers; the first sort comes from the address's
// "#sort=name", "#sort=-name", "#sort=percent" or "#sort=-percent", so a sorted view can be
// bookmarked. Without scripts the table stays in name order.
const char *const kScript = R"(
(function () {
  var table = document.getElementById('learners');
  if (!table) return;
  var body = table.tBodies[0];
  var heads = table.querySelectorAll('th[data-sort]');
  function rows() { return Array.prototype.slice.call(body.rows); }
  function byName(a, b) {
    var x = a.getAttribute('data-name'), y = b.getAttribute('data-name');
    return x < y ? -1 : x > y ? 1 : 0;
  }
  function sortBy(key, descending) {
    var list = rows();
    list.sort(function (a, b) {
      var c = key === 'percent'
        ? Number(a.getAttribute('data-percent')) - Number(b.getAttribute('data-percent'))
        : byName(a, b);
      if (descending) c = -c;
      return c !== 0 ? c : Number(a.getAttribute('data-order')) - Number(b.getAttribute('data-order'));
    });
    list.forEach(function (r) { body.appendChild(r); });
    Array.prototype.forEach.call(heads, function (h) {
      if (h.getAttribute('data-sort') === key) h.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
      else h.removeAttribute('aria-sort');
    });
    table.setAttribute('data-sorted', (descending ? '-' : '') + key);
  }
  Array.prototype.forEach.call(heads, function (h) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = h.textContent;
    b.title = 'Sort by ' + h.textContent.toLowerCase();
    h.textContent = '';
    h.appendChild(b);
    b.addEventListener('click', function () {
      var key = h.getAttribute('data-sort');
      var descending = h.getAttribute('aria-sort') === 'ascending';
      sortBy(key, descending);
      if (window.history && history.replaceState) history.replaceState(null, '', '#sort=' + (descending ? '-' : '') + key);
    });
  });
  function fromAddress() {
    var m = /^#sort=(-?)(name|percent)$/.exec(location.hash);
    if (m) sortBy(m[2], m[1] === '-');
  }
  window.addEventListener('hashchange', fromAddress);
  fromAddress();
})();
)";

// The first percent sign belongs to the placeholder, the second stays in the output: 45 gives
// width:45%, which is 36 of the bar's 80 pixels. The bar is hidden from screen readers because the
// caller prints the number beside it.
QString Bar(int percent)
{
    return QStringLiteral("<span class=\"bar\" aria-hidden=\"true\"><span style=\"width:%1%\"></span></span>")
        .arg(percent);
}

// The ellipsis counts towards max: with max 28, a name of 30 characters keeps its first 27. Needs
// a max of at least 1.
QString Shorten(const QString &s, int max) { return s.size() <= max ? s : s.left(max - 1) + QChar(0x2026); }

// One module's chart: per learner, the best score (full bar) and the latest (thin bar below).
QString ModuleChart(const CourseReport &r, size_t moduleIndex, int chartNumber)
{
    const CourseModule &m = r.course.modules[moduleIndex];
    // All positions in the picture derive from these four: names end left of labelWidth, bars
    // start at it, and rows begin below top, which leaves room for the scale's figures.
    const int labelWidth = 210, barWidth = 360, rowHeight = 30, top = 26;
    // The 190 on the right hold the note with the scores, which gives 210 + 360 + 190 = 760 in
    // total.
    const int width = labelWidth + barWidth + 190;
    // An empty report still gets the height of one row, for the "no learners" text. Four learners
    // give 26 + 4 * 30 + 8 = 154.
    const int height = top + rowHeight * std::max<int>(1, int(r.learners.size())) + 8;
    int tested = 0;
    for (const LearnerReport &l : r.learners)
        if (l.modules[moduleIndex].best)
            ++tested;
    const QString caption = ModuleLabel(m);
    QString s;
    // The caption's id is what aria-labelledby of the picture below points to, so chartNumber must
    // be unique within the page. Title and numbers are filled in by one arg() call, which leaves
    // percent signs in the title alone.
    s += QStringLiteral("<figure>\n<figcaption id=\"chart%1\">%2 &mdash; best and latest test score per learner "
                        "(%3 of %4 tested)</figcaption>\n")
             .arg(QString::number(chartNumber), Esc(caption), QString::number(tested),
                  QString::number(r.learners.size()));
    s += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                        "role=\"img\" aria-labelledby=\"chart%3\">\n")
             .arg(width)
             .arg(height)
             .arg(chartNumber);
    // Scale: 0, 50 and 100 percent.
    for (int p : {0, 50, 100}) {
        // The marks fall at 210, 390 and 570, on the same scale as the bars' widths.
        const int x = labelWidth + barWidth * p / 100;
        s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#ccc\"/>"
                            "<text x=\"%1\" y=\"14\" text-anchor=\"middle\">%4%</text>\n")
                 .arg(x)
                 .arg(top - 6)
                 .arg(height - 4)
                 .arg(p);
    }
    if (r.learners.empty())
        s += QStringLiteral("<text x=\"%1\" y=\"%2\">no learners</text>\n").arg(labelWidth + 8).arg(top + 18);
    int y = top;
    for (const LearnerReport &l : r.learners) {
        const ModuleProgress &p = l.modules[moduleIndex];
        // Browsers show an SVG title as a tooltip, which gives access to the full name when the
        // label is shortened. The source is added when the report covers several, as the same
        // learner may then appear once per store.
        s += QStringLiteral("<g><title>%1</title>")
                 .arg(Esc(l.name + (r.owners.size() > 1 ? QStringLiteral(" (") + l.owner + u')' : QString())));
        // The name is shortened before it is escaped, so the cut cannot fall inside an entity such
        // as &amp;. It is also the last arg() of the chain: a "%1" in a name inserted earlier
        // would be replaced by the next number.
        s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
                 .arg(labelWidth - 8)
                 .arg(y + 15)
                 .arg(Esc(Shorten(l.name, 28)));
        QString note;
        // The bars need both scores; if either is absent, the row shows a note instead.
        if (p.best && p.latest) {
            // Multiplying before dividing keeps the integer division from yielding 0: 75 percent
            // gives 360 * 75 / 100 = 270. Fractions are cut off, so 33 percent gives 118.
            s += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"13\" fill=\"%4\"/>")
                     .arg(labelWidth)
                     .arg(y + 4)
                     .arg(barWidth * p.best->percent / 100)
                     .arg(QLatin1String(kBest));
            // Within the row of 30, the upper bar takes offsets 4 to 17 and this one 19 to 26, so
            // they never overlap and a gap remains before the next learner.
            s += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"7\" fill=\"%4\"/>")
                     .arg(labelWidth)
                     .arg(y + 19)
                     .arg(barWidth * p.latest->percent / 100)
                     .arg(QLatin1String(kLatest));
            // Left unescaped here, since the note is escaped where it is written out below.
            note = QStringLiteral("best %1, latest %2").arg(p.best->text, p.latest->text);
        } else {
            note = p.visited ? QStringLiteral("no test taken") : QStringLiteral("not visited");
        }
        s += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text></g>\n")
                 .arg(labelWidth + barWidth + 8)
                 .arg(y + 15)
                 .arg(Esc(note));
        y += rowHeight;
    }
    s += QStringLiteral("</svg>\n</figure>\n");
    return s;
}

}  // namespace

// Appends the page from top to bottom into one string. Texts of the report pass through Esc where
// they are inserted. Where several texts fill one template they go into a single arg() call, so
// that percent signs in one are not read as placeholders for another.
QByteArray WriteHtml(const CourseReport &report)
{
    const CourseInfo &c = report.course;
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
    // Nothing may be fetched: styles and the script are inline, pictures are inline SVG.
    h += QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n");
    h += QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    // The course name could hold "%2", so name and style sheet are filled in together rather than
    // by chained calls.
    h += QStringLiteral("<title>Progress report: %1</title>\n<style>%2</style>\n</head>\n<body>\n")
             .arg(Esc(c.name), QLatin1String(kStyle));
    h += QStringLiteral("<h1>Progress report: %1</h1>\n").arg(Esc(c.name));
    // The counts may be chained because digits hold no placeholders; the two free texts follow
    // together in the last call.
    h += QStringLiteral("<p class=\"meta\">%1 learners &middot; %2 modules, %3 topics &middot; course folder %4 "
                        "&middot; generated %5 UTC</p>\n")
             .arg(report.learners.size())
             .arg(c.modules.size())
             .arg(c.TopicCount())
             .arg(Esc(c.programFolder + u'/' + c.folderName), Esc(report.generatedAt));
    h += QStringLiteral("<p class=\"meta\">Read from: %1</p>\n")
             .arg(report.owners.isEmpty() ? QStringLiteral("no store") : Esc(SourcesText(report)));
    // Readers must be able to see that the table is incomplete, so the failures come before it.
    if (!report.failures.empty()) {
        h += QStringLiteral(
            "<p class=\"note\">These stores could not be read; their learners are missing:</p>\n<ul class=\"warn\">\n");
        for (const SourceFailure &f : report.failures)
            h += QStringLiteral("<li>%1: %2</li>\n").arg(Esc(f.address), Esc(f.reason));
        h += QStringLiteral("</ul>\n");
    }
    h += QStringLiteral("<p class=\"note\">Final assessment: %1. %2</p>\n")
             .arg(QLatin1String(kFinalNotRecorded), QLatin1String(kFinalNotRecordedWhy));

    // The table's id and the data-sort, data-name, data-percent and data-order attributes are what
    // kScript looks up; a renaming has to be done in both places. The table is marked as sorted by
    // name, yet nothing here sorts it: report.learners must already be in name order.
    h += QStringLiteral(
        "<h2>Learners</h2>\n<div class=\"wide\">\n<table id=\"learners\" data-sorted=\"name\">\n<thead>\n<tr>");
    // The script toggles on aria-sort, so with this initial value the first click on the name
    // header sorts descending.
    h += QStringLiteral("<th scope=\"col\" data-sort=\"name\" aria-sort=\"ascending\">Learner</th>");
    h += QStringLiteral("<th scope=\"col\">Source</th><th scope=\"col\">Last page</th>");
    h += QStringLiteral("<th scope=\"col\">Modules visited</th><th scope=\"col\">Topics visited</th>");
    // One column per module; the cells of each learner below follow in the same order.
    for (const CourseModule &m : c.modules)
        h += QStringLiteral("<th scope=\"col\">%1<br><small>best / latest score</small></th>").arg(Esc(ModuleLabel(m)));
    h += QStringLiteral("<th scope=\"col\">Final assessment</th>");
    h += QStringLiteral("<th scope=\"col\" data-sort=\"percent\">Progress</th>");
    h += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    // The original position breaks ties in the script's sort, so learners with equal names or
    // percentages keep the report's order, in descending sorts too.
    int order = 0;
    for (const LearnerReport &l : report.learners) {
        // The script compares names with a plain <, which would put all capitals before small
        // letters; folding the case here prevents that. The displayed name keeps its spelling.
        h += QStringLiteral("<tr data-name=\"%1\" data-percent=\"%2\" data-order=\"%3\">")
                 .arg(Esc(l.name.toCaseFolded()), QString::number(l.percent), QString::number(order++));
        // From here on name holds markup made of escaped parts, so it is inserted below without a
        // further Esc.
        QString name = Esc(l.name);
        if (l.key != l.name)
            name += QStringLiteral("<br><small>registered as %1</small>").arg(Esc(l.key));
        if (l.mergedSaves)
            name += QStringLiteral("<br><small>merged saves: %1</small>").arg(Esc(*l.mergedSaves));
        h += QStringLiteral("<th scope=\"row\">%1</th><td>%2</td>").arg(name, Esc(l.owner));
        if (!l.progressRecorded) {
            h += QStringLiteral("<td class=\"none\">no progress recorded</td>");
        } else {
            QString where = QString::number(l.lastPage);
            // The filter drops empty parts, so no stray separator appears: module "Milk" without a
            // topic gives "Milk" rather than "Milk / ".
            const QString place = QStringList{l.lastPageModule, l.lastPageTopic}
                                      .filter(QRegularExpression(QStringLiteral(".")))
                                      .join(QStringLiteral(" / "));
            if (!place.isEmpty())
                where += QStringLiteral("<br><small>%1</small>").arg(Esc(place));
            h += QStringLiteral("<td>%1</td>").arg(where);
        }
        h += QStringLiteral("<td class=\"num\">%1 of %2</td><td class=\"num\">%3 of %4</td>")
                 .arg(l.modulesVisited)
                 .arg(c.modules.size())
                 .arg(l.topicsVisited)
                 .arg(c.TopicCount());
        for (size_t i = 0; i < c.modules.size(); ++i) {
            const ModuleProgress &p = l.modules[i];
            // Same condition as in ModuleChart, so table and chart agree on who has been tested.
            if (p.best && p.latest)
                h += QStringLiteral("<td class=\"num\">%1 / %2</td>").arg(Esc(p.best->text), Esc(p.latest->text));
            else
                h += QStringLiteral("<td class=\"none\">%1</td>")
                         .arg(p.visited ? QStringLiteral("no test") : QStringLiteral("not visited"));
        }
        h += QStringLiteral("<td class=\"none\">%1</td>").arg(QLatin1String(kFinalNotRecorded));
        // The trailing percent sign is literal: for 45 the cell shows the bar followed by "45%".
        h += QStringLiteral("<td class=\"num\">%1%2%</td></tr>\n").arg(Bar(l.percent), QString::number(l.percent));
    }
    // The cell spans the whole table: seven fixed columns plus one per module. The 7 must follow
    // any change to the header row.
    if (report.learners.empty())
        h += QStringLiteral("<tr><td colspan=\"%1\">No learners of this course in the stores read.</td></tr>\n")
                 .arg(7 + c.modules.size());
    h += QStringLiteral("</tbody>\n</table>\n</div>\n");

    h += QStringLiteral("<h2>Module tests</h2>\n");
    if (c.modules.empty())
        h += QStringLiteral("<p class=\"note\">The course has no modules.</p>\n");
    // This legend takes its colours from the same constants as the charts, so they cannot drift
    // apart.
    h += QStringLiteral("<p class=\"note\"><svg width=\"14\" height=\"10\" aria-hidden=\"true\"><rect width=\"14\" "
                        "height=\"10\" fill=\"%1\"/></svg> best score "
                        "&nbsp; <svg width=\"14\" height=\"10\" aria-hidden=\"true\"><rect width=\"14\" height=\"10\" "
                        "fill=\"%2\"/></svg> latest score</p>\n")
             .arg(QLatin1String(kBest), QLatin1String(kLatest));
    // Charts count from 1 while modules are indexed from 0; the number serves as the chart's id on
    // the page.
    for (size_t i = 0; i < c.modules.size(); ++i)
        h += ModuleChart(report, i, int(i) + 1);
    // The script runs as soon as it is parsed and looks the table up by id, so it has to come
    // after the table. In the head it would find nothing and return at once.
    h += QStringLiteral("<script>%1</script>\n</body>\n</html>\n").arg(QLatin1String(kScript));
    // The encoding must match the charset declared in the head.
    return h.toUtf8();
}

}  // namespace lumo::report
