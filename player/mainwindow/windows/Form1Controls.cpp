// Form1's controls: their places, sizes, fonts, colours and first pictures, as designed.
#include "player/mainwindow/windows/Form1.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Skin.h"
#include "platform/widgets/Twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumo::mainwindow {

using namespace widgets;

using skin::GuiPicture;

namespace {

// Builds the window's whole widget tree in one call. BuildControls makes the labels, boxes and
// picture buttons through three small factories, gives them their design places in twips and their
// first pictures, connects timers that other methods start, and wires the keyboard last. Most
// controls are children of Picture2, the full-window background, so their coordinates count from
// its corner, while menu slots and movie players count from their own frames. Creation order
// matters twice: a parent must exist before its children, and a later sibling lies over an earlier
// one.
constexpr int kFormWidth = 15360;
// With the usual 15 twips to a pixel at 96 dpi, 15360 by 11520 comes to 1024 by 768 pixels.
constexpr int kFormHeight = 11520;

// Makes an opaque label. A child label is transparent by default, so the back colour shows only
// because auto-fill is switched on and the palette's Window role is set.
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

// Makes a plain filled rectangle that serves as a frame: controls created with it as parent are
// placed from its corner, cut off at its edges and hidden along with it.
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

// Takes the name as a QString, unlike the other two factories, because the slot loops build theirs
// with an index, such as "MenuSlice(3)".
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
        // Asks for the picture at the screen's pixel ratio so that it stays sharp on scaled
        // displays. A null picture leaves a plain grey window instead of an unpainted one.
        const QPixmap pm = Skin::Picture(GuiPicture(skin::kForm1_Background), devicePixelRatioF());
        if (pm.isNull())
            p.fillRect(rect(), Bgr(0x00999999));
        else
            p.drawPixmap(rect(), pm);
    }
    // The background has no click action: presses on it (and on the labels lying on it) stop here.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
};

}  // namespace

