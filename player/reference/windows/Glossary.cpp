/*
 * Shows a list of terms under a one-row strip of letters and scrolls the list to the letter that
 * is clicked. The glossary is read into m_data on the first showing; the list's model reads its
 * rows from there, and the strip gets one cell per index entry. Mouse and key events reach the
 * window through eventFilter, and keys are turned into pixel positions so that they take the same
 * path as the pointer. Highlight and selection are kept as column numbers, while their look lives
 * in the cells. Printing loads a rich-text file into a text box, draws it into a PDF and hands
 * that to a callback.
 */
#include "player/reference/windows/Glossary.h"

#include "platform/files/Files.h"
#include "platform/print/Print.h"
#include "platform/skin/PictureNames.h"
#include "platform/widgets/PrinterPaper.h"
#include "platform/widgets/RichTextBox.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"
#include "player/core/PlayerState.h"
#include "player/core/windows/Help.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidget>
#include <QTemporaryDir>

namespace lumo::reference {

using namespace core;
using namespace widgets;

namespace {

const QColor kHeadingBack(204, 204, 204);
const QColor kIndexText(204, 204, 204);
// IndexLook recognises a marked cell by this exact colour, so it must differ from the white of a
// normal cell. A default QBrush is pure black, so (0, 0, 0) here would make a cell without a
// background count as marked.
const QColor kIndexBack(1, 0, 0);

// Widths in the list's font, in twips at the design resolution.
class FontMeasure : public GlossyParser::TextMeasure {
public:
    explicit FontMeasure(const QFont &f) : m_metrics(f) {}
    // At 1440 twips and 96 pixels to the inch a pixel is 15 twips: text 20 pixels wide measures
    // 300.
    double WidthTwips(const QString &text) const override { return m_metrics.horizontalAdvance(text) * 15.0; }

private:
    QFontMetricsF m_metrics;
};

// The grid type is a parameter because the strip keeps its own items (QTableWidget) while the term
// list runs on a model (QTableView).
template <class Grid>
Grid *MakeGrid(QWidget *parent, const QString &name)
{
    auto *g = new Grid(parent);
    g->setObjectName(name);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setShowGrid(false);
    g->setFocusPolicy(Qt::NoFocus);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setMouseTracking(true);
    // Without tracking, Qt reports moves only while a button is held, and nothing would light up
    // under the pointer.
    g->viewport()->setMouseTracking(true);
    g->setFrameShape(QFrame::NoFrame);
    return g;
}

}  // namespace

// The term list's rows, read from the glossary as it is held: nothing is copied per row.
class Glossary::TermList : public QAbstractTableModel {
public:
    // The glossary is held by reference, so whoever replaces its contents must call Reset
    // afterwards, as LoadGlossary does.
    TermList(const GlossyParser::GlossaryData &data, const QFont &font, QObject *parent)
        : QAbstractTableModel(parent), m_data(data), m_bold(font), m_heading(font)
    {
        m_bold.setBold(true);
        m_heading.setBold(true);
        m_heading.setPointSizeF(10);
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent asks for the children of a cell, and a table has none.
        return parent.isValid() ? 0 : int(m_data.rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        using GlossyParser::RowKind;
        // Between the loading of a new glossary and Reset the view may still ask for rows of the
        // old one, so the row is checked against the data as it is now.
        if (!index.isValid() || size_t(index.row()) >= m_data.rows.size())
            return {};
        const RowKind kind = m_data.rows[size_t(index.row())].kind;
        const bool first = index.column() == 0;
        switch (role) {
        case Qt::DisplayRole:
            if (kind == RowKind::Term && first)
                return QStringLiteral(" ");
            // A heading has its text in column 0, other rows in column 1, and a spacer has none.
            // For a heading in column 1 the comparison is true == false, so the cell stays empty;
            // for a term in column 1 it is false == false, so the text is shown.
            if ((kind == RowKind::Heading) == first && kind != RowKind::Spacer)
                return m_data.Text(size_t(index.row())).toString();
            return QString();
        case Qt::FontRole:
            if (kind == RowKind::Heading && first)
                return m_heading;
            if (kind == RowKind::Term && !first)
                return m_bold;
            return {};
        case Qt::BackgroundRole: return kind == RowKind::Heading ? QVariant(QBrush(kHeadingBack)) : QVariant();
        default: return {};
        }
    }

private:
    const GlossyParser::GlossaryData &m_data;
    QFont m_bold, m_heading;
};

Glossary::Glossary(PlayerState &state, Help *help, QWidget *parent)
    : SkinnedDialog(parent, QStringLiteral("Glossary"), 14175, 7710), m_state(state), m_help(help)
{
    SetBackgroundPicture(skin::kGL_Background);
    TitleLabel = MakeLabel(this, ArrayName("Label2", 5), 2505, 210, 930, 255, 11.25, Qt::white, Qt::AlignCenter);
    TitleLabel->setText(tr("glossary"));
    // Moves over the title pass to the window beneath it and so count as background moves.
    TitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    MSFlexGrid2 = MakeGrid<QTableWidget>(this, QStringLiteral("MSFlexGrid2"));
    MSFlexGrid2->setGeometry(TwRect(4440, 240, 9255, 300));
    MSFlexGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid2->setFont(DesignFont(QStringLiteral("Arial"), 9.75, true));
    MSFlexGrid2->viewport()->installEventFilter(this);

    MSFlexGrid1 = MakeGrid<QTableView>(this, QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setGeometry(TwRect(2400, 960, 11535, 5775));
    MSFlexGrid1->setFont(DesignFont(QStringLiteral("Arial"), 12, false));  // as large as the page text
    // The model derives its bold and heading fonts from the font passed here, so the list's font
    // must be set first; a later setFont on the view would not reach them.
    m_terms = new TermList(m_data, MSFlexGrid1->font(), this);
    MSFlexGrid1->setModel(m_terms);
    // Scrolling by item makes the scroll bar's value a row number, which IndexClicked relies on
    // when it sets the value to a heading's row.
    MSFlexGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    MSFlexGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MSFlexGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MSFlexGrid1->verticalHeader()->setDefaultSectionSize(Tw(360));
    MSFlexGrid1->viewport()->installEventFilter(this);
    connect(MSFlexGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &Glossary::ListScrolled);

    Glos_Print = new PictureButton(this, QStringLiteral("Glos_Print"));
    Glos_Print->SetPlaceTwips(11160, 7035, 1335, 495);
    Glos_Print->SetLabelText(tr("print"));
    Glos_Print->Label()->setObjectName(ArrayName("Label2", 0));
    Glos_Close = new PictureButton(this, QStringLiteral("Glos_Close"));
    Glos_Close->SetPlaceTwips(12675, 7035, 1335, 495);
    Glos_Close->SetLabelText(tr("close"));
    Glos_Close->Label()->setObjectName(ArrayName("Label2", 1));
    m_buttons.Add(Glos_Print, skin::kGL_PrintOff, skin::kGL_PrintOn);
    m_buttons.Add(Glos_Close, skin::kGL_CloseOff, skin::kGL_CloseOn);
    for (PictureButton *b : {Glos_Print, Glos_Close})
        connect(b, &PictureButton::mouseMoved, this, [this, b] { m_buttons.Hover(b); });
    connect(Glos_Print, &PictureButton::released, this, &Glossary::PrintReleased);
    connect(Glos_Close, &PictureButton::released, this, &Glossary::CloseReleased);
    connect(this, &SkinnedDialog::backgroundMouseMoved, this, &Glossary::ListOrBackgroundMoved);

    // By keyboard: Tab reaches the letters (Left and Right point at a letter as the mouse does,
    // Enter or Space goes to it as a click does) and the list (the arrows and Page keys move
    // through the entries).
    for (QTableView *g : {static_cast<QTableView *>(MSFlexGrid2), MSFlexGrid1}) {
        g->setFocusPolicy(Qt::TabFocus);
        g->setTabKeyNavigation(false);  // Tab goes on to the next control, not the next cell
    }
    // Key presses go to the grid itself and mouse events to its viewport, so the strip needs a
    // filter on both.
    MSFlexGrid2->installEventFilter(this);
    NameWindowAfter(this, TitleLabel);
    SetTabOrderByPlace(this);

    printPdf = [](const QString &pdf, const QString &title) {
        return print::PrintPdf(print::DefaultDestination(), pdf, title).ok;
    };

    MSFlexGrid1->setColumnWidth(0, Tw(400));
    MSFlexGrid1->setColumnWidth(1, Tw(11295));
}

void Glossary::showEvent(QShowEvent *event)
{
    // Loading comes before the base handling, so the list is filled by the time it is first
    // painted.
    EnsureLoaded();
    SkinnedDialog::showEvent(event);
}

void Glossary::EnsureLoaded()
{
    if (!m_loaded)
        LoadGlossary();
}

void Glossary::LoadGlossary()
{
    // Set before reading and whatever the result, so EnsureLoaded does not try again at each
    // showing; a direct call of LoadGlossary does read again.
    m_loaded = true;
    MSFlexGrid1->setColumnWidth(0, Tw(400));
    MSFlexGrid1->setColumnWidth(1, Tw(11295));
    MSFlexGrid2->clear();
    MSFlexGrid2->setColumnCount(0);
    MSFlexGrid2->setRowCount(1);
    m_highlighted = -1;
    m_highlightOn = false;
    // Column 0 counts as selected although no letter is painted so; the number only tells the next
    // click or scroll which cell to put back to normal.
    m_selected = 0;

    // Widths come from the font the list draws its plain rows in, so that font must be final
    // before loading.
    const FontMeasure measure(MSFlexGrid1->font());
    m_data = GlossyParser::LoadGlossary(m_state.programFolder, measure);
    m_terms->Reset();

    MSFlexGrid2->setColumnCount(int(m_data.index.size()));
    for (int k = 0; k < int(m_data.index.size()); ++k) {
        // The letters must stay equally wide, because ColumnAt divides by the width of column 0.
        MSFlexGrid2->setColumnWidth(k, Tw(300));
        auto *item = new QTableWidgetItem(m_data.index[size_t(k)].letter);
        item->setTextAlignment(Qt::AlignCenter);
        MSFlexGrid2->setItem(0, k, item);
        SetLook(k, CellLook::Normal);
    }
    MSFlexGrid2->setRowHeight(0, Tw(300));
    // The strip is exactly as tall as its single row, so there is nothing to scroll vertically.
    MSFlexGrid2->setFixedHeight(MSFlexGrid2->rowHeight(0));
}

int Glossary::ShowModal()
{
    // CloseReleased leaves its own style and picture on the close button when it hides the window;
    // both are undone here before the next showing.
    Glos_Close->Label()->setStyleSheet(QString());
    m_buttons.Rest(Glos_Close);
    CentreOverOwner();
    return exec();
}

void Glossary::ApplyText(const QString &key, const QString &text)
{
    if (key == QLatin1String("Title"))
        TitleLabel->setText(text);
    else if (key == QLatin1String("Print_Btn"))
        Glos_Print->SetLabelText(text);
    else if (key == QLatin1String("Cancel_Btn"))
        Glos_Close->SetLabelText(text);
}

int Glossary::ColumnAt(int x) const
{
    // The index scrolls sideways when its letters do not fit (End, a sideways wheel): the
    // column under x is the one drawn there, counted from the first letter.
    const int w = MSFlexGrid2->columnCount() > 0 ? MSFlexGrid2->columnWidth(0) : Tw(300);
    // The position of column 0 turns negative as the strip scrolls. Scrolled by two letters of 20
    // pixels it is -40, so x = 50 gives (50 + 40) / 20 = column 4. The result can lie beyond the
    // last letter, which the callers check.
    const int offset = MSFlexGrid2->columnCount() > 0 ? -MSFlexGrid2->columnViewportPosition(0) : 0;
    return w > 0 ? (x + offset) / w : 0;
}

// The look is read back from the cell and not from m_selected or m_highlighted. Both marked looks
// share their colours, and only the underline tells them apart.
Glossary::CellLook Glossary::IndexLook(int column) const
{
    const QTableWidgetItem *item = MSFlexGrid2->item(0, column);
    if (!item || item->background().color() != kIndexBack)
        return CellLook::Normal;
    return item->font().underline() ? CellLook::Highlighted : CellLook::Selected;
}

void Glossary::SetLook(int column, CellLook look)
{
    QTableWidgetItem *item = MSFlexGrid2->item(0, column);
    // A column without a cell is ignored, so callers may pass the initial m_selected of 0 even
    // when the glossary is empty.
    if (!item)
        return;
    QFont f = MSFlexGrid2->font();
    f.setUnderline(look == CellLook::Highlighted);
    item->setFont(f);
    item->setForeground(look == CellLook::Normal ? QColor(Qt::black) : kIndexText);
    item->setBackground(look == CellLook::Normal ? QColor(Qt::white) : kIndexBack);
}

void Glossary::IndexMouseMove(int x)
{
    const int column = ColumnAt(x);
    // The 26th column and beyond never light up under the pointer.
    if (column >= 25 || column == m_highlighted || column >= MSFlexGrid2->columnCount())
        return;
    // With no letter highlighted yet, column 0 is the one put back to normal. This must come
    // before the new letter is lit, or pointing at column 0 would leave it dark.
    SetLook(m_highlighted < 0 ? 0 : m_highlighted, CellLook::Normal);
    SetLook(column, CellLook::Highlighted);
    m_highlighted = column;
    m_highlightOn = true;
}

void Glossary::IndexClicked(int x)
{
    // The limit is one column wider than for the pointer: column 25, the 26th letter, answers a
    // click although it does not light up, and from column 26 on a click does nothing.
    const int column = ColumnAt(x);
    if (column > 25 || column >= int(m_data.index.size()))
        return;
    const int row = m_data.index[size_t(column)].row;
    // setValue runs ListScrolled before it returns; the flag tells it that the scroll comes from
    // the index, whose looks are settled below.
    m_scrollingByClick = true;
    // Headings near the end cannot reach the top of the list. With 500 rows and 16 in view the
    // maximum is 484, so a heading in row 495 appears lower down.
    MSFlexGrid1->verticalScrollBar()->setValue(qMin(row, MSFlexGrid1->verticalScrollBar()->maximum()));
    m_scrollingByClick = false;
    // The old letter is cleared first, so that clicking the same letter again leaves it selected.
    // m_highlighted is untouched, so further moves within the clicked letter return early and do
    // not repaint it.
    SetLook(m_selected, CellLook::Normal);
    SetLook(column, CellLook::Selected);
    m_selected = column;
}

void Glossary::ListOrBackgroundMoved()
{
    if (m_highlightOn) {
        m_highlightOn = false;
        SetLook(m_highlighted, CellLook::Normal);
        // Forgetting the column lets the same letter light up again when the pointer comes back to
        // it.
        m_highlighted = -1;
    }
    for (PictureButton *b : {Glos_Print, Glos_Close})
        if (b->GetLabelLook() == LabelLook::Hover)
            m_buttons.Rest(b);
}

void Glossary::ListScrolled()
{
    // Once the learner scrolls the list, the letter loses its look, but m_selected keeps its
    // number and SelectedLetter still returns it.
    if (!m_scrollingByClick)
        SetLook(m_selected, CellLook::Normal);
}

void Glossary::PrintReleased()
{
    m_buttons.Rest(Glos_Print);
    widgets::RichTextBox *box = m_help ? m_help->RichTextBox1 : nullptr;
    if (!box) {
        if (!m_ownBox) {
            // Made at the first print that needs it and kept as a child of the window for later
            // ones.
            m_ownBox = new widgets::RichTextBox(this);
            m_ownBox->hide();
        }
        box = m_ownBox;
    }
    // The margins passed below, 720 twips, are half an inch each.
    const QString path = files::Resolve(files::Join(m_state.programFolder, QStringLiteral("\\aceGlossary.rtf")));
    // Without the printable glossary there is nothing to print. A print that did not go says
    // why, as the printer dialog does: without a print server no printer is set up.
    if (!path.isEmpty() && box->LoadFile(path) && PrintRTF(*box, 720, 720, 720, 720) == 0 && tellLearner)
        tellLearner(print::ListDestinations().empty() ? tr("No printer is set up.")
                                                      : tr("The glossary could not be printed."));
    if (playClick)
        playClick();
}

int Glossary::PrintRTF(widgets::RichTextBox &box, int left, int top, int right, int bottom)
{
    // The job is laid out on the current printer's paper, drawn into a PDF and handed to the
    // printer as one document, so a refused job is known rather than lost.
    QTemporaryDir dir;
    // The folder and the PDF are deleted when this method returns, so printPdf must have finished
    // with the file, or taken its own copy, by the time it returns.
    if (!dir.isValid())
        return 0;
    const QString pdf = dir.filePath(QStringLiteral("glossary.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    widgets::UsePrinterPaper(printer, QString());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setColorMode(QPrinter::Color);
    printer.setDocName(QStringLiteral("Glossary"));
    const int pages = box.PrintRTF(printer, left, top, right, bottom);
    // Pages that were drawn but refused by the printer count as 0, and so does a missing callback.
    if (pages <= 0 || !printPdf || !printPdf(pdf, QStringLiteral("Glossary")))
        return 0;
    return pages;
}

void Glossary::CloseReleased()
{
    Glos_Close->Label()->setStyleSheet(QStringLiteral("background: white; color: rgb(13,98,166);"));
    Glos_Close->SetPicture(skin::kGL_CloseOff);
    if (playClick)
        playClick();
    // Hiding ends the exec() of ShowModal. The window object stays, with its glossary loaded.
    hide();
}

bool Glossary::IndexKey(const QKeyEvent &key)
{
    // Keys of the number pad carry the keypad modifier and are accepted; with Ctrl, Shift or Alt
    // the key keeps its usual handling.
    if (key.modifiers() & ~Qt::KeypadModifier)
        return false;
    const int width = MSFlexGrid2->columnCount() > 0 ? MSFlexGrid2->columnWidth(0) : Tw(300);
    // Ten letters give 9, thirty give 25, and an empty index gives -1, which the lower limit of 0
    // below makes up for.
    const int last = qMin(25, int(m_data.index.size()) - 1);
    // Where the letter is drawn, brought into view first if the index is scrolled away from it.
    const auto drawnAt = [&](int column) {
        // Scrolling must come before the position is read. The middle of the cell leads ColumnAt
        // back to the same letter: column 3 of 20-pixel letters gives 60 + 10 = 70, and 70 / 20 =
        // 3.
        MSFlexGrid2->scrollTo(MSFlexGrid2->model()->index(0, column));
        return MSFlexGrid2->columnViewportPosition(column) + width / 2;
    };
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = key.key() == Qt::Key_Right ? 1 : -1;
        // The first arrow key, left or right, points at the first letter; after that the steps
        // stop at either end without wrapping round.
        m_keyLetter = qBound(0, m_keyLetter < 0 ? 0 : m_keyLetter + step, qMax(0, last));
        IndexMouseMove(drawnAt(m_keyLetter));
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key goes to the letter once. The key is consumed even when nothing happens, so
        // Enter does not travel on to the dialog.
        if (!key.isAutoRepeat() && m_keyLetter >= 0)
            IndexClicked(drawnAt(m_keyLetter));
        return true;
    default: return false;
    }
}

bool Glossary::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MSFlexGrid2 && event->type() == QEvent::KeyPress && IndexKey(*static_cast<QKeyEvent *>(event)))
        return true;
    // Mouse events are only observed here and still go on to the grid. Only x matters in a one-row
    // strip, and a click counts on release, with whichever mouse button.
    if (watched == MSFlexGrid2->viewport()) {
        if (event->type() == QEvent::MouseMove)
            IndexMouseMove(static_cast<QMouseEvent *>(event)->position().toPoint().x());
        else if (event->type() == QEvent::MouseButtonRelease)
            IndexClicked(static_cast<QMouseEvent *>(event)->position().toPoint().x());
    } else if (watched == MSFlexGrid1->viewport() && event->type() == QEvent::MouseMove) {
        ListOrBackgroundMoved();
    }
    return SkinnedDialog::eventFilter(watched, event);
}

}  // namespace lumo::reference
