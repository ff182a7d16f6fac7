#include "player/mainwindow/windows/Form1.h"

#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Skin.h"
#include "platform/widgets/Twips.h"
#include "player/core/PlayerState.h"
#include "player/mainwindow/windows/MenuWidgets.h"

#include <QCursor>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace lumo::ui {

namespace {

constexpr int kFormWidth = 15360;
constexpr int kFormHeight = 11520;
const QString kProgramTitle = QStringLiteral("LUMO");

QLabel *MakeLabel(QWidget *parent, const char *name, int x, int y, int w, int h, const QString &text,
                  const QColor &fore, const QColor &back, double points)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(TwRect(x, y, w, h));
    l->setFont(DesignFont(QStringLiteral("Arial"), points, true));
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    l->setPalette(p);
    return l;
}

QWidget *MakeBox(QWidget *parent, const char *name, int x, int y, int w, int h, const QColor &back)
{
    auto *b = new QWidget(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(TwRect(x, y, w, h));
    b->setAutoFillBackground(true);
    QPalette p = b->palette();
    p.setColor(QPalette::Window, back);
    b->setPalette(p);
    return b;
}

PictureButton *MakeButton(QWidget *parent, const QString &name, int x, int y, int w, int h, const QString &picture)
{
    auto *b = new PictureButton(parent, name);
    b->SetPlaceTwips(x, y, w, h);
    b->SetPicture(picture);
    return b;
}

// The background picture of the window, drawn under every control.
class Background : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QPixmap pm = Skin::Picture(QStringLiteral("\\Form1_Background.jpg"));
        if (pm.isNull())
            p.fillRect(rect(), Bgr(0x00999999));
        else
            p.drawPixmap(rect(), pm);
    }
    // The background has no click action: presses on it (and on the labels lying on it) stop here.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
};

} // namespace

Form1::Form1(Services &services, CourseModel &course, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_services(services), m_state(services.state),
      m_course(course)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Dravix 300"));
    setGeometry(TwRect(0, 0, kFormWidth, kFormHeight));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    BuildControls();
    ConnectButtons();
    m_pages = std::make_unique<PageDisplay>(m_services, m_course, *this);
    MenuBar::Install(this, m_services, m_course, m_state.links);
}

Form1::~Form1() = default;

