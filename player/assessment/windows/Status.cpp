/*
 * Builds the progress window and answers the mouse and keyboard in it. Each opening through
 * ShowModal clears the form, fills the module list and runs the dialog until something hides it.
 * Pointing at a module, by mouse or arrow key, ends in PointAtModuleRow, which fills the topic
 * list and the score boxes for that row. m_pointer holds the row pointed at, and a jump to a topic
 * needs it to know the topic's module. Row numbers in the module list serve as module indexes, so
 * the rows must keep the order ModuleRows gives.
 */
#include "player/assessment/windows/Status.h"

#include "platform/files/Files.h"
#include "platform/skin/PictureNames.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"
#include "player/core/PlayerState.h"
#include "player/core/windows/Help.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTableWidget>

namespace lumo::assessment {

using namespace core;
using namespace widgets;

namespace {

// kVisited is both the text colour AddRow gives a visited row and the mark by which
// PointAtModuleRow recognises one, so both must go on using this same constant.
const unsigned kVisited = 0x00663399;
const unsigned kVisitedSelection = 0x0099CCCC;
const unsigned kPointedSelection = 0x00B5F7F2;

QLineEdit *ScoreBox(QWidget *parent, const char *name, int x, int y)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setGeometry(TwRect(x, y, 870, 360));
    t->setReadOnly(true);
    t->setFrame(false);
    t->setAlignment(Qt::AlignCenter);
    t->setFont(DesignFont(QStringLiteral("Arial"), 11.25, true));
    t->setFocusPolicy(Qt::NoFocus);
    QPalette p = t->palette();
    p.setColor(QPalette::Base, Qt::white);
    t->setPalette(p);
    return t;
}

QWidget *ColourField(QWidget *parent, const char *name, int x, int y, const QColor &c)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setGeometry(TwRect(x, y, 870, 360));
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // field would show no colour.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    return w;
}

QTableWidget *Grid(QWidget *parent, const char *name, int x)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(name);
    g->setGeometry(TwRect(x, 1440, 4110, 5655));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setShowGrid(false);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setFocusPolicy(Qt::NoFocus);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setFont(DesignFont(QStringLiteral("Arial"), 9.75, true));
    // Without tracking, mouse moves arrive only while a button is held, and pointing at a module
    // would do nothing.
    g->viewport()->setMouseTracking(true);
    return g;
}

void SetSelectionColours(QTableWidget *g, const QColor &text, const QColor &back)
{
    QPalette p = g->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::HighlightedText, text);
        p.setColor(group, QPalette::Highlight, back);
    }
    g->setPalette(p);
}

}  // namespace

// Finds the label by its object name and folds line breaks and runs of blanks in its caption into
// single blanks. A name with no label gives an empty string.
QString Status::LabelText(const char *control) const
{
    const QLabel *l = findChild<QLabel *>(QLatin1String(control));
    return l ? l->text().simplified() : QString();
}

void Status::AddRow(QTableWidget *g, const ProgressRow &row)
{
    const int r = g->rowCount();
    g->insertRow(r);
    auto *item = new QTableWidgetItem(row.title);
    if (row.visited) {
        item->setForeground(Bgr(kVisited));
        QFont f = g->font();
        f.setBold(false);
        item->setFont(f);
        // The palette belongs to the whole list, not to this row: one visited row changes the
        // selection colours for all rows. In the module list PointAtModuleRow sets them again for
        // the row it selects.
        SetSelectionColours(g, Bgr(kVisited), Bgr(kVisitedSelection));
    }
    // The colour says visited or not: a screen reader says it in the words of the colour key.
    const QString key = LabelText(row.visited ? "Label1_5" : "Label1_6");
    if (!key.isEmpty())
        item->setData(Qt::AccessibleTextRole, row.title + QStringLiteral(", ") + key);
    g->setItem(r, 0, item);
}

