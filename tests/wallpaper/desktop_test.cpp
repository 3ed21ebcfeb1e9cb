// The desktop backends: the choice from XDG_CURRENT_DESKTOP and a real run of
// the GNOME and MATE backends against gsettings with its keyfile backend.
#include "wallpaper/desktop_wallpaper.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace wallpaper;

// One row of the choice test: name becomes the generated test's suffix, xdg is the
// XDG_CURRENT_DESKTOP value handed to DesktopWallpaperFor, and backend is the Name() the chosen
// backend must report.
struct DesktopCase {
    const char* name;
    const char* xdg;
    const char* backend; // empty: none
};

class DesktopChoice : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(DesktopChoice, PicksTheBackendOfTheFirstKnownName)
{
    // A null result is compared as an empty QString, so the LXQt and empty-variable rows pass only
    // when no backend is returned at all.
    const auto backend = DesktopWallpaperFor(QString::fromUtf8(GetParam().xdg));
    EXPECT_EQ(backend ? backend->Name() : QString(), QString::fromUtf8(GetParam().backend));
}

// The rows expect GNOME to be found in a colon-separated list even after an unknown first name, as
// in ubuntu:GNOME, and X-Cinnamon to get the GNOME backend too. The lambda turns each row's name
// into the test's suffix, so names must stay unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Desktops, DesktopChoice,
                         ::testing::Values(DesktopCase{"ubuntu_gnome", "ubuntu:GNOME", "GNOME"},
                                           DesktopCase{"cinnamon", "X-Cinnamon", "GNOME"},
                                           DesktopCase{"budgie", "Budgie:GNOME", "GNOME"},
                                           DesktopCase{"kde", "KDE", "KDE Plasma"},
                                           DesktopCase{"xfce", "XFCE", "XFCE"},
                                           DesktopCase{"mate", "MATE", "MATE"},
                                           DesktopCase{"unknown", "LXQt", ""},
                                           DesktopCase{"unset", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlasmaScript, QuotesTheUriAndStretches)
{
    // The URI holds a single quote; the script must carry it in a single-quoted string with that
    // quote escaped by a backslash, and must set FillMode to 0.
    const QString script = PlasmaScript(QStringLiteral("file:///tmp/it's/Mix.bmp"));
    EXPECT_TRUE(script.contains(QStringLiteral("'file:///tmp/it\\'s/Mix.bmp'")));
    EXPECT_TRUE(script.contains(QStringLiteral("writeConfig('FillMode', 0)")));
}

namespace {

// Sets environment variables for the life of the object and puts the old
// values back afterwards.
class EnvGuard {
public:
    // The earlier value, or nullopt when the variable was unset, is saved before it is
    // overwritten; setting one name twice saves two entries.
    void set(const char* name, const QByteArray& value)
    {
        FOld.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        // Restoring from the newest entry back means that, for a name set twice, the value saved
        // first (the one from before the guard) is written last and stays.
        for (auto it = FOld.rbegin(); it != FOld.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    // Only the name pointers are kept, so each name must outlive the guard; every caller in this
    // document passes a string literal.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> FOld;
};

// gsettings with its keyfile backend in a private configuration folder.
bool useKeyfileSettings(EnvGuard& env, const QTemporaryDir& config)
{
    // Returns false before touching the environment when gsettings is not on the PATH, so the
    // caller can skip. With the keyfile backend the settings land under XDG_CONFIG_HOME, which is
    // the temporary folder here.
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
        return false;
    env.set("GSETTINGS_BACKEND", "keyfile");
    env.set("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    return true;
}

QString gsettingsGet(const QString& schema, const QString& key)
{
    QProcess p;
    p.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    // Waits up to 10 seconds; if gsettings fails or does not finish, whatever it printed, possibly
    // nothing, is returned. Values come back in GVariant text form, so a string reads as
    // 'stretched' with its quotes.
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

TEST(GnomeWallpaper, StoresTheUriStretchedAndAgainForTheSameFile)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    EnvGuard env;
    if (!useKeyfileSettings(env, config))
        GTEST_SKIP() << "gsettings is not installed";
    const QString schema = QStringLiteral("org.gnome.desktop.background");

    // The folder name has Chinese characters and a space, so the fully encoded URI percent-encodes
    // both; the file itself is never created.
    const QString file = config.filePath(QStringLiteral("图片 dir/Mix.bmp"));
    const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    auto gnome = MakeGnomeWallpaper();
    gnome->Apply(file);
    EXPECT_EQ(gsettingsGet(schema, QStringLiteral("picture-uri")), QLatin1Char('\'') + uri + QLatin1Char('\''));
    EXPECT_EQ(gsettingsGet(schema, QStringLiteral("picture-options")), QStringLiteral("'stretched'"));
    // An empty reply is taken to mean the schema has no such key, so the dark key is compared only
    // where it can be read.
    const QString dark = gsettingsGet(schema, QStringLiteral("picture-uri-dark"));
    if (!dark.isEmpty()) {
        EXPECT_EQ(dark, QLatin1Char('\'') + uri + QLatin1Char('\''));
    }
    // Same file again: still stored (it is reset first so the desktop hears a change).
    EXPECT_NO_THROW(gnome->Apply(file));
    EXPECT_EQ(gsettingsGet(schema, QStringLiteral("picture-uri")), QLatin1Char('\'') + uri + QLatin1Char('\''));
    EXPECT_TRUE(QFile::exists(config.filePath(QStringLiteral("glib-2.0/settings/keyfile"))));
}

// MATE stores a plain path, not a URI: a program folder with Chinese characters
// must be stored and read back whole even when the session's locale is not UTF-8.
TEST(MateWallpaper, StoresAChinesePathUnderANonUtf8Locale)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    EnvGuard env;
    if (!useKeyfileSettings(env, config) || QStandardPaths::findExecutable(QStringLiteral("glib-compile-schemas")).isEmpty())
        GTEST_SKIP() << "gsettings or glib-compile-schemas is not installed";
    // The MATE schema, as mate-desktop installs it (the keys the backend uses).
    QDir(config.path()).mkpath(QStringLiteral("schemas"));
    QFile xml(config.filePath(QStringLiteral("schemas/org.mate.background.gschema.xml")));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(R"(<schemalist>
  <enum id="org.mate.background.Options">
    <value nick="wallpaper" value="1"/><value nick="centered" value="2"/><value nick="scaled" value="3"/>
    <value nick="stretched" value="4"/><value nick="zoom" value="5"/><value nick="spanned" value="6"/>
  </enum>
  <schema id="org.mate.background" path="/org/mate/desktop/background/">
    <key name="picture-filename" type="s"><default>''</default></key>
    <key name="picture-options" enum="org.mate.background.Options"><default>'zoom'</default></key>
  </schema>
</schemalist>
)");
    xml.close();
    // glib-compile-schemas must succeed before GSETTINGS_SCHEMA_DIR points gsettings at the
    // compiled result in the same folder.
    ASSERT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {config.filePath(QStringLiteral("schemas"))}), 0);
    env.set("GSETTINGS_SCHEMA_DIR", QFile::encodeName(config.filePath(QStringLiteral("schemas"))));
    // Both variables are set to C so Apply runs under a locale that is not UTF-8.
    env.set("LC_ALL", "C");
    env.set("LANG", "C");

    const QString file = config.filePath(QStringLiteral("桌面日历/source/DeskTopBG/Mix.Bmp"));
    auto mate = MakeMateWallpaper();
    EXPECT_NO_THROW(mate->Apply(file)) << "stored, and read back equal";
    // Reading back under a UTF-8 locale lets the comparison with the full path show whether the
    // stored value kept every character.
    env.set("LC_ALL", "C.UTF-8");
    const QString schema = QStringLiteral("org.mate.background");
    EXPECT_EQ(gsettingsGet(schema, QStringLiteral("picture-filename")), QLatin1Char('\'') + file + QLatin1Char('\''));
    EXPECT_EQ(gsettingsGet(schema, QStringLiteral("picture-options")), QStringLiteral("'stretched'"));
}