void Form1::BuildControls()
{
    Picture2 = new Background(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(TwRect(0, 0, kFormWidth, kFormHeight));
    Picture2->setMouseTracking(true);

    const QColor grey = Bgr(0x00999999);
    Label1 = MakeLabel(Picture2, "Label1", 210, 120, 13095, 375, QStringLiteral("Module: Topic"), Qt::white, grey, 14.25);
    toolBar_But = MakeButton(Picture2, QStringLiteral("toolBar_But"), 13500, 0, 1185, 615, QStringLiteral("\\ToolbarMenu_ClosedOff.jpg"));
    toolBar_But->SetLabelFont(DesignFont(QStringLiteral("Arial"), 11.25, true));
    toolBar_But->SetLabelPlaceTwips(195, 150, 855, 255);
    toolBar_But->SetLabelText(QStringLiteral("toolbar"));
    toolBar_But->Label()->setObjectName(QStringLiteral("ToolLabel"));
    Exit_Pic = MakeButton(Picture2, QStringLiteral("Exit_Pic"), 14820, 75, 465, 465, QStringLiteral("\\ExitButtonOff.jpg"));

    Picture1 = MakeBox(Picture2, "Picture1", 0, 1080, 15360, 9900, Qt::white);
    RichTextBox1 = new widgets::RichTextBox(Picture2);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setGeometry(TwRect(180, 1080, 14940, 9660));
    RichTextBox1->setReadOnly(true);
    RichTextBox1->setUndoRedoEnabled(false);
    RichTextBox1->setFrameShape(QFrame::NoFrame);
    RichTextBox1->setFocusPolicy(Qt::NoFocus);  // the page text never holds a caret
    RichTextBox1->setTextInteractionFlags(Qt::NoTextInteraction);
    RichTextBox1->viewport()->setMouseTracking(true);
    RichTextBox1->viewport()->installEventFilter(this);

    for (int i = 0; i < 8; ++i) {
        auto *pic = new QLabel(Picture2);
        pic->setObjectName(QStringLiteral("ContentPic(%1)").arg(i));
        pic->setGeometry(TwRect(0, 0, 735, 615));
        pic->installEventFilter(this);
        pic->hide();
        ContentPic[size_t(i)] = pic;
    }

    // Movie frames: the Director stand-in, and the Flash frame, which holds the program's player.
    Picture4 = MakeBox(Picture2, "Picture4", 1920, 2880, 7215, 5213, Qt::black);
    ShockwaveCtl1 = new movies::DirectorStandIn(Picture4);
    ShockwaveCtl1->setGeometry(TwRect(0, 0, 7065, 5100));
    Picture4->hide();
    Picture5 = MakeBox(Picture2, "Picture5", 120, 1440, 11100, 6750, Qt::black);
    Picture5->setFont(DesignFont(QStringLiteral("Arial"), 8.25, true));
    ShockwaveFlash1 = new movies::FlashFrame(Picture5);
    ShockwaveFlash1->setGeometry(TwRect(360, 120, 10500, 6750));
    Picture5->hide();

    // The menus (their behaviour is added with the menu work): frames with their slots.
    const QFont menuFont = DesignFont(QStringLiteral("Arial"), 11.25, true);
    MenuFrame = MakeBox(Picture2, "MenuFrame", 120, 3720, 4005, 7215, Qt::white);
    TopicFrame = MakeBox(Picture2, "TopicFrame", 4560, 3000, 4215, 6375, Qt::white);
    toolBar_Frame = MakeBox(Picture2, "toolBar_Frame", 11520, 840, 3735, 6975, Qt::white);
    for (int i = 0; i < 10; ++i) {
        MenuSlice[size_t(i)] = MakeButton(MenuFrame, QStringLiteral("MenuSlice(%1)").arg(i), 45, 480 + i * 615, 3915, 495,
                                          QStringLiteral("\\ModuleMenu_Off.jpg"));
        MenuSlice[size_t(i)]->SetLabelFont(menuFont);
        MenuSlice[size_t(i)]->SetLabelPlaceTwips(210, 110, 3255, 225);
        MenuSlice[size_t(i)]->SetLabelText(QStringLiteral("Modules"));
        TopicSlice[size_t(i)] = MakeButton(TopicFrame, QStringLiteral("TopicSlice(%1)").arg(i), 290, 300 + i * 570, 3630, 495,
                                           QStringLiteral("\\TopicMenuBlank.jpg"));
        TopicSlice[size_t(i)]->SetLabelFont(menuFont);
        TopicSlice[size_t(i)]->SetLabelPlaceTwips(210, 120, 3135, 225);
        TopicSlice[size_t(i)]->SetLabelText(QStringLiteral("Label1"));
    }
    for (int i = 0; i < 11; ++i) {
        toolBar_Slice[size_t(i)] = MakeButton(toolBar_Frame, QStringLiteral("toolBar_Slice(%1)").arg(i), 50, 120 + i * 615,
                                              3630, 495, QStringLiteral("\\ToolbarMenu_PrintPageOff.jpg"));
        toolBar_Slice[size_t(i)]->SetLabelFont(menuFont);
        toolBar_Slice[size_t(i)]->SetLabelPlaceTwips(210, 120, 3255, 240);
        toolBar_Slice[size_t(i)]->SetLabelText(QString());
    }
    MenuScrlUp = MakeButton(MenuFrame, QStringLiteral("MenuScrlUp"), 240, 30, 3525, 435, QStringLiteral("\\MenuScrlUpOff.jpg"));
    MenuScrlDwn = MakeButton(MenuFrame, QStringLiteral("MenuScrlDwn"), 240, 6750, 3525, 435, QStringLiteral("\\MenuScrlDwnOff.jpg"));
    TopicScrlup = MakeButton(TopicFrame, QStringLiteral("TopicScrlup"), 290, 60, 3630, 195, QStringLiteral("\\TopicMenuScrollUpOff.jpg"));
    TopicScrlDwn = MakeButton(TopicFrame, QStringLiteral("TopicScrlDwn"), 290, 6120, 3630, 195, QStringLiteral("\\TopicMenuScrollDownOff.jpg"));
    for (QWidget *w : {static_cast<QWidget *>(MenuScrlUp), static_cast<QWidget *>(MenuScrlDwn),
                       static_cast<QWidget *>(TopicScrlup), static_cast<QWidget *>(TopicScrlDwn)})
        w->hide();
    MenuFrame->hide();
    TopicFrame->hide();
    toolBar_Frame->hide();

    Modules = MakeButton(Picture2, QStringLiteral("Modules"), 0, 11025, 1335, 495, QStringLiteral("\\ModuleMenu_ButtonClosedOff.jpg"));
    Modules->SetLabelFont(menuFont);
    Modules->SetLabelPlaceTwips(210, 120, 1005, 225);
    Modules->SetLabelText(QStringLiteral("Modules"));
    Modules->Label()->setObjectName(QStringLiteral("ModLabel"));
    Label4 = MakeLabel(Picture2, "Label4", 1515, 11145, 450, 255, QStringLiteral("for"), Qt::black, Qt::white, 11.25);
    CourseNameLbl = MakeLabel(Picture2, "CourseNameLbl", 2160, 11145, 9255, 315, QStringLiteral("Course Name"), Qt::white, grey, 11.25);
    Return_Btn = MakeButton(Picture2, QStringLiteral("Return_Btn"), 11760, 11025, 885, 495, QStringLiteral("\\ReturnButtonDisabled.jpg"));
    Return_Btn->setEnabled(false);
    Prev = MakeButton(Picture2, QStringLiteral("Prev"), 13230, 11025, 765, 495, QStringLiteral("\\previousOff.jpg"));
    NextBtn = MakeButton(Picture2, QStringLiteral("NextBtn"), 14160, 11025, 765, 495, QStringLiteral("\\NextOff.jpg"));

    // The tool tip belongs to the window itself, above Picture2.
    ToolTip = MakeLabel(this, "ToolTip", 7800, 10320, 1215, 255, QString(), Qt::black, Bgr(0x00C0FFFF), 8.25);
    ToolTip->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8.25));
    ToolTip->hide();

    auto timer = [this](const char *name, int ms, bool single) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(ms);
        t->setSingleShot(single);
        return t;
    };
    ToolTipTimer = timer("ToolTipTimer", 700, false);
    tmrMouseLeave = timer("tmrMouseLeave", 100, false);
    Timer3 = timer("Timer3", 300, false);
    Timer1 = timer("Timer1", 300, false);
    connect(ToolTipTimer, &QTimer::timeout, this, &Form1::ToolTipTimer_Timer);
    connect(tmrMouseLeave, &QTimer::timeout, this, &Form1::tmrMouseLeave_Timer);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    Picture2->installEventFilter(this);
}