// The captions are copied at the time of the call, so this has to run again whenever a caption
// changes, as ApplyText does.
void Status::NameControls()
{
    MSFlexGrid1_0->setAccessibleName(LabelText("Label2_2"));
    MSFlexGrid1_1->setAccessibleName(LabelText("Label2_3"));
    Text1->setAccessibleName(LabelText("Label1_3"));
    Text2->setAccessibleName(LabelText("Label1_4"));
    ccrpProgressBar1->setAccessibleName(LabelText("Label1_2"));
}

Status::Status(PlayerState &state, QWidget *parent)
    : SkinnedDialog(parent, QStringLiteral("Status"), 14130, 7905), m_state(state)
{
    SetBackgroundPicture(skin::kPC_Background);

    MSFlexGrid1_0 = Grid(this, "MSFlexGrid1_0", 5280);
    MSFlexGrid1_1 = Grid(this, "MSFlexGrid1_1", 9735);
    // An item view gets its mouse moves on the viewport, so the filter for pointing goes there;
    // the one for keys goes on the lists themselves.
    MSFlexGrid1_0->viewport()->installEventFilter(this);
    connect(MSFlexGrid1_0, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { ModuleDoubleClicked(r); });
    connect(MSFlexGrid1_1, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { TopicDoubleClicked(r); });

    Text1 = ScoreBox(this, "Text1", 1740, 3090);
    Text2 = ScoreBox(this, "Text2", 1740, 3615);

    ccrpProgressBar1 = new QProgressBar(this);
    ccrpProgressBar1->setObjectName("ccrpProgressBar1");
    ccrpProgressBar1->setGeometry(TwRect(315, 4965, 4560, 360));
    ccrpProgressBar1->setRange(0, 100);
    ccrpProgressBar1->setAlignment(Qt::AlignCenter);
    ccrpProgressBar1->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8.25));
    QPalette bar = ccrpProgressBar1->palette();
    bar.setColor(QPalette::Highlight, Bgr(kVisited));
    ccrpProgressBar1->setPalette(bar);

    ColourField(this, "Picture3", 1740, 6210, Bgr(kVisited));
    ColourField(this, "Picture1", 1740, 6735, Qt::black);

    const QColor text(64, 64, 64);
    QLabel *title = MakeLabel(this, ArrayName("Label2", 5), 2310, 405, 5000, 480, 14.25, text);
    title->setAutoFillBackground(true);
    QPalette titleLook = title->palette();
    titleLook.setColor(QPalette::Window, Qt::white);
    title->setPalette(titleLook);
    MakeLabel(this, ArrayName("Label2", 2), 5235, 1050, 4110, 375, 14.25, text);
    MakeLabel(this, ArrayName("Label2", 3), 9720, 1050, 4110, 375, 14.25, text);
    MakeLabel(this, ArrayName("Label1", 0), 240, 2760, 4500, 300, 11.25, text);
    // The score captions end at their boxes and may reach to the window's left edge, so that
    // a caption of two words ("Latest score") is not cut.
    MakeLabel(this, ArrayName("Label1", 3), 0, 3120, 1720, 300, 11.25, text, Qt::AlignRight | Qt::AlignVCenter);
    MakeLabel(this, ArrayName("Label1", 4), 0, 3675, 1720, 300, 11.25, text, Qt::AlignRight | Qt::AlignVCenter);
    MakeLabel(this, ArrayName("Label1", 2), 240, 4560, 4600, 300, 11.25, text);
    MakeLabel(this, ArrayName("Label1", 5), 0, 6270, 1715, 300, 11.25, text, Qt::AlignRight | Qt::AlignVCenter);
    MakeLabel(this, ArrayName("Label1", 6), 0, 6780, 1715, 300, 11.25, text, Qt::AlignRight | Qt::AlignVCenter);
    MakeLabel(this, ArrayName("Label1", 1), 270, 5880, 4500, 300, 11.25, text);

    Prog_Help = new PictureButton(this, "Prog_Help");
    Prog_Help->SetPlaceTwips(11100, 7245, 1335, 495);
    Prog_Help->SetLabelText(tr("help"));
    Prog_Help->Label()->setObjectName(ArrayName("Label2", 0));
    Prog_Cancel = new PictureButton(this, "Prog_Cancel");
    Prog_Cancel->SetPlaceTwips(12615, 7245, 1335, 495);
    Prog_Cancel->SetLabelText(tr("close"));
    Prog_Cancel->Label()->setObjectName(ArrayName("Label2", 1));
    m_buttons.Add(Prog_Help, skin::kPC_helpOff, skin::kPC_helpOn);
    m_buttons.Add(Prog_Cancel, skin::kGL_CloseOff, skin::kGL_CloseOn);
    // Pointing at one button returns the other to rest.
    connect(Prog_Help, &PictureButton::mouseMoved, this, [this] {
        m_buttons.Rest(Prog_Cancel);
        m_buttons.Hover(Prog_Help);
    });
    connect(Prog_Cancel, &PictureButton::mouseMoved, this, [this] {
        m_buttons.Rest(Prog_Help);
        m_buttons.Hover(Prog_Cancel);
    });
    connect(this, &SkinnedDialog::backgroundMouseMoved, this, [this] { m_buttons.BackgroundMoved(); });
    connect(Prog_Help, &PictureButton::released, this, &Status::HelpReleased);
    connect(Prog_Cancel, &PictureButton::released, this, &Status::CloseReleased);
    // By keyboard: Tab reaches both lists. In the modules, Up and Down point at a module as the
    // mouse does (its scores and topics show); Enter goes there, as a double-click does. In the
    // topics, the arrows move and Enter goes to the topic.
    for (QTableWidget *g : {MSFlexGrid1_0, MSFlexGrid1_1}) {
        g->setFocusPolicy(Qt::TabFocus);
        g->setTabKeyNavigation(false);  // Tab goes on to the next control, not the next cell
        g->installEventFilter(this);
    }
    NameWindowAfter(this, title);
    // Needs the labels made above, since it looks up their captions by object name.
    NameControls();
    SetTabOrderByPlace(this);

    Clear_Form();
}

