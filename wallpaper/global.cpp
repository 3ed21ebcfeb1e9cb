/*
 * Gives the wallpaper's places under the program directory, and converts a background picture to a
 * BMP file beside it: a JPEG is decoded straight into the BMP, and a GIF's first frame is decoded
 * and written as a 24-bit BMP.
 */
#include "wallpaper/global.h"

#include "wallpaper/atomic_file.h"
#include "wallpaper/bmp_file.h"
#include "wallpaper/gif_file.h"
#include "wallpaper/jpeg_file.h"

#include "platform/program_dir.h"
#include "settings/program_files.h"

#include <QFileInfo>

namespace wallpaper {

QString BackgroundListPath()
{
    return platform::ResolvePath(settings::BackgroundListFile);
}

QString PictureDir()
{
    return platform::ResolvePath(settings::PictureFolder);
}

} // namespace wallpaper

namespace {

// "/p/a.b.jpg" gives "a.b.bmp" in /p; a name whose only dot is its first character, such as
// ".jpg", keeps it whole, giving ".jpg.bmp".
QString besideAsBmp(const QString& path)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return platform::ResolveIn(info.absolutePath() + QLatin1Char('/'), name + QStringLiteral(".bmp"));
}

} // namespace

QString ToBmpFile(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return path;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return JpgToBmp(path);
    if (ext == QLatin1String("gif"))
        return GifToBmp(path);
    // Callers must check for this empty result.
    return {};
}

QString JpgToBmp(const QString& path)
{
    const QString target = besideAsBmp(path);
    wallpaper::DecodeJpegToBmp(wallpaper::ReadWholeFile(path), path, target);
    return target;
}

QString GifToBmp(const QString& path)
{
    const QImage img = wallpaper::DecodeGif(wallpaper::ReadWholeFile(path), path);
    const QString target = besideAsBmp(path);
    wallpaper::WriteBmp24(img, target);
    return target;
}