void Form1::ConnectButtons()
{
    for (PictureButton *b : {NextBtn, Prev, Return_Btn})
        connect(b, &PictureButton::pressed, this, &Form1::CloseMenus);
    connect(NextBtn, &PictureButton::released, this, [this] {
        NextBtn->SetPicture(QStringLiteral("\\nextOn.jpg"));
        m_pages->NextPage();
    });
    connect(Prev, &PictureButton::released, this, [this] {
        Prev->SetPicture(QStringLiteral("\\previousOn.jpg"));
        m_pages->PreviousPage();
    });
    connect(Return_Btn, &PictureButton::released, this, [this] {
        m_pages->ReturnToPoint();
        ShowToolTip(Return_Btn, false, QString());
    });
    connect(Exit_Pic, &PictureButton::clicked, this, &Form1::Exit_Pic_Click);
    connect(NextBtn, &PictureButton::mouseMoved, this, &Form1::HoverNext);
    connect(Prev, &PictureButton::mouseMoved, this, &Form1::HoverPrev);
    connect(Return_Btn, &PictureButton::mouseMoved, this, &Form1::HoverReturn);
    connect(Exit_Pic, &PictureButton::mouseMoved, this, &Form1::HoverExit);
    connect(Modules, &PictureButton::mouseMoved, this, &Form1::HoverModules);
    connect(toolBar_But, &PictureButton::mouseMoved, this, &Form1::HoverToolBar);
    connect(Modules, &PictureButton::clicked, this, [this] {
        m_moduleMenuOpen = !m_moduleMenuOpen;
        MenuFrame->setVisible(m_moduleMenuOpen);
        Modules->SetPicture(m_moduleMenuOpen ? QStringLiteral("\\ModuleMenu_ButtonOpenOn.jpg")
                                             : QStringLiteral("\\ModuleMenu_ButtonClosedOn.jpg"));
    });
    connect(toolBar_But, &PictureButton::clicked, this, [this] {
        m_toolBarMenuOpen = !m_toolBarMenuOpen;
        toolBar_Frame->setVisible(m_toolBarMenuOpen);
        toolBar_But->SetPicture(m_toolBarMenuOpen ? QStringLiteral("\\ToolbarMenu_OpenOn.jpg")
                                                  : QStringLiteral("\\ToolbarMenu_ClosedOn.jpg"));
    });
}