// Clear_Form has to come first, since FillProgressView removes the one empty row it leaves. The
// hide() in the double-click and close handlers is what ends exec().
int Status::ShowModal()
{
    Clear_Form();
    FillProgressView();
    CentreOverOwner();
    return exec();
}

void Status::ApplyText(const QString &key, const QString &text)
{
    // Maps a key to the object name of its label. The numbers need not agree: Label1 goes to
    // Label2_5, while Label4 goes to Label1_4. A key not listed changes no caption.
    static const struct {
        const char *key;
        const char *control;
    } kPlaces[] = {
        {"Label1", "Label2_5"},    {"Label2", "Label1_0"},    {"Label3", "Label1_3"}, {"Label4", "Label1_4"},
        {"Label5", "Label1_2"},    {"Label6", "Label1_5"},    {"Label7", "Label1_6"}, {"Label8", "Label1_1"},
        {"ModStatus", "Label2_2"}, {"TopStatus", "Label2_3"},
    };
    if (key.compare(QLatin1String("Command1"), Qt::CaseInsensitive) == 0) {
        Prog_Cancel->SetLabelText(text);
        return;
    }
    if (key.compare(QLatin1String("Command2"), Qt::CaseInsensitive) == 0) {
        Prog_Help->SetLabelText(text);
        return;
    }
    for (const auto &p : kPlaces)
        if (key.compare(QLatin1String(p.key), Qt::CaseInsensitive) == 0)
            if (auto *l = findChild<QLabel *>(QLatin1String(p.control)))
                l->setText(text);
    NameControls();
}

// clear() empties the cells but keeps the number of rows and columns, so both are set afterwards.
// One empty row is left, which FillProgressView removes and Clear_Form drops from the topic list.
void Status::ResetGrid(QTableWidget *g)
{
    g->clear();
    g->setColumnCount(1);
    g->setRowCount(1);
    g->setColumnWidth(0, Tw(7695));
    SetSelectionColours(g, g->palette().color(QPalette::Text), Qt::white);
}

void Status::HideModuleSelection()
{
    MSFlexGrid1_0->clearSelection();
    MSFlexGrid1_0->setSelectionMode(QAbstractItemView::NoSelection);
}

