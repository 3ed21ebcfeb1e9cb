// The main window's controls, their layout and the frame: moving, sizing,
// the caption buttons and the settings menu.

#include "app/main_window.h"

#include "app/web/web_panel.h"

#include "calendar/chn_calendar_picker.h"
#include "platform/autostart.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/light_palette.h"
#include "platform/program_dir.h"
#include "platform/user_dialogs.h"
#include "settings/program_files.h"
#include "settings/settings_files.h"
#include "sync/secret_store.h"
#include "sync/sync_runner.h"
#include "wallpaper/compose.h"
#include "widgets/bevel_panel.h"
#include "widgets/caption_button.h"
#include "widgets/color_panel.h"
#include "widgets/lost_release.h"
#include "widgets/picture.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QUrl>
#include <QWindow>

TMainFrm* MainFrm = nullptr;

namespace {

constexpr int DesignWidth = 742;
constexpr int DesignHeight = 466;
constexpr int FrameWidth = 4; // the sizing frame along the window's edges

using platform::MakePixelFont;

} // namespace

bool TMainFrm::UseWebPanel = true;

TMainFrm::TMainFrm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MainFrm"));
    // The task bar shows the window's own title on Linux, so the window carries
    // the application title there (the form's caption "桌面日历" is never seen).
    setWindowTitle(QStringLiteral("Dorvel桌面日历"));
    // Light artwork and a light note page: a dark desktop scheme must not give
    // light text on them.
    setPalette(platform::LightPalette());
    setMinimumSize(MinimumSize);
    resize(DesignWidth, DesignHeight);
    CreateControls();
    CreateMenus();
    ConfigureCalendar();
    SetUpKeyboard();
    // Every control of the window passes its mouse events by the sizing frame first.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);
    // A move or resize by the compositor must not leave the press that began it
    // open: the caption pictures would miss the next click.
    widgets::RepairLostReleases();
    FFocusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Leaving the editor for another control of this window (not another program).
        if (old == rdtAbc && now && now != rdtAbc && isAncestorOf(now))
            rdtAbcExit();
    });
    FormCreate();
}

TMainFrm::~TMainFrm()
{
    // QWidget's destructor hides the window and so moves the focus: by then this
    // object is no longer a TMainFrm, so its focus handler must be gone.
    disconnect(FFocusConnection);
    // A last sync of what changed, told to no one: the window is going.
    if (FSyncRunner) {
        FSyncRunner->blockSignals(true);
        FSyncRunner->Shutdown();
    }
    TearDownKeyboard();
    if (MainFrm == this)
        MainFrm = nullptr;
}

widgets::Picture* TMainFrm::AddImage(QWidget* parent, const char* name, const char* resource, QRect design, Anchor anchor)
{
    auto* img = new widgets::Picture(parent, QString::fromLatin1(name), QString::fromLatin1(resource));
    Place(img, design, anchor);
    return img;
}

void TMainFrm::Place(QWidget* w, QRect design, Anchor anchor)
{
    w->setGeometry(design);
    FPlaced.push_back({w, design, anchor});
}

