/*
 * Lists the documents in the current course's repository folder and lets the learner open, print
 * or save a copy of the chosen one. InitRepository finds the folder and fills the list, where each
 * entry carries its shown name as text and the bytes of its file's name as data; the two are
 * brought together again when an action needs the file. While the window is active, a timer
 * matches the open, detach and print buttons to the selection. Opening, printing, questions and
 * error messages go through callbacks, and an unset one is skipped.
 */
#include "player/reference/windows/Repository.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"
#include "player/core/PlayerState.h"
#include "player/core/windows/Help.h"
#include "player/reference/RepositoryFiles.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QStandardPaths>

namespace lumo::reference {

using namespace core;
using namespace widgets;

namespace {

// Where the chooser for a saved copy opens: the user's documents folder, else their home
// folder (never the program's working folder, which is rarely where a learner keeps files).
QString DocumentsFolder()
{
    // Qt may name a documents folder that does not exist, so the folder itself is checked too.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

PictureButton *MakeButton(QWidget *parent, const QString &name, int x, int labelIndex, const QString &text)
{
    auto *b = new PictureButton(parent, name);
    // The buttons share one row and size. Their x positions lie 1515 twips apart, which is the
    // width of 1335 and a gap of 180.
    b->SetPlaceTwips(x, 7005, 1335, 495);
    b->SetLabelText(text);
    b->Label()->setObjectName(ArrayName("Label2", labelIndex));
    return b;
}

}  // namespace

Repository::Repository(PlayerState &state, Help *help, QWidget *parent)
    : SkinnedDialog(parent, QStringLiteral("Repository"), 14115, 7680), m_state(state), m_help(help)
{
    SetBackgroundPicture(skin::kRP_Background);
    TitleLabel = MakeLabel(this, ArrayName("Label2", 5), 4200, 120, 2130, 375, 11.25, Qt::white, Qt::AlignCenter);
    TitleLabel->setText(tr("repository"));
    TitleLabel->setWordWrap(false);
    TitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(TwRect(960, 960, 12960, 5655));
    List1->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setMouseTracking(true);
    List1->viewport()->installEventFilter(this);
    QPalette p = List1->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    List1->setPalette(p);
    connect(List1, &QListWidget::itemDoubleClicked, this, &Repository::EntryDoubleClicked);

    View_Btn = MakeButton(this, QStringLiteral("View_Btn"), 6540, 2, tr("open"));
    Detach_Btn = MakeButton(this, QStringLiteral("Detach_Btn"), 8055, 1, tr("detach"));
    Help_Btn = MakeButton(this, QStringLiteral("Help_Btn"), 9570, 0, tr("help"));
    Print_Btn = MakeButton(this, QStringLiteral("Print_Btn"), 11085, 3, tr("print"));
    Cancel_Btn = MakeButton(this, QStringLiteral("Cancel_Btn"), 12600, 4, tr("close"));
    // The buttons that need a chosen document get a third, disabled picture; help and close have
    // none and are never disabled here.
    m_buttons.Add(View_Btn, skin::kRP_OpenOff, skin::kRP_OpenOn, skin::kRP_OpenDis);
    m_buttons.Add(Detach_Btn, skin::kRP_DetachOff, skin::kRP_DetachOn, skin::kRP_DetachDis);
    m_buttons.Add(Help_Btn, skin::kRP_HelpOff, skin::kRP_HelpOn);
    m_buttons.Add(Print_Btn, skin::kRP_PrintOff, skin::kRP_PrintOn, skin::kRP_PrintDis);
    m_buttons.Add(Cancel_Btn, skin::kRP_CloseOff, skin::kRP_CloseOn);
    for (PictureButton *b : {View_Btn, Detach_Btn, Help_Btn, Print_Btn, Cancel_Btn})
        connect(b, &PictureButton::mouseMoved, this, [this, b] { Hover(b); });
    connect(View_Btn, &PictureButton::released, this, &Repository::ViewReleased);
    connect(Detach_Btn, &PictureButton::released, this, &Repository::DetachReleased);
    connect(Help_Btn, &PictureButton::released, this, &Repository::HelpReleased);
    connect(Print_Btn, &PictureButton::released, this, &Repository::PrintReleased);
    connect(Cancel_Btn, &PictureButton::released, this, &Repository::CancelReleased);
    connect(this, &SkinnedDialog::backgroundMouseMoved, this, &Repository::BackgroundMoved);

    // The selection is polled, so the buttons follow it within about a tenth of a second. The
    // timer is started in event(), not here.
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &Repository::UpdateButtons);
    // By keyboard: the arrows choose a document in the list, Enter opens it (the open button,
    // once it is enabled for the choice).
    SetDefaultButton(View_Btn);
    NameWindowAfter(this, TitleLabel);
    SetTabOrderByPlace(this);
    // With the focus on the list, the arrow keys work as soon as the window opens.
    List1->setFocus(Qt::OtherFocusReason);

