// The names of the program directory's files against the program directory the
// build makes: the supplied files are found by their names, and the files the
// program writes land in the supplied folders.

#include "platform/program_dir.h"
#include "settings/program_files.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString distDir()
{
    return QDir(qEnvironmentVariable("DORVEL_DIST_DIR")).absolutePath() + QLatin1Char('/');
}

TEST(ProgramFiles, TheSuppliedFilesAreFoundByTheirNames)
{
    const QString dist = distDir();
    const QString supplied[] = {
        settings::NoteDatabase,
        QString(settings::PictureFolder) + settings::DefaultBackground,
        settings::MonthPicture(2024, 1),
        settings::MonthPicture(2040, 12),
        settings::OfflinePage,
        settings::HelpPage,
        settings::FeedbackPage,
    };
    for (const QString& name : supplied)
        EXPECT_TRUE(QFileInfo(platform::ResolveIn(dist, name)).isFile()) << name.toStdString();
    EXPECT_TRUE(QFileInfo(platform::ResolveIn(dist, settings::PictureFolder)).isDir());
}

TEST(ProgramFiles, WrittenFilesLandInTheSuppliedFolders)
{
    const QString dist = distDir();
    const QString pictures = settings::PictureFolder;
    const struct {
        QString name;
        const char* path; // below the program directory the build makes
    } cases[] = {
        {settings::FormSizeFile, "Data/FormSize.ini"},
        {settings::ConfigSetBgFile, "Data/configSetBg.ini"},
        {settings::SiteFile, "Data/site.ini"},
        {settings::HolidaysFile, "Data/holidays.ini"},
        {settings::BackgroundListFile, "Data/BGPicList.ini"},
        {pictures + settings::ContentImageFile, "source/DeskTopBG/Content.bmp"},
        {pictures + settings::MixBmpFile, "source/DeskTopBG/Mix.bmp"},
        {pictures + settings::MixJpgFile, "source/DeskTopBG/Mix.Jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ResolveIn(dist, c.name).toStdString(), (dist + QLatin1String(c.path)).toStdString());
}

} // namespace