void TMainFrm::CreateControls()
{
    imgBG = AddImage(this, "imgBG", ":/assets/background.png", QRect(0, 0, DesignWidth, DesignHeight), Anchor::AllEdges);
    imgBG->SetStretch(true);
    imgBG->OnMouseDown = [this](QMouseEvent*) { imgBGMouseDown(); };
    imgBG->OnMouseMove = [this](QMouseEvent*) { imgBGMouseMove(); };

    imgLogo = AddImage(this, "imgLogo", ":/assets/logo.png", QRect(52, 13, 210, 56), Anchor::Fixed);

    // The caption buttons: the close pictures at 702, 1 (39 x 20); the
    // minimise button's normal picture at 673, 1 and its other two at 672, 1
    // (28 x 20). Both start with their normal picture.
    using Look = widgets::CaptionButton::Look;
    FCloseButton = new widgets::CaptionButton(this, QStringLiteral("img_close"), QSize(39, 20));
    Place(FCloseButton, QRect(702, 1, 39, 20), Anchor::TopRight);
    FMiniButton = new widgets::CaptionButton(this, QStringLiteral("img_mini"), QSize(29, 20));
    Place(FMiniButton, QRect(672, 1, 29, 20), Anchor::TopRight);
    for (const auto& [look, state] : {std::pair(Look::Normal, "normal"), std::pair(Look::Highlight, "highlight"),
                                      std::pair(Look::Down, "down")}) {
        FCloseButton->PictureOf(look)->Load(QStringLiteral(":/assets/close_%1.png").arg(QLatin1String(state)));
        FMiniButton->PictureOf(look)->Load(QStringLiteral(":/assets/mini_%1.png").arg(QLatin1String(state)));
        FMiniButton->PictureOf(look)->setGeometry(look == Look::Normal ? 1 : 0, 0, 28, 20);
    }
    img_close_normal = FCloseButton->PictureOf(Look::Normal);
    img_close_highlight = FCloseButton->PictureOf(Look::Highlight);
    img_close_down = FCloseButton->PictureOf(Look::Down);
    img_mini_normal = FMiniButton->PictureOf(Look::Normal);
    img_mini_highlight = FMiniButton->PictureOf(Look::Highlight);
    img_mini_down = FMiniButton->PictureOf(Look::Down);
    FMiniButton->Show(Look::Normal); // its pictures have their places now
    // The handlers: a move over the normal picture, a press and a click on the
    // highlight one.
    auto wire = [this](widgets::CaptionButton* button, void (TMainFrm::*normalMouseMove)(),
                       void (TMainFrm::*highlightMouseDown)(), void (TMainFrm::*highlightClick)()) {
        button->OnMouseMove = [this, normalMouseMove](Look look) {
            if (look == Look::Normal)
                (this->*normalMouseMove)();
        };
        button->OnMouseDown = [this, highlightMouseDown](Look look, QMouseEvent*) {
            if (look == Look::Highlight)
                (this->*highlightMouseDown)();
        };
        button->OnClick = [this, highlightClick](Look look) {
            if (look == Look::Highlight)
                (this->*highlightClick)();
        };
    };
    wire(FCloseButton, &TMainFrm::img_close_normalMouseMove, &TMainFrm::img_close_highlightMouseDown,
         &TMainFrm::img_close_highlightClick);
    wire(FMiniButton, &TMainFrm::img_mini_normalMouseMove, &TMainFrm::img_mini_highlightMouseDown,
         &TMainFrm::img_mini_highlightClick);

    lblDateTime = new QLabel(this);
    lblDateTime->setObjectName(QStringLiteral("lblDateTime"));
    lblDateTime->setFont(MakePixelFont("微软雅黑", 12, true));
    lblDateTime->setStyleSheet(QStringLiteral("color: #800000; background: transparent;"));
    Place(lblDateTime, QRect(343, 19, 200, 18), Anchor::Fixed);

    lblSet = new QLabel(QStringLiteral("|  选项"), this);
    lblSet->setObjectName(QStringLiteral("lblSet"));
    lblSet->setFont(MakePixelFont("宋体", 12));
    lblSet->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    lblSet->setCursor(Qt::PointingHandCursor);
    lblSet->adjustSize();
    Place(lblSet, QRect(QPoint(595, 56), lblSet->size()), Anchor::TopRight);

    imgAppToDesk = AddImage(this, "imgAppToDesk", ":/assets/app_to_desk.png", QRect(654, 45, 84, 29), Anchor::TopRight);
    imgAppToDesk->setCursor(Qt::PointingHandCursor);
    imgAppToDesk->OnClick = [this] {
        imgAppToDeskClick(rdtAbc->toPlainText(), FMonthPicturePath, FWallpaper, this, MonthPictureDrawer());
    };

    auto flatButton = [this](const char* name, const QString& caption, int pixels, QRect design) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFlat(true);
        b->setFocusPolicy(Qt::TabFocus); // a click leaves the focus and the caret in the editor
        b->setFont(MakePixelFont("Arial Black", pixels));
        b->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid transparent; border-radius: 3px; background: transparent; color: #2f3e52; }"
            "QPushButton:hover { border-color: #b9cbe6; background: #eef3fa; }"
            "QPushButton:pressed { background: #d8e3f3; }"));
        Place(b, design, Anchor::Fixed);
        return b;
    };
    btnGou = flatButton("btnGou", QStringLiteral("√"), 14, QRect(341, 55, 23, 22));
    btnX = flatButton("btnX", QStringLiteral("X"), 12, QRect(365, 55, 23, 22));
    connect(btnGou, &QPushButton::clicked, this, &TMainFrm::btnGouClick);
    connect(btnX, &QPushButton::clicked, this, &TMainFrm::btnXClick);

    imgDate = AddImage(this, "imgDate", ":/assets/date.png", QRect(395, 58, 44, 15), Anchor::Fixed);
    imgDate->setToolTip(QStringLiteral("插入日期"));
    imgDate->setCursor(Qt::PointingHandCursor);
    imgDate->OnClick = [this] { imgDateClick(); };
    imgRedColor = AddImage(this, "imgRedColor", ":/assets/red_color.png", QRect(441, 61, 20, 11), Anchor::Fixed);
    imgRedColor->setToolTip(QStringLiteral("字体颜色"));
    imgRedColor->setCursor(Qt::PointingHandCursor);
    imgRedColor->OnClick = [this] { imgRedColorClick(); };

    pnlLeft = new widgets::ColorPanel(this, QColor(0xD8, 0xE3, 0xF3));
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    Place(pnlLeft, QRect(4, 80, 302, 441), Anchor::Fixed);
    pnlWeb = new widgets::ColorPanel(pnlLeft, Qt::white);
    pnlWeb->setObjectName(QStringLiteral("pnlWeb"));
    pnlWeb->setGeometry(1, 1, 300, 250); // children outside it are clipped
    if (UseWebPanel) {
        webPanel = new WebPanel(pnlWeb);
        // Its page takes its place in the tab order once it is there.
        connect(webPanel, &WebPanel::PageShown, this, &TMainFrm::ApplyTabOrder);
    }
    imgAddToDesk = new widgets::Picture(pnlLeft, QStringLiteral("imgAddToDesk"), QStringLiteral(":/assets/add_to_desk.png"));
    imgAddToDesk->setGeometry(54, 264, 200, 93);
    imgAddToDesk->SetStretch(true);
    imgAddToDesk->setCursor(Qt::PointingHandCursor);
    imgAddToDesk->OnClick = [this] { imgAddToDeskClick(this, FWallpaper); };

    pngRight = new widgets::ColorPanel(this, Qt::white);
    pngRight->setObjectName(QStringLiteral("pngRight"));
    Place(pngRight, QRect(315, 80, 423, 381), Anchor::AllEdges);
    pnlABC = new widgets::BevelPanel(pngRight);
    pnlABC->setObjectName(QStringLiteral("pnlABC"));

    chnRili = new calendar::TChnCalendar(pnlABC);
    chnRili->setObjectName(QStringLiteral("chnRili"));
    chnRili->SetClock(&platform::Now); // the program's one clock, which tests can pin
    chnRili->OnChange = [this](QObject* sender) { chnRiliChange(sender); };

    rdtAbc = new QTextEdit(pnlABC);
    rdtAbc->setObjectName(QStringLiteral("rdtAbc"));
    rdtAbc->setFrameShape(QFrame::NoFrame);
    rdtAbc->setLineWrapMode(QTextEdit::WidgetWidth);
    rdtAbc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rdtAbc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rdtAbc->setAcceptRichText(true);
    rdtAbc->document()->setDefaultFont(MakePixelFont("宋体", 15));
    rdtAbc->setTextColor(palette().color(QPalette::WindowText));
    rdtAbc->setStyleSheet(NoteEditorStyle(QStringLiteral("#C0DCC0")));
    rdtAbc->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rdtAbc, &QTextEdit::textChanged, this, &TMainFrm::rdtAbcChange);
    connect(rdtAbc, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmDeskTopMonCal->popup(rdtAbc->viewport()->mapToGlobal(pos)); });

    // Pictures and labels lie above the background picture.
    imgBG->lower();
}

