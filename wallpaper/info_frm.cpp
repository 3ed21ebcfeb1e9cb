/*
 * A frameless box asks whether to change the wallpaper, and the file also holds helpers that
 * centre a window, let a window be dragged by one of its parts, and draw an outlined panel.
 * ShowModal lends the box a WallpaperState only for its modal run. Every way of closing the box
 * stores the answer in that state through Answer. OK with the checkbox ticked also turns asking
 * off and tries to save that choice to the settings file. The global InforFrm starts out null.
 */
#include "wallpaper/info_frm.h"

#include "wallpaper/art.h"
#include "wallpaper/picture_file.h"
#include "wallpaper/wallpaper_state.h"

#include "platform/light_palette.h"
#include "platform/user_dialogs.h"
#include "settings/settings_files.h"
#include "widgets/lost_release.h"
#include "widgets/owned_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <stdexcept>

TInforFrm* InforFrm = nullptr;

namespace wallpaper {

// With no owner and no primary screen the area is invalid and the window stays put. For example,
// an owner at (100,100) sized 800x600 has its centre at (499,399), and a 344x156 box has its
// centre at (171,77), so the box moves to (328,322).
void CentreOn(QWidget* window, QWidget* owner)
{
    const QRect area = owner ? owner->frameGeometry()
                             : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect());
    if (area.isValid())
        window->move(area.center() - window->rect().center());
}

namespace {
class MoveFilter : public QObject {
public:
    using QObject::QObject;
    // Only a left press is consumed: it hands the drag to the window system. If the window has no
    // native handle yet, the press passes on like every other event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (QWindow* handle = static_cast<QWidget*>(watched)->window()->windowHandle()) {
                handle->startSystemMove();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void MoveByPart(QWidget* part)
{
    widgets::RepairLostReleases(); // the move keeps the release of its press
    // The filter is parented to the part, so it is deleted with it.
    part->installEventFilter(new MoveFilter(part));
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(FPen);
    // The rectangle shrinks by one pixel because a one-pixel outline of the full rect would put
    // its right and bottom edges outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace wallpaper

TInforFrm::TInforFrm(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("InforFrm"));
    setFixedSize(344, 156);
    setAutoFillBackground(true);
    QPalette pal = platform::LightPalette(); // a white box whatever the desktop's scheme
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    shpBG = new wallpaper::Shape(this, QColor(0xD8, 0xE3, 0xF3));
    shpBG->setObjectName(QStringLiteral("shpBG"));
    // The background shape covers the whole box, so a press anywhere outside a child widget drags
    // the window. Widgets created later stack above it and still get their own clicks.
    shpBG->setGeometry(0, 0, 344, 156);
    wallpaper::MoveByPart(shpBG);

    imgques = new QLabel(this);
    imgques->setObjectName(QStringLiteral("imgques"));
    imgques->setGeometry(32, 24, 45, 46);
    imgques->setPixmap(wallpaper::art::Question(45, 46));

    lblInfo = new QLabel(QStringLiteral("您确定要更换壁纸？"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    QFont infoFont(QStringLiteral("宋体"));
    infoFont.setPixelSize(14);
    infoFont.setBold(true);
    lblInfo->setFont(infoFont);
    lblInfo->move(112, 40);
    // This sizes the label to its bold 14-pixel text.
    lblInfo->adjustSize();

    chkSetBgInfo = new QCheckBox(QStringLiteral("下次不再提示"), this);
    chkSetBgInfo->setObjectName(QStringLiteral("chkSetBgInfo"));
    chkSetBgInfo->setGeometry(120, 88, 97, 17);

    btnok = new QPushButton(QStringLiteral("确  定"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btnok->setGeometry(176, 120, 75, 25);
    // The default button makes Enter mean OK.
    btnok->setDefault(true);
    btncancel = new QPushButton(QStringLiteral("取  消"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    btncancel->setGeometry(256, 120, 75, 25);
    btnClose = new QPushButton(QStringLiteral("X"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(321, 1, 20, 18);
    btnClose->setFlat(true);
    QFont closeFont(QStringLiteral("Arial"));
    closeFont.setPixelSize(12);
    closeFont.setBold(true);
    btnClose->setFont(closeFont);
    // Read as what they do, the close button not as its letter, the others
    // without the captions' wide spacing.
    btnClose->setAccessibleName(QStringLiteral("关闭"));
    btnok->setAccessibleName(QStringLiteral("确定"));
    btncancel->setAccessibleName(QStringLiteral("取消"));
    imgques->setAccessibleName(QStringLiteral("提问"));
    setWindowTitle(QStringLiteral("更换壁纸"));

    connect(btnok, &QPushButton::clicked, this, &TInforFrm::btnokClick);
    connect(btncancel, &QPushButton::clicked, this, &TInforFrm::btncancelClick);
    connect(btnClose, &QPushButton::clicked, this, &TInforFrm::btnCloseClick);
    // Escape answers like the cancel button.
    connect(this, &QDialog::rejected, this, [this] { Answer(false); });
}

void TInforFrm::ShowModal(QWidget* owner, wallpaper::WallpaperState& state)
{
    // The state must be set before the modal run, or Answer has nowhere to write.
    SetState(&state);
    widgets::BelongTo(this, owner);
    wallpaper::CentreOn(this, owner);
    platform::Dialogs().RunModal(this);
    // The box outlives the state's owner; it holds the state only while it asks.
    SetState(nullptr);
}

void TInforFrm::Answer(bool confirmed)
{
    // Without a lent state the answer is dropped.
    if (FState)
        FState->ApplyConfirmed = confirmed;
}

void TInforFrm::btnokClick()
{
    QString error;
    Answer(true);
    // The checkbox counts only on OK; cancelling leaves asking on.
    if (chkSetBgInfo->isChecked() && FState) {
        FState->AskBeforeApply = false;
        const QString& path = FState->ConfigSetBgPath;
        // With an empty path the choice stays in memory and no error is raised.
        if (!path.isEmpty() && !settings::WriteAskBeforeApply(path, false, &error))
            error = wallpaper::WriteError(path, error);
    }
    // The dialog closes with its answer recorded before any throw below.
    accept();
    // The answer holds for this run; a flag file that cannot be written is
    // reported, since the next start would ask again.
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

void TInforFrm::btncancelClick()
{
    // reject also emits rejected, which calls Answer(false) again; the result is the same.
    Answer(false);
    reject();
}

void TInforFrm::btnCloseClick()
{
    // Closing answers exactly like cancelling.
    Answer(false);
    reject();
}
