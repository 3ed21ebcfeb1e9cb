// The background list file: any content reads without a crash, and no entry that
// could name a file outside the picture folder survives the reading.

#include "gui_init.h"

#include "platform/program_dir.h"
#include "settings/background_list_file.h"
#include "wallpaper/global.h"
#include "wallpaper/wallpaper_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

// Writes the fuzz input as the background list file inside a temporary program folder, then reads
// it both directly and through WallpaperState. It aborts if any line read or the chosen next
// background is not a bare file name, or if BackgroundCount disagrees with the list's size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitGuiOnce();
    static QTemporaryDir dir;
    // Runs once per process. The override points BackgroundListPath into the temporary folder,
    // where the Data and picture folders are created.
    static const bool prepared = [] {
        platform::SetProgramDirOverride(dir.path());
        return QDir(dir.path()).mkpath(QStringLiteral("Data")) && QDir(dir.path()).mkpath(QStringLiteral("source/DeskTopBG"));
    }();
    if (!prepared)
        return 0;
    {
        QFile f(wallpaper::BackgroundListPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        QStringList lines;
        if (settings::ReadBackgroundListFile(wallpaper::BackgroundListPath(), lines))
            for (const QString& line : lines)
                if (!settings::IsBareFileName(line))
                    std::abort();
        wallpaper::WallpaperState state;
        state.LoadBackgroundList(false);
        if (state.BackgroundCount != state.BackgroundList.size())
            std::abort();
        const QString next = state.BackgroundNameAt(state.FBackgroundIndex);
        if (!settings::IsBareFileName(next))
            std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