bool Form1::CourseOpen() const { return !m_state.courseFolderName.isEmpty(); }

void Form1::ApplyControlTexts(const std::vector<ControlText> &texts)
{
    for (const ControlText &t : texts) {
        if (t.window != QLatin1String("Form1"))
            continue;
        if (t.property == ControlText::Property::ToolTip) {
            if (auto *w = Picture2->findChild<QWidget *>(t.control))
                w->setToolTip(t.text);
        } else if (t.control == QLatin1String("ModLabel")) {
            Modules->SetLabelText(t.text);
        } else if (t.control == QLatin1String("ToolLabel")) {
            toolBar_But->SetLabelText(t.text);
        } else if (t.control == QLatin1String("Label4")) {
            Label4->setText(t.text);
        }
    }
}

void Form1::InitNewCourse()
{
    QString name = m_state.courseFolderName;
    if (name.startsWith(QLatin1Char('\\')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1String("_PCK"), Qt::CaseInsensitive))
        name.chop(4);
    CourseNameLbl->setText(name);
    m_state.quitRequested = false;
    CloseMenus();
    if (auto *menus = findChild<MenuBar *>())
        menus->Logic().InitNewCourse();
    m_course.ResetCourseTables();
    m_state.pageCount = std::int16_t(m_course.CountPages());
    LoadInterfaceText(m_state);
    ApplyControlTexts(m_state.text.controls);
    if (m_prepareCourse)
        m_prepareCourse();
    Timer1->start();
}

void Form1::Timer1_Timer()
{
    // Off before the sign-in windows run their own event loops, so it fires once.
    Timer1->stop();
    if (m_signInDecision)
        m_signInDecision();
}

void Form1::CloseMenus()
{
    m_moduleMenuOpen = false;
    m_toolBarMenuOpen = false;
    MenuFrame->hide();
    TopicFrame->hide();
    toolBar_Frame->hide();
    Modules->SetPicture(QStringLiteral("\\ModuleMenu_ButtonClosedOff.jpg"));
    Modules->SetLabelLook(LabelLook::Rest);
    toolBar_But->SetPicture(QStringLiteral("\\ToolbarMenu_ClosedOff.jpg"));
    toolBar_But->SetLabelLook(LabelLook::Rest);
    if (onCloseMenus)
        onCloseMenus();
}

// ---- hover pictures, tool tip and the mouse-leave watch ----

void Form1::HoverNext()
{
    if (!CourseOpen())
        return;
    NextBtn->SetPicture(QStringLiteral("\\nextOn.jpg"));
    if (m_state.currentPage == m_state.pageCount)
        NextBtn->setEnabled(false);
    ShowToolTip(NextBtn, true, m_services.Text(QStringLiteral("Next_Btn")));
    WatchMouseLeave(NextBtn);
}

void Form1::HoverPrev()
{
    if (!CourseOpen())
        return;
    Prev->SetPicture(QStringLiteral("\\previousOn.jpg"));
    if (m_state.currentPage == 1)
        Prev->setEnabled(false);
    ShowToolTip(Prev, true, m_services.Text(QStringLiteral("Prev_Btn")));
    WatchMouseLeave(Prev);
}

void Form1::HoverReturn()
{
    Return_Btn->SetPicture(QStringLiteral("\\ReturnOn.jpg"));
    ShowToolTip(Return_Btn, true, m_state.returnText);
    WatchMouseLeave(Return_Btn);
}

void Form1::HoverExit()
{
    if (!CourseOpen())
        return;
    Exit_Pic->SetPicture(QStringLiteral("\\exitonDown.jpg"));
    ShowToolTip(Exit_Pic, true, m_services.Text(QStringLiteral("Exit")));
    WatchMouseLeave(Exit_Pic);
}

void Form1::HoverModules()
{
    if (!CourseOpen())
        return;
    Modules->SetPicture(m_moduleMenuOpen ? QStringLiteral("\\ModuleMenu_ButtonOpenOn.jpg")
                                         : QStringLiteral("\\ModuleMenu_ButtonClosedOn.jpg"));
    Modules->SetLabelLook(LabelLook::Hover);
    WatchMouseLeave(Modules);
}