void TMainFrm::CreateMenus()
{
    popSysset = new QMenu(this);
    popSysset->setObjectName(QStringLiteral("popSysset"));
    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    N_FindNote = item(popSysset, "N_FindNote", QStringLiteral("查找记事…"));
    connect(N_FindNote, &QAction::triggered, this, &TMainFrm::N_FindNoteClick);
    // Ctrl+F wherever the focus is in the main window.
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setObjectName(QStringLiteral("FindShortcut"));
    connect(find, &QShortcut::activated, this, &TMainFrm::N_FindNoteClick);
    connect(item(popSysset, "N_help", QStringLiteral("帮助说明")), &QAction::triggered, this, &TMainFrm::N_helpClick);
    connect(item(popSysset, "N_Submit", QStringLiteral("意见反馈")), &QAction::triggered, this, &TMainFrm::N_SubmitClick);
    popSysset->addSeparator()->setObjectName(QStringLiteral("N4"));
    CreateDayMenus();
    N_AutoStart = item(popSysset, "N_AutoStart", QStringLiteral("开机自动启动"));
    N_AutoStart->setCheckable(true);
    connect(N_AutoStart, &QAction::triggered, this, &TMainFrm::N_AutoStartClick);
    // The entry may have been changed outside the program: shown as it is now.
    connect(popSysset, &QMenu::aboutToShow, this, [this] {
        N_AutoStart->setChecked(platform::IsAutostartEnabled(QCoreApplication::applicationFilePath()));
    });
    connect(item(popSysset, "N_ExitPrj", QStringLiteral("退出程序")), &QAction::triggered, this, &TMainFrm::N_ExitPrjClick);

    pmDeskTopMonCal = new QMenu(this);
    pmDeskTopMonCal->setObjectName(QStringLiteral("pmDeskTopMonCal"));
    connect(item(pmDeskTopMonCal, "N1", QStringLiteral("复制")), &QAction::triggered, rdtAbc, &QTextEdit::copy);
    connect(item(pmDeskTopMonCal, "N2", QStringLiteral("粘贴")), &QAction::triggered, rdtAbc, &QTextEdit::paste);
    connect(item(pmDeskTopMonCal, "N9", QStringLiteral("删除")), &QAction::triggered, this,
            [this] { rdtAbc->textCursor().removeSelectedText(); });
    connect(item(pmDeskTopMonCal, "N3", QStringLiteral("剪切")), &QAction::triggered, rdtAbc, &QTextEdit::cut);
    pmDeskTopMonCal->addSeparator()->setObjectName(QStringLiteral("N6"));
    connect(item(pmDeskTopMonCal, "V1", QStringLiteral("打V")), &QAction::triggered, this, &TMainFrm::btnGouClick);
    connect(item(pmDeskTopMonCal, "X1", QStringLiteral("打X")), &QAction::triggered, this, &TMainFrm::btnXClick);
    pmDeskTopMonCal->addSeparator()->setObjectName(QStringLiteral("N5"));
    // The caption names the key; the editor's own Ctrl+Z does the same.
    connect(item(pmDeskTopMonCal, "CtrlZ1", QStringLiteral("撤销(Ctrl+Z)")), &QAction::triggered, rdtAbc, &QTextEdit::undo);
    CreateKeepMenus();
    CreateSyncMenus();
}

