#include "wallpaper/desk_bg_set.h"

#include "wallpaper/bmp_file.h"
#include "wallpaper/desktop_wallpaper.h"
#include "wallpaper/global.h"

#include "platform/program_dir.h"
#include "settings/program_files.h"

#include <QPainter>

#include <stdexcept>

TDeskBGSetFrm* DeskBGSetFrm = nullptr;
TPicPreviewFrm* PicPreviewFrm = nullptr;

TDeskBGSetFrm::TDeskBGSetFrm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeskBGSetFrm"));
    FPictureDir = wallpaper::PictureDir();
}

void TDeskBGSetFrm::PrepareContent(const QString& notePlainText)
{
    QString text = notePlainText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    FContentLines.clear();
    FContentLines.append(text);
}

QImage TDeskBGSetFrm::RenderContentImage(const QString& text, int width)
{
    constexpr int Height = 400;
    if (width <= 0)
        throw std::runtime_error(QStringLiteral("无效的图片宽度 %1").arg(width).toStdString());
    QImage img(width, Height, QImage::Format_RGB32);
    img.fill(Qt::white);

    // Black letters on white with a white frame, whatever the desktop's colour
    // scheme: white is what the mix leaves out. The letters have hard edges:
    // smoothed edges would be light grey pixels that the mix keeps, a pale
    // fringe around every letter on a dark background.
    QPainter p(&img);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::white);
    p.drawRect(0, 0, width - 1, Height - 1);

    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(15); // 11 points at 96 dots per inch
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);

    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QRect textRect(QPoint(20, 10), QPoint(305, 389)); // right 306, bottom 390 exclusive
    p.setClipRect(textRect);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
    p.end();
    return img;
}

QImage TDeskBGSetFrm::DrawContentImage(int width)
{
    QString text;
    for (const QString& line : FContentLines)
        text += line + QStringLiteral("\r\n");
    QImage img = RenderContentImage(text, width);
    wallpaper::WriteBmp24(img, platform::ResolveIn(FPictureDir, settings::ContentImageFile));
    return img;
}

void TDeskBGSetFrm::ApplyWallpaper(const QString& path)
{
    wallpaper::DesktopWallpaper* desktop = wallpaper::CurrentDesktopWallpaper();
    if (!desktop)
        throw std::runtime_error("没有可设置壁纸的桌面");
    desktop->Apply(path);
}

TPicPreviewFrm::TPicPreviewFrm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PicPreviewFrm"));
}