void Status::Clear_Form()
{
    m_pointer.Reset();
    ResetGrid(MSFlexGrid1_0);
    ResetGrid(MSFlexGrid1_1);
    HideModuleSelection();
    MSFlexGrid1_1->setRowCount(0);
    Text1->clear();
    Text2->clear();
}

// Runs once after each Clear_Form. With three modules the list grows from the one empty row to
// four and ends at three, row 0 being the first module. A second run without clearing would append
// the modules again and remove the first one's row.
void Status::FillProgressView()
{
    for (const ProgressRow &row : assessment::ModuleInfo::ModuleRows(m_state.content, m_state.progress))
        AddRow(MSFlexGrid1_0, row);
    MSFlexGrid1_0->removeRow(0);
    // The scores show for the module the mouse points at; a screen reader reads each module's
    // with the module.
    for (int r = 0; r < MSFlexGrid1_0->rowCount(); ++r) {
        const ModuleScores s =
            assessment::ModuleInfo::ScoresOfModule(m_state.content, m_state.progress, r, m_state.text.Of);
        if (QTableWidgetItem *item = MSFlexGrid1_0->item(r, 0); item && s.best != QLatin1String("--"))
            item->setData(Qt::AccessibleDescriptionRole, LabelText("Label1_3") + QStringLiteral(": ") + s.best
                                                             + QStringLiteral(", ") + LabelText("Label1_4")
                                                             + QStringLiteral(": ") + s.latest);
    }
    const int percent = OverallProgressPercent();
    ccrpProgressBar1->setValue(percent);
    ccrpProgressBar1->setFormat(QString::number(percent) + QLatin1Char('%'));
}

std::int16_t Status::OverallProgressPercent() const
{
    return assessment::ModuleInfo::OverallProgressPercent(m_state.content, m_state.progress);
}

void Status::ShowModuleTopics(int row)
{
    MSFlexGrid1_1->setRowCount(0);
    // AddRow changes the selection colours when a topic is visited; without this reset they would
    // stay so for a module with no visited topics.
    SetSelectionColours(MSFlexGrid1_1, MSFlexGrid1_1->palette().color(QPalette::Text), Qt::white);
    for (const ProgressRow &topic : assessment::ModuleInfo::TopicRows(m_state.content, m_state.progress, row))
        AddRow(MSFlexGrid1_1, topic);
}

void Status::ShowModuleScores(int row)
{
    Text1->clear();
    Text2->clear();
    const ModuleScores s =
        assessment::ModuleInfo::ScoresOfModule(m_state.content, m_state.progress, row, m_state.text.Of);
    Text1->setText(s.best);
    Text2->setText(s.latest);
}

void Status::PointAtModule(int y)
{
    const int rowHeight = MSFlexGrid1_0->rowCount() > 0 ? MSFlexGrid1_0->rowHeight(0) : 0;
    // The row at the top of the visible part, so a scrolled list is counted from there. rowAt
    // gives -1 when there is no row, which becomes 0 below.
    const int first = MSFlexGrid1_0->rowAt(0);
    PointAtModuleRow(ModulePointer::RowAt(qMax(0, first), y, rowHeight, MSFlexGrid1_0->rowCount()));
}

// Mouse and arrow keys both end here. When m_pointer.Point answers false, the selection, scores
// and topics stay as they are.
void Status::PointAtModuleRow(int r)
{
    if (!m_pointer.Point(r, MSFlexGrid1_0->rowCount()))
        return;
    // HideModuleSelection may have left NoSelection, under which selectRow would select nothing.
    MSFlexGrid1_0->setSelectionMode(QAbstractItemView::SingleSelection);
    const QTableWidgetItem *item = MSFlexGrid1_0->item(r, 0);
    const QColor own = item ? item->foreground().color() : MSFlexGrid1_0->palette().color(QPalette::Text);
    // AddRow sets a foreground only on visited rows. The others have an unset brush, whose colour
    // still reads as black, so the style is tested as well as the colour.
    const bool visited = item && item->foreground().style() != Qt::NoBrush && own == Bgr(kVisited);
    SetSelectionColours(MSFlexGrid1_0, visited ? own : MSFlexGrid1_0->palette().color(QPalette::Text),
                        Bgr(visited ? kVisitedSelection : kPointedSelection));
    MSFlexGrid1_0->selectRow(r);
    ShowModuleScores(r);
    ShowModuleTopics(r);
}