void Form1::HoverToolBar()
{
    if (!CourseOpen())
        return;
    if (m_toolBarMenuOpen) {
        toolBar_But->SetPicture(QStringLiteral("\\ToolbarMenu_OpenOn.jpg"));
    } else {
        toolBar_But->SetPicture(QStringLiteral("\\ToolbarMenu_ClosedOn.jpg"));
        toolBar_But->SetLabelLook(LabelLook::Hover);
    }
    ShowToolTip(toolBar_But, false, QString());
    WatchMouseLeave(toolBar_But);
}

void Form1::ShowToolTip(QWidget *anchor, bool show, const QString &text)
{
    if (!show) {
        ToolTip->hide();
        ToolTip->lower();
        ToolTipTimer->stop();
        return;
    }
    ToolTip->setText(QStringLiteral(" ") + text + QStringLiteral(" "));
    const QFontMetrics fm(ToolTip->font());
    const int tipW = ToTwips(fm.horizontalAdvance(text + QStringLiteral("   ")));
    const int tipH = ToTwips(ToolTip->height());
    const QRect a = anchor->geometry();
    const int aLeft = ToTwips(a.x()), aTop = ToTwips(a.y()), aW = ToTwips(a.width()), aH = ToTwips(a.height());
    const int top = aTop + aH + tipH + 40 < ToTwips(height()) ? aTop + aH + 40 : aTop - tipH - 40;
    const int left = aLeft + tipW < ToTwips(width()) ? aLeft : aLeft + aW - tipW;
    ToolTip->setGeometry(Tw(left), Tw(top), Tw(tipW), ToolTip->height());
    ToolTipTimer->start();
}

void Form1::ToolTipTimer_Timer()
{
    ToolTip->show();
    ToolTip->raise();
}

void Form1::HideToolTip() { ShowToolTip(nullptr, false, QString()); }

void Form1::WatchMouseLeave(QWidget *control)
{
    hoverControl = control;
    tmrMouseLeave->start();
}

void Form1::tmrMouseLeave_Timer()
{
    if (!hoverControl) {
        tmrMouseLeave->stop();
        return;
    }
    QWidget *container = hoverControl->parentWidget();
    const QPoint at = container->mapFromGlobal(QCursor::pos());
    const int x = ToTwips(at.x()), y = ToTwips(at.y());
    const QRect g = hoverControl->geometry();
    const int left = ToTwips(g.x()), top = ToTwips(g.y());
    if (left <= x && x < left + ToTwips(g.width()) && top <= y && y < top + ToTwips(g.height()))
        return;
    tmrMouseLeave->stop();
    QWidget *c = hoverControl;
    if (c == NextBtn || c == Prev || c == Return_Btn) {
        ShowToolTip(c, false, QString());
    } else if (c == Exit_Pic) {
        ShowToolTip(c, false, QString());
        Exit_Pic->SetPicture(QStringLiteral("\\ExitButtonOff.jpg"));
    } else if (c == Modules) {
        if (m_moduleMenuOpen) {
            Modules->SetPicture(QStringLiteral("\\ModuleMenu_ButtonOpenON.jpg"));
            Modules->SetLabelLook(LabelLook::Hover);
        } else {
            Modules->SetPicture(QStringLiteral("\\ModuleMenu_ButtonClosedOff.jpg"));
            Modules->SetLabelLook(LabelLook::Rest);
        }
    } else if (c == toolBar_But) {
        if (!m_toolBarMenuOpen) {
            toolBar_But->SetPicture(QStringLiteral("\\ToolbarMenu_ClosedOff.jpg"));
            toolBar_But->SetLabelLook(LabelLook::Rest);
        }
    } else if (c == MenuScrlUp) {
        MenuScrlUp->SetPicture(QStringLiteral("\\MenuScrlUpOff.jpg"));
    } else if (c == MenuScrlDwn) {
        MenuScrlDwn->SetPicture(QStringLiteral("\\MenuScrlDwnOff.jpg"));
    } else if (c == TopicScrlup) {
        TopicScrlup->SetPicture(QStringLiteral("\\TopicMenuScrollUpOff.jpg"));
    } else if (c == TopicScrlDwn) {
        TopicScrlDwn->SetPicture(QStringLiteral("\\TopicMenuScrollDownOff.jpg"));
    }
    // Leaving a topic-menu arrow also forgets the topic slot that was highlighted.
    if (c == TopicScrlup || c == TopicScrlDwn)
        if (auto *menus = findChild<MenuBar *>())
            menus->Logic().TopicScrlLeft();
}