void TMainFrm::ConfigureCalendar()
{
    calendar::TChnCalendar* c = chnRili;
    c->SetShowTitle(true);
    c->SetShowWeekNum(false);
    c->SetShowFrame(false);
    c->SetShowWeekNumLine(true);
    c->SetHideSelection(false);
    c->SetCenter(false);
    c->SetStretch(true);
    c->SetTransparent(true);
    c->SetAlphaBlend(50);
    c->SetFontDate(MakePixelFont("黑体", 12, true));
    c->SetFontDateColor(palette().color(QPalette::WindowText));
    c->SetFontCnDate(MakePixelFont("宋体", 12));
    c->SetFontCnDateColor(QColor(0xEE, 0xEE, 0xEE));
    c->SetColorTitleWeekLine(QColor(0xC5, 0xC5, 0xC5));
    c->SetColorTitleWeekEnd(QColor(0xFF, 0x00, 0x00));
    c->SetColorTitleWeek(QColor(0x4F, 0x4F, 0x4F));
    c->SetColorTitleSelected(QColor(0x80, 0x80, 0x80));
    c->SetColorTitleConstellation(QColor(0x00, 0x00, 0x00));
    c->SetColorCnDate(QColor(0x00, 0x80, 0x00));
    c->SetColorDate(QColor(0x4F, 0x4F, 0x4F));
    c->SetColorHoliday(QColor(0xFF, 0x80, 0x00));
    c->SetColorLunarHolDay(QColor(0x53, 0x53, 0xFF));
    c->SetColorCnHolDay(QColor(0xFF, 0x80, 0x00));
    c->SetColorSelectedStart(QColor(0x00, 0xAE, 0x53));
    c->SetColorSelectedEnd(QColor(0x00, 0xD5, 0x65));
    c->SetColorSelectedFrame(QColor(0x00, 0x93, 0x46));
    c->SetColorWeekNum(QColor(0x80, 0x80, 0x80));
    c->SetColorShowFrame(QColor(0x80, 0x80, 0x80));
    c->SetColorBackYear(QColor(0xFF, 0xE8, 0xDD));
    c->SetColorBackMonth(QColor(0xEB, 0xEB, 0xEB));
    c->SetColorTitleToday(QColor(0x00, 0x00, 0xFF));
    c->SetColorTitleMonth(QColor(0x80, 0x80, 0xC0));
    c->SetColorTitleYear(QColor(0x00, 0x00, 0xFF));
    c->SetColorTitleAnimalsYear(QColor(0x00, 0x00, 0x00));
    // 休/班 of the built-in table and of data\holidays.ini.
    c->SetShowOffDays(true);
    LoadOffDays();
    LoadDayOptions();
}

