#include "wallpaper/wallpaper_state.h"

#include "wallpaper/global.h"

#include "settings/background_list_file.h"
#include "settings/program_files.h"

#include <QStringList>

#include <algorithm>

namespace wallpaper {

void WallpaperState::LoadBackgroundList(bool chosen)
{
    BackgroundCount = 0;
    QStringList lines;
    if (settings::ReadBackgroundListFile(BackgroundListPath(), lines)) {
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
    settings::WriteDefaultBackgroundList(BackgroundListPath());
}

QString WallpaperState::BackgroundNameAt(int index) const
{
    if (BackgroundList.isEmpty())
        return settings::DefaultBackground;
    if (index < 0 || index >= BackgroundList.size())
        index = 0;
    return BackgroundList.at(index).FileName;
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

} // namespace wallpaper
