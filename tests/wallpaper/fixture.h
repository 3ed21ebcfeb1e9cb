/*
 * ComposerTest gives each test a fresh program directory: a temporary folder with Data,
 * source/DeskTopBG and source/Month, set as the program-directory override. SetUp also recreates
 * the composer's global windows and sends desktop-wallpaper calls to a RecordingDesktop, and
 * TearDown undoes all three in reverse. Tests build file names inside the folder with path and
 * pic, write 24-bit BMPs with writeBmp, and use writeList and readList to go through
 * Data/BGPicList.ini as GBK lines. Solid makes a single-colour RGB32 image for the picture tests.
 */
#pragma once
// A fresh program directory for each test: the data and picture folders, the
// composer's windows made anew, the desktop and the dialogs replaced.

#include "platform/gbk_text.h"
#include "platform/program_dir.h"
#include "tests/platform/test_dialogs.h"
#include "wallpaper/atomic_file.h"
#include "wallpaper/bmp_file.h"
#include "wallpaper/compose.h"
#include "wallpaper/composer_windows.h"
#include "wallpaper/desktop_wallpaper.h"
#include "wallpaper/gif_file.h"
#include "wallpaper/global.h"
#include "wallpaper/jpeg_file.h"
#include "wallpaper/wallpaper_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Stands in for the desktop and records what it was asked to show.
class RecordingDesktop : public wallpaper::DesktopWallpaper {
public:
    QString Name() const override { return QStringLiteral("recorder"); }
    void Apply(const QString& path) override
    {
        // Throwing before the append keeps applied a list of only the paths the desktop accepted.
        if (fail)
            throw std::runtime_error("desktop refused");
        applied.append(path);
    }
    QStringList applied;
    bool fail = false;
};

inline QImage Solid(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

class ComposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir root(tmp.path());
        root.mkpath(QStringLiteral("Data"));
        root.mkpath(QStringLiteral("source/DeskTopBG"));
        root.mkpath(QStringLiteral("source/Month"));
        platform::SetProgramDirOverride(tmp.path());
        // Windows left by an earlier test are deleted first, so EnsureComposerWindows has to make
        // new ones.
        dropWindows();
        wallpaper::EnsureComposerWindows();
        state.AskBeforeApply = false;
        state.ConfigSetBgPath = path(QStringLiteral("Data/configSetBg.ini"));
        // The fixture's own recorder is registered by raw pointer, so TearDown must clear it
        // before the member is destroyed.
        wallpaper::SetDesktopWallpaperForTesting(&desktop);
    }
    void TearDown() override
    {
        wallpaper::SetDesktopWallpaperForTesting(nullptr);
        dropWindows();
        platform::SetProgramDirOverride({});
    }
    static void dropWindows()
    {
        // Each global is nulled after deletion so a later EnsureComposerWindows or a second
        // dropWindows never sees a dangling pointer; deleting null does nothing, so calling this
        // twice is harmless.
        delete DeskBGSetFrm;
        DeskBGSetFrm = nullptr;
        delete PicPreviewFrm;
        PicPreviewFrm = nullptr;
        delete PicSelFrm;
        PicSelFrm = nullptr;
        delete InforFrm;
        InforFrm = nullptr;
        delete MixPicFrm;
        MixPicFrm = nullptr;
    }

    QString path(const QString& rel) const { return tmp.filePath(rel); }
    QString pic(const QString& name) const { return path(QStringLiteral("source/DeskTopBG/") + name); }
    void writeBmp(const QString& rel, const QImage& img) const { wallpaper::WriteBmp24(img, path(rel)); }
    void writeList(const QStringList& lines) const
    {
        ASSERT_TRUE(platform::WriteGbkLines(path(QStringLiteral("Data/BGPicList.ini")), lines));
    }
    QStringList readList() const
    {
        // A list that cannot be read comes back as the single line "<missing>", so a test
        // comparing lists fails visibly instead of matching an empty list.
        return platform::ReadGbkLines(path(QStringLiteral("Data/BGPicList.ini"))).value_or(QStringList{QStringLiteral("<missing>")});
    }

    QTemporaryDir tmp;
    RecordingDesktop desktop;
    TestDialogs dialogs;
    wallpaper::WallpaperState state; // as the main window holds it
};
