/*
 * Moves the player from page to page and rebuilds the window for each. ShowPage settles the
 * number, stores it in the shared state, then updates module, header, buttons and page area; next,
 * previous, jump, return and sign-in all end in it. Codes inside the page's file name decide
 * whether a test starts and whether a topic is marked. Because the direction is judged against the
 * stored current page, callers must leave that page untouched until ShowPage runs, unless they
 * want the move treated as forward.
 */
#include "player/core/PageDisplay.h"

#include "platform/files/Files.h"
#include "platform/files/TextFiles.h"
#include "platform/skin/PictureNames.h"
#include "player/core/CompanionFile.h"
#include "player/core/ContentIndex.h"
#include "player/core/PlayerState.h"

namespace lumo::core {

using skin::GuiPicture;

namespace {

// The code may stand anywhere in the name, in any case. An empty name matches none of the codes
// used here.
bool Has(const QString &name, const char *code) { return name.contains(QLatin1String(code), Qt::CaseInsensitive); }

// A media file name from a course's companion file must stay inside the images folder.
bool SafeMediaName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return false;
    // Both slash styles are unified first, so "a\..\b" is refused too. Only a whole part equal to
    // ".." counts; "a..b.gif" passes.
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString &p : parts)
        if (p == QLatin1String(".."))
            return false;
    return true;
}

const QChar kMiddleDot(0x00B7);

}  // namespace

PageDisplay::PageDisplay(Services &services, CourseModel &course, PageView &view)
    : m_services(services), m_state(services.state), m_course(course), m_view(view)
{
}

QString PageDisplay::ContentFolder() const { return files::Join(m_state.CourseFolder(), QStringLiteral("\\Content")); }

QString PageDisplay::HeaderLine()
{
    // Reads the current module and page from shared state, so both must be updated before the
    // header is built.
    return m_course.ModuleTitle(m_course.CurrentModuleNumber()) + QStringLiteral(":  ")
           + m_course.TopicTitleOfPage(m_state.currentPage);
}

void PageDisplay::ShowPage(int n)
{
    // Taken before the range check: a request for page 0 from page 5 counts as backward and lands
    // on page 1, while one beyond the last page counts as forward.
    const bool backward = n < m_state.currentPage;
    if (n < 1 || n > m_state.pageCount)
        n = 1;
    m_state.currentPage = static_cast<std::int16_t>(n);
    QString f = m_course.PageFileName(n);

    // Going back passes over test pages; there is nothing below page 1.
    while (backward && n > 1 && !Has(f, "PGE") && !Has(f, "MOD") && !Has(f, "TOP")) {
        // With a topic page 4 and a test page 5, going back from 6 tries 5, then stops at 4. A
        // page without a file name is passed over as well.
        --n;
        m_state.currentPage = static_cast<std::int16_t>(n);
        f = m_course.PageFileName(n);
    }

    // A page whose file has gone keeps the current module rather than inventing one.
    if (!f.isEmpty()) {
        const QString module = m_course.ModuleNameOfPageFile(f);
        if (module != m_course.CurrentModuleName())
            m_course.MakeModuleCurrent(module);
    }

    m_view.SetHeader(HeaderLine());

    if (m_state.currentPage <= 1)
        m_view.SetPrevButton(false, GuiPicture(skin::kbackdis));
    else
        m_view.SetPrevButton(true, GuiPicture(skin::kpreviousOff));
    if (m_state.currentPage >= m_state.pageCount)
        m_view.SetNextButton(false, GuiPicture(skin::knextDis));
    else
        m_view.SetNextButton(true, GuiPicture(skin::knextOff));

    ClearPage();
    if (!f.isEmpty()) {
        // The text must be loaded before links are located, and the middle dots are already gone
        // by then, so the locator works on the final text.
        LoadPage(f);
        if (m_locateLinks)
            m_locateLinks();
    }

    // Going back starts no test, even when the walk ends on page 1 and that is a test page.
    if (!backward && !f.isEmpty())
        StartTestOf(f, n);

    // The survey check may have moved to another page; only the page on show marks its topic.
    if (n == m_state.currentPage && (Has(f, "TOP") || Has(f, "MOD"))) {
        const int k = m_course.TopicIndexOf(m_course.TopicTitleOfPage(m_state.currentPage));
        m_course.MarkTopicVisited(k);
    }
}

void PageDisplay::StartTestOf(const QString &f, int n)
{
    using Kind = TestKind;
    if (Has(f, "PRT")) {
        if (m_tests)
            m_tests->StartTest(Kind::PreTest);
    } else if (Has(f, "SUR")) {
        if (m_services.IsOnline()) {
            if (m_tests)
                m_tests->StartTest(Kind::Survey);
        } else {
            m_services.Message(m_services.Text(QStringLiteral("ConnectionWrn")),
                               m_services.Text(QStringLiteral("ConnHdr")), MessageBoxes::Icon::Information);
            // The current page is already n, so this nested call runs backward: it passes over
            // test pages and starts none. From page 1 it asks for 0, which becomes 1, so the
            // recursion ends.
            ShowPage(n - 1);
        }
    } else if (Has(f, "FIN")) {
        if (m_tests)
            m_tests->StartTest(Kind::Final);
    } else if (Has(f, "SAT")) {
        if (m_tests)
            m_tests->StartTest(Kind::Module);
    }
}

void PageDisplay::ClearPage() { m_view.ClearPage(); }