void Form1::BuildControls()
{
    Picture2 = new Background(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(TwRect(0, 0, kFormWidth, kFormHeight));
    // Without tracking, Qt sends moves only while a mouse button is held, and the event filter
    // installed on Picture2 below would miss plain hovering.
    Picture2->setMouseTracking(true);

    // The title and footer lie on the skin's band colour: white on it reads at 13 : 1.
    const QColor band = Bgr(0x00542522);
    Label1 =
        MakeLabel(Picture2, "Label1", 210, 120, 13095, 375, QStringLiteral("Module: Topic"), Qt::white, band, 14.25);
    toolBar_But = MakeButton(Picture2, QStringLiteral("toolBar_But"), 13500, 0, 1185, 615,
                             GuiPicture(skin::kToolbarMenu_ClosedOff));
    toolBar_But->SetLabelFont(DesignFont(QStringLiteral("Arial"), 11.25, true));
    toolBar_But->SetLabelPlaceTwips(195, 150, 855, 255);
    toolBar_But->SetLabelText(QStringLiteral("toolbar"));
    toolBar_But->Label()->setObjectName(QStringLiteral("ToolLabel"));
    Exit_Pic = MakeButton(Picture2, QStringLiteral("Exit_Pic"), 14820, 75, 465, 465, GuiPicture(skin::kExitButtonOff));

    // The white box is larger than the text box laid over it, so it shows as the page margin: 180
    // twips on the left, 15360 - (180 + 14940) = 240 on the right, and 10980 - 10740 = 240 at the
    // bottom.
    Picture1 = MakeBox(Picture2, "Picture1", 0, 1080, 15360, 9900, Qt::white);
    RichTextBox1 = new widgets::RichTextBox(Picture2);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setGeometry(TwRect(180, 1080, 14940, 9660));
    RichTextBox1->setReadOnly(true);
    // The text is changed only by code (loading, RemoveText), so no undo history needs to be kept
    // for it.
    RichTextBox1->setUndoRedoEnabled(false);
    RichTextBox1->setFrameShape(QFrame::NoFrame);
    // This is only the starting policy: PageLinkKeys changes it to Qt::TabFocus while the page has
    // located links, and back when it has none.
    RichTextBox1->setFocusPolicy(Qt::NoFocus);  // the page text never holds a caret
    // Has to come after setReadOnly, which sets interaction flags of its own that would let the
    // mouse select text.
    RichTextBox1->setTextInteractionFlags(Qt::NoTextInteraction);
    // In a scroll area the mouse events go to the viewport, so both the tracking and the event
    // filter belong there and not on the text box itself.
    RichTextBox1->viewport()->setMouseTracking(true);
    RichTextBox1->viewport()->installEventFilter(this);

    // Eight holders, matching the 0 to 7 that ShowPicture accepts. The size here is the one
    // ShowPicture falls back to when a picture can't be loaded; otherwise the holder takes its
    // picture's size.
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
    // The player fills its box only roughly here; ShowDirectorMovie later gives box and player the
    // same size.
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
    // The menus are created after the page controls and so start above them, but ShowPicture and
    // the movie methods raise what they show, so creation order alone does not keep a menu on top.
    MenuFrame = MakeBox(Picture2, "MenuFrame", 120, 3720, 4005, 7215, Qt::white);
    TopicFrame = MakeBox(Picture2, "TopicFrame", 4560, 3000, 4215, 6375, Qt::white);
    toolBar_Frame = MakeBox(Picture2, "toolBar_Frame", 11520, 840, 3735, 6975, Qt::white);
    // The slot steps leave room for the arrows. The last module slot starts at 480 + 9 * 615 =
    // 6015 and ends at 6510, above MenuScrlDwn at 6750; the last topic slot ends at 300 + 9 * 570
    // + 495 = 5925, above TopicScrlDwn at 6120.
    for (int i = 0; i < 10; ++i) {
        MenuSlice[size_t(i)] = MakeButton(MenuFrame, QStringLiteral("MenuSlice(%1)").arg(i), 45, 480 + i * 615, 3915,
                                          495, GuiPicture(skin::kModuleMenu_Off));
        MenuSlice[size_t(i)]->SetLabelFont(menuFont);
        MenuSlice[size_t(i)]->SetLabelPlaceTwips(210, 110, 3255, 225);
        MenuSlice[size_t(i)]->SetLabelText(QStringLiteral("Modules"));
        TopicSlice[size_t(i)] = MakeButton(TopicFrame, QStringLiteral("TopicSlice(%1)").arg(i), 290, 300 + i * 570,
                                           3630, 495, GuiPicture(skin::kTopicMenuBlank));
        TopicSlice[size_t(i)]->SetLabelFont(menuFont);
        TopicSlice[size_t(i)]->SetLabelPlaceTwips(210, 120, 3135, 225);
        TopicSlice[size_t(i)]->SetLabelText(QStringLiteral("Label1"));
    }
    // Eleven slots fit without arrows: the last ends at 120 + 10 * 615 + 495 = 6765, inside the
    // frame's 6975.
    for (int i = 0; i < 11; ++i) {
        toolBar_Slice[size_t(i)] = MakeButton(toolBar_Frame, QStringLiteral("toolBar_Slice(%1)").arg(i), 50,
                                              120 + i * 615, 3630, 495, GuiPicture(skin::kToolbarMenu_PrintPageOff));
        toolBar_Slice[size_t(i)]->SetLabelFont(menuFont);
        toolBar_Slice[size_t(i)]->SetLabelPlaceTwips(210, 120, 3255, 240);
        toolBar_Slice[size_t(i)]->SetLabelText(QString());
    }
    MenuScrlUp =
        MakeButton(MenuFrame, QStringLiteral("MenuScrlUp"), 240, 30, 3525, 435, GuiPicture(skin::kMenuScrlUpOff));
    MenuScrlDwn =
        MakeButton(MenuFrame, QStringLiteral("MenuScrlDwn"), 240, 6750, 3525, 435, GuiPicture(skin::kMenuScrlDwnOff));
    TopicScrlup = MakeButton(TopicFrame, QStringLiteral("TopicScrlup"), 290, 60, 3630, 195,
                             GuiPicture(skin::kTopicMenuScrollUpOff));
    TopicScrlDwn = MakeButton(TopicFrame, QStringLiteral("TopicScrlDwn"), 290, 6120, 3630, 195,
                              GuiPicture(skin::kTopicMenuScrollDownOff));
    // The arrows are hidden one by one as well as through their frames, so showing a frame does
    // not bring them up; each must be shown by itself.
    for (QWidget *w : {static_cast<QWidget *>(MenuScrlUp), static_cast<QWidget *>(MenuScrlDwn),
                       static_cast<QWidget *>(TopicScrlup), static_cast<QWidget *>(TopicScrlDwn)})
        w->hide();
    MenuFrame->hide();
    TopicFrame->hide();
    toolBar_Frame->hide();

    // The bottom row of buttons ends exactly at the window's edge: 11025 + 495 = 11520.
    Modules = MakeButton(Picture2, QStringLiteral("Modules"), 0, 11025, 1335, 495,
                         GuiPicture(skin::kModuleMenu_ButtonClosedOff));
    Modules->SetLabelFont(menuFont);
    Modules->SetLabelPlaceTwips(210, 120, 1005, 225);
    Modules->SetLabelText(QStringLiteral("Modules"));
    Modules->Label()->setObjectName(QStringLiteral("ModLabel"));
    Label4 = MakeLabel(Picture2, "Label4", 1515, 11145, 450, 255, QStringLiteral("for"), Qt::white, band, 11.25);
    CourseNameLbl = MakeLabel(Picture2, "CourseNameLbl", 2160, 11145, 9255, 315, QStringLiteral("Course Name"),
                              Qt::white, band, 11.25);
    Return_Btn = MakeButton(Picture2, QStringLiteral("Return_Btn"), 11760, 11025, 885, 495,
                            GuiPicture(skin::kReturnButtonDisabled));
    // The disabled state goes with the disabled picture: BackgroundMouseMove gives the rest
    // picture only to an enabled button, so this one keeps its look until SetReturnButton.
    Return_Btn->setEnabled(false);
    Prev = MakeButton(Picture2, QStringLiteral("Prev"), 13230, 11025, 765, 495, GuiPicture(skin::kpreviousOff));
    NextBtn = MakeButton(Picture2, QStringLiteral("NextBtn"), 14160, 11025, 765, 495, GuiPicture(skin::kNextOff));

    // The tool tip belongs to the window itself, above Picture2.
    ToolTip = MakeLabel(this, "ToolTip", 7800, 10320, 1215, 255, QString(), Qt::black, Bgr(0x00C0FFFF), 8.25);
    // Replaces the font MakeLabel gave it. ShowToolTip measures its text with this font to find
    // the tip's width.
    ToolTip->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8.25));
    ToolTip->hide();

    // The timers belong to the form and are only prepared here, not started. All four repeat, so
    // each runs on until it is stopped.
    auto timer = [this](const char *name, int ms, bool single) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(ms);
        t->setSingleShot(single);
        return t;
    };
    // The tip appears 700 ms after the control is entered, and the leave watch checks the pointer
    // ten times a second.
    ToolTipTimer = timer("ToolTipTimer", 700, false);
    tmrMouseLeave = timer("tmrMouseLeave", 100, false);
    Timer3 = timer("Timer3", 300, false);
    Timer1 = timer("Timer1", 300, false);
    connect(ToolTipTimer, &QTimer::timeout, this, &Form1::ToolTipTimer_Timer);
    connect(tmrMouseLeave, &QTimer::timeout, this, &Form1::tmrMouseLeave_Timer);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    Picture2->installEventFilter(this);
    // Must stay last: it installs filters on these controls and chains them into the Tab order, so
    // all of them have to exist by now.
    BuildKeys();
}

}  // namespace lumo::mainwindow