void TMainFrm::paintEvent(QPaintEvent*)
{
    // shpBG: white, with an outline of #D8E3F3.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0xD8, 0xE3, 0xF3));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TMainFrm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int dx = width() - DesignWidth;
    const int dy = height() - DesignHeight;
    for (const Placed& p : FPlaced) {
        QRect r = p.design;
        if (p.anchor == Anchor::TopRight)
            r.translate(dx, 0);
        else if (p.anchor == Anchor::AllEdges)
            r.adjust(0, 0, dx, dy);
        p.widget->setGeometry(r);
    }
    // Inside the right panel: the calendar on top at its height of 250, the editor below.
    pnlABC->setGeometry(pngRight->rect());
    const QRect inner = pnlABC->contentsRect();
    chnRili->setGeometry(inner.left(), inner.top(), inner.width(), 250);
    rdtAbc->setGeometry(inner.left(), inner.top() + 250, inner.width(), std::max(0, inner.height() - 250));
}

// ---------------------------------------------------------------------------
// Moving and sizing

void TMainFrm::imgBGMouseDown()
{
    if (QWindow* w = windowHandle())
        w->startSystemMove();
}

Qt::Edges TMainFrm::EdgesAt(const QPoint& globalPos) const
{
    const QPoint p = mapFromGlobal(globalPos);
    Qt::Edges edges;
    if (!rect().contains(p))
        return edges;
    if (p.x() < FrameWidth)
        edges |= Qt::LeftEdge;
    if (p.x() >= width() - FrameWidth)
        edges |= Qt::RightEdge;
    if (p.y() < FrameWidth)
        edges |= Qt::TopEdge;
    if (p.y() >= height() - FrameWidth)
        edges |= Qt::BottomEdge;
    return edges;
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress && HandleFocusKey(static_cast<QKeyEvent*>(event)))
        return true;
    if ((watched == lblSet || watched == lblSyncSign) && t == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblSet)
            lblSetClick();
        else
            lblSyncSignClick();
        return true;
    }
    if ((t == QEvent::MouseMove || t == QEvent::MouseButtonPress) && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        auto* me = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = EdgesAt(me->globalPosition().toPoint());
        if (t == QEvent::MouseButtonPress && edges && me->button() == Qt::LeftButton) {
            if (QWindow* w = windowHandle(); w && w->startSystemResize(edges))
                return true;
        }
        if (t == QEvent::MouseMove && me->buttons() == Qt::NoButton && edges != FCursorEdges) {
            FCursorEdges = edges;
            if (!edges)
                unsetCursor();
            else if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
                setCursor(Qt::SizeHorCursor);
            else if (edges == Qt::TopEdge || edges == Qt::BottomEdge)
                setCursor(Qt::SizeVerCursor);
            else if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
                setCursor(Qt::SizeFDiagCursor);
            else
                setCursor(Qt::SizeBDiagCursor);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Caption buttons: each shows exactly one of its three pictures; the two
// answer each other.

void TMainFrm::img_close_normalMouseMove()
{
    FCloseButton->Show(widgets::CaptionButton::Look::Highlight);
    FMiniButton->Show(widgets::CaptionButton::Look::Normal);
}

void TMainFrm::img_close_highlightMouseDown()
{
    // The highlight picture keeps the press, so the click that began on it
    // completes on release.
    FCloseButton->ShowDownOver(widgets::CaptionButton::Look::Highlight);
    FMiniButton->Show(widgets::CaptionButton::Look::Normal);
}

void TMainFrm::img_mini_normalMouseMove()
{
    FCloseButton->Show(widgets::CaptionButton::Look::Normal);
    FMiniButton->Show(widgets::CaptionButton::Look::Highlight);
}

void TMainFrm::img_mini_highlightMouseDown()
{
    FMiniButton->ShowDownOver(widgets::CaptionButton::Look::Highlight);
    FCloseButton->Show(widgets::CaptionButton::Look::Normal);
}

void TMainFrm::imgBGMouseMove()
{
    FCloseButton->Show(widgets::CaptionButton::Look::Normal);
    FMiniButton->Show(widgets::CaptionButton::Look::Normal);
}

bool TMainFrm::BeginClose()
{
    // Marked as closing first: while the save may ask the user, a second
    // click or a close from the window manager starts no second save.
    FClosing = true;
    if (!SaveNoteAndBounds()) {
        FClosing = false; // the user stays, with notes not stored
        return false;
    }
    StopSync();
    return true;
}

void TMainFrm::img_close_highlightClick()
{
    if (FClosing || !BeginClose())
        return;
    close();
    QApplication::quit();
}

void TMainFrm::img_mini_highlightClick()
{
    // Minimised to the task bar; the window manager brings it back from there.
    showMinimized();
    FCloseButton->Show(widgets::CaptionButton::Look::Normal);
    FMiniButton->Show(widgets::CaptionButton::Look::Normal);
}

void TMainFrm::closeEvent(QCloseEvent* event)
{
    // A close from the window manager does what the close button does.
    if (!FClosing) {
        if (!BeginClose()) {
            event->ignore();
            return;
        }
        QApplication::quit();
    }
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------
// Settings menu

void TMainFrm::lblSetClick()
{
    // From the first click on, a right click on the label opens the menu too.
    if (lblSet->contextMenuPolicy() != Qt::CustomContextMenu) {
        lblSet->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(lblSet, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { popSysset->popup(lblSet->mapToGlobal(pos)); });
    }
    popSysset->popup(lblSet->mapToGlobal(QPoint(0, lblSet->height())));
}

void TMainFrm::OpenSitePage(const QString& path, const QString& localPage)
{
    // The maker's site, when a usable base address is configured; else the local page.
    const QString base = settings::ReadSiteBase();
    if (const QString page = settings::SitePageAddress(base, path); !page.isEmpty()) {
        platform::Dialogs().OpenUrl(QUrl(page));
        return;
    }
    const QString local = platform::ResolvePath(localPage);
    if (QFileInfo::exists(local))
        platform::Dialogs().OpenUrl(QUrl::fromLocalFile(local));
}

void TMainFrm::N_helpClick()
{
    OpenSitePage(QStringLiteral("/help4/rili1.htm"), settings::HelpPage);
}

void TMainFrm::N_SubmitClick()
{
    OpenSitePage(QStringLiteral("/help4/rili2.htm"), settings::FeedbackPage);
}

void TMainFrm::N_AutoStartClick(bool checked)
{
    QString error;
    if (!platform::SetAutostartEnabled(checked, QCoreApplication::applicationFilePath(), &error)) {
        N_AutoStart->setChecked(!checked);
        platform::Dialogs().ShowMessage(this, error);
    }
}

void TMainFrm::N_ExitPrjClick()
{
    // Ends at once: no note save, no FormSize.ini; only notes whose save
    // failed earlier are tried once more, and the user is asked before they
    // are lost.
    if (!NotesSafeToEnd())
        return;
    FClosing = true;
    QApplication::exit(0);
}