    chooseFolder = [](QWidget *owner, const QString &title) {
        return QFileDialog::getExistingDirectory(owner, title, DocumentsFolder(),
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    };
    // No is the default button, so a hasty Enter keeps the existing file.
    askYesNo = [](QWidget *owner, const QString &title, const QString &text) {
        return QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    showError = [](QWidget *owner, const QString &title, const QString &text) {
        QMessageBox::warning(owner, title, text);
    };

    InitRepository();
    UpdateButtons();
}

void Repository::InitRepository()
{
    // The folder is worked out here and kept, so this method must run again when the course
    // changes.
    m_folder = m_state.courseFolderName.isEmpty() ? QString() : reference::RepositoryFolder(m_state.CourseFolder());
    List1->clear();
    // Each entry keeps the bytes of its file's name: the shown name may differ from them.
    for (const Document &d : ListDocumentFiles(m_folder)) {
        auto *item = new QListWidgetItem(d.name, List1);
        // DocumentPath and DetachReleased read these bytes back. A name that is not valid UTF-8
        // could not be recovered from the shown text.
        item->setData(Qt::UserRole, d.fileName);
    }
    UpdateButtons();
}

int Repository::ShowModal()
{
    CentreOverOwner();
    return exec();
}

void Repository::ApplyText(const QString &key, const QString &text)
{
    if (key == QLatin1String("Title"))
        TitleLabel->setText(text);
    else if (key == QLatin1String("Help_Btn"))
        Help_Btn->SetLabelText(text);
    else if (key == QLatin1String("Detach_Btn"))
        Detach_Btn->SetLabelText(text);
    else if (key == QLatin1String("View_Btn"))
        View_Btn->SetLabelText(text);
    else if (key == QLatin1String("Print_Btn"))
        Print_Btn->SetLabelText(text);
    else if (key == QLatin1String("Cancel_Btn"))
        Cancel_Btn->SetLabelText(text);
}

QString Repository::ChosenName() const
{
    const QListWidgetItem *item = List1->currentItem();
    // The current entry may be unselected, for instance after Ctrl and a click, and then does not
    // count as chosen.
    return item && item->isSelected() ? item->text() : QString();
}

QString Repository::DocumentPath(const QString &name) const
{
    // The chosen entry's own file; another entry of that shown name only when none is chosen.
    const QListWidgetItem *item = List1->currentItem();
    // Two files can have the same shown name, such as "Café.pdf" once in UTF-8 and once in
    // Windows-1252 bytes. Starting from the current entry makes the second one open its own file,
    // where a search by name would return the first.
    if (!item || item->text() != name) {
        const QList<QListWidgetItem *> found = List1->findItems(name, Qt::MatchExactly);
        item = found.isEmpty() ? nullptr : found.first();
    }
    // A name that is not in the list is simply joined to the folder, without a check that such a
    // file exists.
    if (!item)
        return QDir(m_folder).filePath(name);
    return reference::DocumentPath(m_folder, {name, item->data(Qt::UserRole).toByteArray()});
}

QString Repository::ErrorTitle() const { return m_state.text.RepyErrHdr; }

void Repository::UpdateButtons()
{
    const bool chosen = !ChosenName().isEmpty();
    const std::pair<PictureButton *, bool *> buttons[] = {
        {View_Btn, &m_hoverOpen}, {Detach_Btn, &m_hoverDetach}, {Print_Btn, &m_hoverPrint}};
    for (auto [b, hover] : buttons) {
        // Without a choice the button is disabled on each tick. With one, it is enabled unless it
        // is already enabled and under the pointer; that case is left alone, so the tick does not
        // disturb its hover look.
        if (!chosen)
            m_buttons.Disable(b);
        else if (!b->isEnabled() || !*hover)
            m_buttons.Enable(b);
    }
}

void Repository::Hover(PictureButton *b)
{
    // The flag is set even for a disabled button. It lasts until BackgroundMoved or the button's
    // own release handler clears it; moving straight to another button does not.
    if (b == View_Btn)
        m_hoverOpen = true;
    else if (b == Detach_Btn)
        m_hoverDetach = true;
    else if (b == Print_Btn)
        m_hoverPrint = true;
    // Moves arrive in a stream, so the hover look is applied only when the button is still at
    // rest.
    if (b->isEnabled() && b->GetLabelLook() == LabelLook::Rest)
        m_buttons.Hover(b);
    // The pointer can pass from one button to the next without a background move between them, so
    // the others are put to rest here.
    for (PictureButton *other : {View_Btn, Detach_Btn, Help_Btn, Print_Btn, Cancel_Btn})
        if (other != b && other->isEnabled() && other->GetLabelLook() == LabelLook::Hover)
            m_buttons.Rest(other);
}

void Repository::BackgroundMoved()
{
    m_hoverOpen = m_hoverDetach = m_hoverPrint = false;
    for (PictureButton *b : {View_Btn, Detach_Btn, Help_Btn, Print_Btn, Cancel_Btn})
        if (b->isEnabled() && b->GetLabelLook() == LabelLook::Hover)
            m_buttons.Rest(b);
}

void Repository::ViewReleased()
{
    // The buttons can lag behind the selection by one timer tick, so an empty choice is still
    // possible here.
    const QString name = ChosenName();
    if (name.isEmpty())
        return;
    m_hoverOpen = false;
    m_buttons.Rest(View_Btn);
    if (playClick)
        playClick();
    // The window goes first, so that the document does not open behind a modal dialog. The entry
    // stays current while hidden, and DocumentPath can still find it.
    hide();
    if (openDocument)
        openDocument(DocumentPath(name), true);
}

void Repository::EntryDoubleClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    // A double click plays no sound and passes false to openDocument, where the open button passes
    // true.
    hide();
    if (openDocument)
        openDocument(DocumentPath(item->text()), false);
}

void Repository::PrintReleased()
{
    const QString name = ChosenName();
    if (name.isEmpty())
        return;
    m_hoverPrint = false;
    m_buttons.Rest(Print_Btn);
    if (playClick)
        playClick();
    // Unlike opening, printing leaves the window on screen, so several documents can be printed in
    // turn.
    if (printDocument)
        printDocument(DocumentPath(name));
}

void Repository::HelpReleased()
{
    m_buttons.Rest(Help_Btn);
    if (playClick)
        playClick();
    // Without a help window the button only plays its click.
    if (m_help) {
        m_help->LoadHelpFile(m_state.programFolder + QStringLiteral("\\RepositoryHelp.rtf"));
        m_help->ShowModalOver(this);
    }
}

void Repository::CancelReleased()
{
    m_buttons.Rest(Cancel_Btn);
    if (playClick)
        playClick();
    hide();
}

void Repository::DetachReleased()
{
    const QString name = ChosenName();
    if (name.isEmpty())
        return;
    m_hoverDetach = false;
    m_buttons.Rest(Detach_Btn);
    if (playClick)
        playClick();
    // Cleared first, so that a cancelled or missing chooser leaves it empty and the copy is not
    // attempted.
    m_destinationFolder.clear();
    if (chooseFolder)
        m_destinationFolder = chooseFolder(this, QStringLiteral("Save Attachment To:"));
    if (m_destinationFolder.isEmpty())
        return;
    // The chosen entry's own file, by the bytes of its name; the copy takes the name shown.
    const Document document{name, List1->currentItem()->data(Qt::UserRole).toByteArray()};
    // The question is asked only when the destination already has a file of that name. With
    // askYesNo unset the answer is no, and the existing file stays.
    const DetachOutcome out = DetachDocument(m_folder, document, m_destinationFolder, [this] {
        return askYesNo
               && askYesNo(this, ErrorTitle(),
                           QStringLiteral("File All Ready Exist.  Would you like to overwrite this file."));
    });
    // A declined overwrite is the learner's own decision and brings no message.
    if (out.result == DetachResult::Failed && showError)
        showError(this, ErrorTitle(), out.error);
}

bool Repository::event(QEvent *e)
{
    // The look timer runs while the window is active (shown counts: activation follows).
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        Timer1.start();
    else if (e->type() == QEvent::WindowDeactivate || e->type() == QEvent::Hide)
        Timer1.stop();
    // One showing can bring both Show and WindowActivate; starting a running QTimer only restarts
    // its interval. A chooser or message box that takes the activation pauses the polling until
    // the window is active again.
    return SkinnedDialog::event(e);
}

bool Repository::eventFilter(QObject *watched, QEvent *event)
{
    // The pointer over the list is treated like the pointer over the background, which ends a
    // button's hover look. The event itself still reaches the list.
    if (watched == List1->viewport() && event->type() == QEvent::MouseMove)
        BackgroundMoved();
    return SkinnedDialog::eventFilter(watched, event);
}

}  // namespace lumo::reference
