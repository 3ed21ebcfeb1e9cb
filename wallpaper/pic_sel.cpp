#include "wallpaper/pic_sel.h"

#include "wallpaper/art.h"
#include "wallpaper/bmp_file.h"
#include "wallpaper/global.h"
#include "wallpaper/info_frm.h"

#include "platform/gbk_text.h"
#include "platform/light_palette.h"
#include "platform/program_dir.h"
#include "platform/user_dialogs.h"
#include "settings/background_list_file.h"
#include "settings/program_files.h"
#include "widgets/button_role.h"
#include "widgets/caption_button.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

TPicSelFrm* PicSelFrm = nullptr;

TPicSelFrm::TPicSelFrm(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("PicSelFrm"));
    setWindowTitle(QStringLiteral("背景图片选择"));
    setFixedSize(524, 286);
    setPalette(platform::LightPalette()); // drawn on light artwork whatever the desktop's scheme

    imgBG = new QLabel(this);
    imgBG->setObjectName(QStringLiteral("imgBG"));
    imgBG->setGeometry(0, 0, 524, 286);
    imgBG->setScaledContents(true);
    imgBG->setPixmap(wallpaper::art::ListBackground(524, 286));
    wallpaper::MoveByPart(imgBG);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(wallpaper::art::Logo());
    imgLogo->move(5, 1);
    imgLogo->adjustSize();
    imgLogo->setAttribute(Qt::WA_TransparentForMouseEvents);

    Shape1 = new wallpaper::Shape(this, QColor(0x40, 0x80, 0x80));
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(8, 55, 321, 162);

    LVpic = new QTreeWidget(this);
    LVpic->setObjectName(QStringLiteral("LVpic"));
    LVpic->setGeometry(9, 56, 319, 160);
    LVpic->setColumnCount(1);
    LVpic->setHeaderLabels({QStringLiteral("默认图片")});
    LVpic->header()->setStretchLastSection(false);
    LVpic->setColumnWidth(0, 300);
    LVpic->setHeaderHidden(true);
    LVpic->setRootIsDecorated(false);
    LVpic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVpic->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVpic->setSelectionMode(QAbstractItemView::SingleSelection);
    LVpic->setFrameShape(QFrame::NoFrame);
    QFont listFont(QStringLiteral("宋体"));
    listFont.setPixelSize(12);
    LVpic->setFont(listFont);

    lblTishi = new QLabel(this);
    lblTishi->setObjectName(QStringLiteral("lblTishi"));
    lblTishi->setGeometry(352, 64, 161, 153);
    lblTishi->setWordWrap(true);
    lblTishi->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTishi->setAttribute(Qt::WA_TranslucentBackground);
    lblTishi->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont tipFont(QStringLiteral("幼圆"));
    tipFont.setPixelSize(15);
    lblTishi->setFont(tipFont);
    // The run of blanks is a line break on the original form; a word-wrapping
    // label here lets blanks hang at the line end, so the break is spelt out.
    const QString tip = QStringLiteral("注：可添加多个壁纸大 小1024*768 以上") + QString(48, QLatin1Char(' '))
                        + QStringLiteral("图像格式:BMP,JPG");
    lblTishi->setText(QString(tip).replace(QString(48, QLatin1Char(' ')), QStringLiteral("\n")));
    lblTishi->setProperty("caption", tip);

    imgSel = new QLabel(this);
    imgSel->setObjectName(QStringLiteral("imgSel"));
    imgSel->move(408, 168);
    imgSel->hide();

    btnRemove = new QPushButton(QStringLiteral("移  除"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnRemove->setGeometry(12, 240, 75, 25);
    btnAdd = new QPushButton(QStringLiteral("添  加"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setGeometry(108, 240, 75, 25);
    btnOk = new QPushButton(QStringLiteral("确  定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(209, 240, 75, 25);

    // The close button: normal at first, highlighted under the mouse, down
    // while pressed; a click closes the window.
    using Look = widgets::CaptionButton::Look;
    auto* close = new widgets::CaptionButton(this, QStringLiteral("img_close"), QSize(39, 20));
    close->move(484, 0);
    close->PictureOf(Look::Normal)->SetPicture(wallpaper::art::CloseButton(wallpaper::art::CloseLook::Normal));
    close->PictureOf(Look::Highlight)->SetPicture(wallpaper::art::CloseButton(wallpaper::art::CloseLook::Highlight));
    close->PictureOf(Look::Down)->SetPicture(wallpaper::art::CloseButton(wallpaper::art::CloseLook::Down));
    close->OnMouseMove = [close](Look look) {
        if (look == Look::Normal)
            close->Show(Look::Highlight);
    };
    close->OnMouseDown = [close](Look look, QMouseEvent* event) {
        if (event->button() == Qt::LeftButton)
            close->ShowDownOver(look);
    };
    close->OnMouseUp = [close](Look, QMouseEvent*) { close->Show(Look::Normal); };
    close->OnMouseLeave = [close] { close->Show(Look::Normal); };
    close->OnClick = [this](Look) { reject(); };
    widgets::MakeButton(close, QStringLiteral("关闭"), [this] { reject(); });
    img_close = close;
    LVpic->setAccessibleName(QStringLiteral("壁纸图片"));
    // The captions' wide spacing is for the eye; a screen reader says the words.
    btnRemove->setAccessibleName(QStringLiteral("移除"));
    btnAdd->setAccessibleName(QStringLiteral("添加"));
    btnOk->setAccessibleName(QStringLiteral("确定"));
    imgLogo->setAccessibleName(QStringLiteral("Dorvel桌面日历"));

    connect(btnAdd, &QPushButton::clicked, this, &TPicSelFrm::btnAddClick);
    connect(btnRemove, &QPushButton::clicked, this, &TPicSelFrm::btnRemoveClick);
    connect(btnOk, &QPushButton::clicked, this, &TPicSelFrm::btnOkClick);

    FormCreate();
}

void TPicSelFrm::FormCreate()
{
    FCurrentName.clear();
    FFilter = QStringLiteral("(*.Bmp; *.JPG; *Gif) (*.bmp *.jpg *.jpeg *.gif)");
}

void TPicSelFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TPicSelFrm::FormShow()
{
    LoadPictureList();
    btnOk->setFocus(); // no entry counts as chosen until the user clicks one
}

void TPicSelFrm::LoadPictureList()
{
    QStringList lines;
    if (!settings::ReadBackgroundListFile(wallpaper::BackgroundListPath(), lines)) {
        FCurrentName = settings::DefaultBackground;
        settings::WriteDefaultBackgroundList(wallpaper::BackgroundListPath()); // a failed write is reported
        return;
    }
    if (!lines.isEmpty())
        FCurrentName = lines.first();
    LVpic->clear();
    for (qsizetype i = 1; i < lines.size(); ++i)
        new QTreeWidgetItem(LVpic, {lines.at(i)});
    LVpic->setCurrentItem(nullptr);
}

QStringList TPicSelFrm::Captions() const
{
    QStringList captions;
    for (int i = 0; i < LVpic->topLevelItemCount(); ++i)
        captions.append(LVpic->topLevelItem(i)->text(0));
    return captions;
}

void TPicSelFrm::WriteList()
{
    settings::WriteBackgroundListFile(wallpaper::BackgroundListPath(), FCurrentName, Captions());
}

namespace {

// Nearest-neighbour: rows and columns are dropped, not averaged.
QImage shrinkImage(const QImage& src, int width, int height)
{
    const QImage small = src.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (small.isNull())
        throw std::runtime_error("无法缩小图片");
    return small;
}

// Steps 2 to 5 of an add, without touching a widget: copy the chosen file
// into the picture folder, convert it to BMP, load it and shrink it in place
// when it is wider than 1280 pixels.
struct AddedPicture {
    enum Outcome { Added, ConversionFailed, LoadFailed } outcome = Added;
    QString path;  // the BMP file of the new entry
    QImage image;  // its picture, as written
};

AddedPicture addPicture(const QString& chosen)
{
    AddedPicture added;
    try {
        const QString name = QFileInfo(chosen).fileName();
        QByteArray gbk;
        if (!settings::IsBareFileName(name) || !platform::EncodeGbk(name, gbk))
            throw std::runtime_error("文件名无法写入背景图片列表");
        const QString target = platform::ResolveIn(wallpaper::PictureDir(), name);
        // A picture chosen from the picture folder itself is already in place.
        if (QFileInfo(chosen).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
            const QString part = target + QStringLiteral(".part");
            QFile::remove(part);
            if (QFile::copy(chosen, part)) {
                QFile::remove(target);
                QFile::rename(part, target);
            }
        }
        added.path = ToBmpFile(target);
    } catch (const std::exception&) {
        added.outcome = AddedPicture::ConversionFailed;
        return added;
    }
    try {
        if (added.path.isEmpty())
            throw std::runtime_error("不支持的图片格式");
        added.image = wallpaper::ReadPicture(added.path);
        if (added.image.width() > 1280) {
            // ShrinkPicture(picture, picture, 1280, 768), from the picture in hand.
            added.image = shrinkImage(added.image, 1280, 768);
            wallpaper::WriteBmp24(added.image, added.path);
        }
    } catch (const std::exception&) {
        added.outcome = AddedPicture::LoadFailed;
    }
    return added;
}

// Runs the work on a thread of its own and returns its result. Meanwhile the
// event loop goes on, so the windows keep painting, under a busy cursor and
// with `window` disabled so that nothing in it is clicked twice.
template <typename Work>
auto runInBackground(QWidget* window, Work work) -> decltype(work())
{
    std::optional<decltype(work())> result;
    QEventLoop loop;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    window->setEnabled(false);
    const auto restore = qScopeGuard([window] {
        window->setEnabled(true);
        QApplication::restoreOverrideCursor();
    });
    std::thread worker;
    try {
        worker = std::thread([&] {
            result.emplace(work()); // work() does not throw
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return work(); // no thread to be had: here, then
    }
    const auto join = qScopeGuard([&worker] { worker.join(); });
    loop.exec();
    return std::move(*result);
}

} // namespace

void TPicSelFrm::ShrinkPicture(const QString& source, const QString& destination, int width, int height)
{
    wallpaper::WriteBmp24(shrinkImage(wallpaper::ReadPicture(source), width, height), destination);
}

void TPicSelFrm::btnAddClick()
{
    const QString chosen = platform::Dialogs().GetOpenFileName(this, FFilter);
    if (chosen.isEmpty())
        return;

    // A camera's photo takes a few hundred milliseconds to copy, convert and
    // shrink: it is done off the GUI thread.
    const AddedPicture added = runInBackground(this, [chosen] { return addPicture(chosen); });
    if (added.outcome == AddedPicture::ConversionFailed) {
        platform::Dialogs().ShowMessage(this, QStringLiteral("添加失败，请重试！"));
        return;
    }
    if (added.outcome == AddedPicture::LoadFailed) {
        platform::Dialogs().ShowMessage(this, QStringLiteral("添加背景图片异常，请重试！"));
        return;
    }
    imgSel->setPixmap(QPixmap::fromImage(added.image));
    imgSel->adjustSize();
    new QTreeWidgetItem(LVpic, {QFileInfo(added.path).fileName()});
    WriteList();
}

// A list file that cannot be written is reported, so the user knows the
// removal or the choice did not last.

void TPicSelFrm::btnRemoveClick()
{
    QTreeWidgetItem* item = LVpic->currentItem();
    if (!item)
        return;
    const QString caption = item->text(0);
    if (caption == FCurrentName)
        FCurrentName = settings::DefaultBackground;
    if (caption != settings::DefaultBackground)
        delete item;
    WriteList();
}

void TPicSelFrm::btnOkClick()
{
    QTreeWidgetItem* item = LVpic->currentItem();
    if (item && item->text(0) != FCurrentName) {
        FCurrentName = item->text(0);
        try {
            WriteList();
        } catch (const std::exception&) {
            accept(); // the window closes all the same
            throw;
        }
    }
    accept();
}
