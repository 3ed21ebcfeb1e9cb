#include "wallpaper/global.h"

#include "wallpaper/atomic_file.h"
#include "wallpaper/bmp_file.h"
#include "wallpaper/gif_file.h"
#include "wallpaper/jpeg_file.h"

#include "platform/program_dir.h"
#include "settings/background_list_file.h"
#include "settings/program_files.h"

#include <QFileInfo>

QList<TPicBGList> BackgroundList;
int BackgroundCount = 0;

bool AskBeforeApply = true;
bool ApplyConfirmed = false;
QString ConfigSetBgPath;

namespace wallpaper {

QString BackgroundListPath()
{
    return platform::ResolvePath(settings::BackgroundListFile);
}

QString PictureDir()
{
    return platform::ResolvePath(settings::PictureFolder);
}

int IndexAfterApply(int index, int count)
{
    const int next = index - 1;
    return next <= 0 ? std::max(count - 1, 0) : next;
}

int IndexAfterMissing(int index, int count)
{
    if (index == 0)
        return 0;
    const int next = index + 1;
    return next >= count ? 1 : next;
}

QString BackgroundNameAt(int index)
{
    if (BackgroundList.isEmpty())
        return settings::DefaultBackground;
    if (index < 0 || index >= BackgroundList.size())
        index = 0;
    return BackgroundList.at(index).FileName;
}

} // namespace wallpaper

void LoadBackgroundList(bool chosen, QString& FBackgroundName, int& FBackgroundIndex)
{
    BackgroundCount = 0;
    QStringList lines;
    if (settings::ReadBackgroundListFile(wallpaper::BackgroundListPath(), lines)) {
        BackgroundList.clear();
        if (lines.isEmpty()) {
            // An empty file names no background: the next composition takes the
            // default one, and the index cannot point past the list.
            FBackgroundIndex = 0;
            return;
        }
        FBackgroundName = lines.first();
        BackgroundCount = int(lines.size());
        BackgroundList.reserve(BackgroundCount);
        for (int i = 0; i < BackgroundCount; ++i) {
            BackgroundList.append(TPicBGList{i, lines.at(i)});
            if (lines.at(i) == FBackgroundName)
                FBackgroundIndex = chosen ? i : BackgroundCount - 1;
        }
        return;
    }
    // The default list holds in memory even when its file cannot be written
    // (a read-only folder); the failed write is then reported.
    FBackgroundName = settings::DefaultBackground;
    BackgroundCount = 2;
    BackgroundList = {TPicBGList{0, settings::DefaultBackground}, TPicBGList{1, settings::DefaultBackground}};
    FBackgroundIndex = 0;
    settings::WriteDefaultBackgroundList(wallpaper::BackgroundListPath());
}

namespace {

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