void PageDisplay::LoadPage(const QString &f)
{
    m_view.LoadRichText(files::Join(ContentFolder(), QStringLiteral("\\") + f));
    PlaceMedia(f);
    RemoveMiddleDots();
}

void PageDisplay::PlaceMedia(const QString &f)
{
    const QString companion = ModuleInfo::CompanionNameOf(f);
    // A page without a companion file simply has no media.
    auto stream = files::OpenTextForReading(ContentFolder(), QStringLiteral("\\") + companion);
    if (!stream)
        return;
    const CompanionFile file = ParseCompanionFile(stream->Content(), CompanionTitleLines(f));
    const QString images = files::Join(ContentFolder(), QStringLiteral("\\images"));
    for (const MediaEntry &m : BoundToPageArea(file.media)) {
        const QString name = m.file.trimmed();
        if (!SafeMediaName(name))
            continue;
        const QString path = files::Join(images, QStringLiteral("\\") + name);
        switch (m.kind) {
        case MediaEntry::Kind::Director:
            m_view.ShowDirectorMovie(path, m.left.value_or(0), m.top.value_or(0), m.width, m.height);
            break;
        case MediaEntry::Kind::Flash:
            // Offsets in twips are added only to given positions: left 100 becomes 160 and top 100
            // becomes 340. Missing values use 220 and 940 as they are.
            m_view.ShowFlashMovie(path, m.left ? *m.left + 60 : 220, m.top ? *m.top + 240 : 940);
            break;
        case MediaEntry::Kind::Picture:
            m_view.ShowPicture(m.holder, path, m.left.value_or(0), m.top.value_or(0));
            break;
        }
    }
}

void PageDisplay::RemoveMiddleDots() { m_view.RemoveText(QString(kMiddleDot)); }

void PageDisplay::NextPage()
{
    if (m_state.currentPage < m_state.pageCount) {
        m_view.SetPrevButton(true, GuiPicture(skin::kpreviousOff));
        m_services.PlaySound(QStringLiteral("\\clickfast.wav"));
        ShowPage(m_state.currentPage + 1);
    }
}

void PageDisplay::PreviousPage()
{
    if (m_state.currentPage >= 2) {
        m_view.SetNextButton(true, GuiPicture(skin::knextOff));
        m_services.PlaySound(QStringLiteral("\\clickfast.wav"));
        // One less than the current page makes ShowPage go backward, with its skipping of test
        // pages.
        ShowPage(m_state.currentPage - 1);
    }
}

void PageDisplay::SetReturnPoint()
{
    // There is a single return point; a later jump overwrites it.
    m_state.returnPage = m_state.currentPage;
    const QString t = m_course.TopicTitleOfPage(m_state.currentPage);
    const int k = m_course.TopicIndexOf(t);
    // The topic index counts from 0, so index 2 reads "Topic 3".
    m_state.returnText = QStringLiteral("Return to: Module ") + QString::number(m_course.CurrentModuleNumber())
                         + QStringLiteral(" - ") + QStringLiteral("Topic ") + QString::number(k + 1)
                         + QStringLiteral(": ") + t;
}

void PageDisplay::ReturnToPoint()
{
    m_services.PlaySound(QStringLiteral("\\clickfast.wav"));
    m_view.SetReturnButton(false, GuiPicture(skin::kReturnButtonDisabled));
    m_view.HideToolTip();
    if (m_state.returnPage > 0)
        ShowPage(m_state.returnPage);
    // The point is used up: a second call changes no page until SetReturnPoint runs again. It is
    // cleared last because ShowPage needs the number.
    m_state.returnPage = 0;
}

void PageDisplay::JumpToPage(const QString &target)
{
    QString found;
    bool ok = false;
    const int a = target.left(4).toInt(&ok) + 1;
    const QString tail = target.mid(4, 4);
    // Only digits name the page; wildcard characters from a link never reach the search.
    if (ok && target.size() >= 8 && !tail.contains(QLatin1Char('*')) && !tail.contains(QLatin1Char('?'))) {
        const QString key = PadPageNumber(a) + tail;
        if (key.size() == 8)
            found = m_state.content.listing.FindFirst(QStringLiteral("????") + key + QStringLiteral("*.rtf"));
    }
    const int page = found.left(4).toInt(&ok);
    if (found.isEmpty() || !ok) {
        m_services.Message(QStringLiteral("Unknown Go to error"), QStringLiteral("Go to error"),
                           MessageBoxes::Icon::Critical);
        return;
    }
    // Must come before ShowPage, which overwrites the current page that is remembered here. A
    // failed search has returned already, leaving an earlier return point intact.
    SetReturnPoint();
    m_view.SetReturnButton(true, GuiPicture(skin::kReturnButtonOff));
    ShowPage(page);
}

void PageDisplay::StartCourseAfterSignIn()
{
    m_course.LoadProgress([this](int page) { ShowPage(page); });
    // Resuming must not drop the learner into a test: a module test or pretest resumes one page
    // later, a final test or survey at page 1.
    const QString f = m_course.PageFileName(m_state.currentPage);
    if (Has(f, "SAT") || Has(f, "PRT"))
        m_state.currentPage = static_cast<std::int16_t>(m_state.currentPage + 1);
    else if (Has(f, "FIN") || Has(f, "SUR"))
        m_state.currentPage = 1;
    // The number equals the stored page, so this counts as forward. If the step above went past
    // the last page, ShowPage falls back to page 1.
    ShowPage(m_state.currentPage);
}

}  // namespace lumo::core