// A valid row closes the window even when jumps is not set; then nothing else happens.
void Status::ModuleDoubleClicked(int row)
{
    if (row < 0 || row >= MSFlexGrid1_0->rowCount())
        return;
    if (jumps)
        assessment::ModuleInfo::JumpToModule(m_state.content, row, *jumps);
    HideModuleSelection();
    m_pointer.Reset();
    hide();
}

// The topic list holds no module number of its own: the module is the one still pointed at, so
// m_pointer may be reset only after the jump. Without jumps, or when JumpToTopic answers false,
// the window stays open.
void Status::TopicDoubleClicked(int row)
{
    if (!jumps || !assessment::ModuleInfo::JumpToTopic(m_state.content, m_pointer.HoveredRow(), row, *jumps))
        return;
    HideModuleSelection();
    m_pointer.Reset();
    hide();
}

void Status::HelpReleased()
{
    m_buttons.Rest(Prog_Help);
    // Calling an empty std::function throws, so the sound is skipped when none is set.
    if (playSound)
        playSound(QStringLiteral("\\clickfast.wav"));
    if (!helpWindow)
        return;
    helpWindow->LoadHelpFile(files::Join(m_state.programFolder, QStringLiteral("\\StatusHelp.rtf")));
    helpWindow->ShowModalOver(this);
}

void Status::CloseReleased()
{
    // Override cursors form a stack, so this one needs exactly one restoreOverrideCursor, made
    // before the window hides.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (playSound)
        playSound(QStringLiteral("\\clickfast.wav"));
    HideModuleSelection();
    m_pointer.Reset();
    QApplication::restoreOverrideCursor();
    hide();
}

// True tells eventFilter to swallow the key; false passes it on. In the topic list the arrows are
// left to the table, whose current row Enter then uses.
bool Status::GridKey(QTableWidget *grid, const QKeyEvent &key)
{
    // Arrows on the numeric keypad carry KeypadModifier, so that one is let through; a key with
    // Shift, Ctrl or Alt is not handled here.
    if (key.modifiers() & ~Qt::KeypadModifier)
        return false;
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    if (grid == MSFlexGrid1_0) {
        const int pointed = m_pointer.HoveredRow();
        if (key.key() == Qt::Key_Down || key.key() == Qt::Key_Up) {
            // With nothing pointed at, HoveredRow is negative and either arrow starts at row 0.
            // From row 2, Up gives 1; from the last row, Down gives rowCount and nothing moves.
            const int row = pointed < 0 ? 0 : pointed + (key.key() == Qt::Key_Down ? 1 : -1);
            if (row >= 0 && row < grid->rowCount()) {
                PointAtModuleRow(row);
                grid->scrollToItem(grid->item(row, 0));
            }
            // Swallowed even at the ends of the list, so that the table does not move its own
            // current row.
            return true;
        }
        // Repeats of a held Enter are ignored, so only a fresh press jumps.
        if (enter && !key.isAutoRepeat() && pointed >= 0) {
            ModuleDoubleClicked(pointed);
            return true;
        }
    } else if (enter && !key.isAutoRepeat() && grid->currentRow() >= 0) {
        TopicDoubleClicked(grid->currentRow());
        return true;
    }
    return false;
}

bool Status::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == MSFlexGrid1_0 || watched == MSFlexGrid1_1)
        && GridKey(static_cast<QTableWidget *>(watched), *static_cast<QKeyEvent *>(event)))
        return true;
    // The position is relative to the viewport, the visible part, which is what PointAtModule
    // expects. The event is not swallowed here but goes on to the base class.
    if (watched == MSFlexGrid1_0->viewport() && event->type() == QEvent::MouseMove)
        PointAtModule(static_cast<QMouseEvent *>(event)->position().toPoint().y());
    return SkinnedDialog::eventFilter(watched, event);
}

}  // namespace lumo::assessment