void Form1::BackgroundMouseMove()
{
    if (NextBtn->isEnabled())
        NextBtn->SetPicture(QStringLiteral("\\NextOff.jpg"));
    if (Prev->isEnabled())
        Prev->SetPicture(QStringLiteral("\\previousOff.jpg"));
    if (Return_Btn->isEnabled())
        Return_Btn->SetPicture(QStringLiteral("\\ReturnOff.jpg"));
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (watched == Picture2 && type == QEvent::MouseMove) {
        BackgroundMouseMove();
    } else if (RichTextBox1 && watched == RichTextBox1->viewport()) {
        if (type == QEvent::MouseMove) {
            if (NextBtn->isEnabled())
                NextBtn->SetPicture(QStringLiteral("\\NextOff.jpg"));
            if (Prev->isEnabled())
                Prev->SetPicture(QStringLiteral("\\previousOff.jpg"));
        } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            CloseMenus();
        }
    } else if (type == QEvent::MouseButtonPress) {
        for (QLabel *pic : ContentPic)
            if (watched == pic)
                CloseMenus();
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::mousePressEvent(QMouseEvent *event)
{
    CloseMenus();
    QWidget::mousePressEvent(event);
}

// ---- leaving ----

void Form1::Exit_Pic_Click()
{
    m_services.PlaySound(QStringLiteral("\\menu.wav"));
    if (!m_services.AskOkCancel(QStringLiteral("Are you sure you want to exit?"), kProgramTitle))
        return;
    m_course.SaveProgress();
    if (m_unloadAll)
        m_unloadAll();
    else
        close();
}

// ---- the page area (PageView) ----

void Form1::ClearPage()
{
    RichTextBox1->ClearText();
    ShockwaveCtl1->Clear();
    Picture4->hide();
    ShockwaveFlash1->Clear();
    Picture5->hide();
    for (QLabel *pic : ContentPic) {
        pic->hide();
        pic->clear();
    }
}

void Form1::LoadRichText(const QString &path) { RichTextBox1->LoadFile(path); }

void Form1::RemoveText(const QString &what)
{
    // One edit block: the page is laid out once, not after every removal.
    QTextCursor edit(RichTextBox1->document());
    edit.beginEditBlock();
    RichTextBox1->RemoveAll(what);
    edit.endEditBlock();
}

void Form1::ShowDirectorMovie(const QString &path, int left, int top, int width, int height)
{
    ShockwaveCtl1->SetMovieFile(path);
    Picture4->move(Tw(left), Tw(top));
    Picture4->resize(Tw(width), Tw(height));
    ShockwaveCtl1->show();
    ShockwaveCtl1->SetSize(Tw(width), Tw(height));  // an empty size hides it
    Picture4->setVisible(width > 0 && height > 0);
    Picture4->raise();
}

void Form1::ShowFlashMovie(const QString &path, int left, int top)
{
    ShockwaveFlash1->SetMovieFile(path);
    ShockwaveFlash1->show();
    Picture5->move(Tw(left), Tw(top));
    Picture5->show();
    Picture5->raise();
}

void Form1::ShowPicture(int holder, const QString &path, int left, int top)
{
    if (holder < 0 || holder > 7)
        return;
    QLabel *pic = ContentPic[size_t(holder)];
    const QPixmap pm = Skin::PictureAt(path);
    pic->setPixmap(pm);
    // A holder sizes itself to its picture; without one it keeps its design size and stays empty.
    pic->resize(pm.isNull() ? TwRect(0, 0, 735, 615).size() : pm.size());
    pic->move(Tw(left), Tw(top));
    pic->show();
    pic->raise();
}

void Form1::SetHeader(const QString &text) { Label1->setText(text); }

void Form1::SetPrevButton(bool enabled, const QString &picture)
{
    Prev->SetPicture(picture);
    Prev->setEnabled(enabled);
}

void Form1::SetNextButton(bool enabled, const QString &picture)
{
    NextBtn->SetPicture(picture);
    NextBtn->setEnabled(enabled);
}

void Form1::SetReturnButton(bool enabled, const QString &picture)
{
    Return_Btn->SetPicture(picture);
    Return_Btn->setEnabled(enabled);
    if (!enabled)
        Return_Btn->setToolTip(QString());
}

} // namespace lumo::ui
