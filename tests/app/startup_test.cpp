// Start-up in a temporary copy of the program directory: the settings files
// (site.ini through its one reader), the date label, the month picture path and
// the database failures.

#include "program_fixture.h"

#include "app/application.h"
#include "app/web/web_panel.h"
#include "settings/settings_files.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QUrl>

// Each slot builds its own ProgramFixture; main runs under the program's Application, so the
// exception test exercises its event handling.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartWritesDefaults();
    void defaultsCentreOnScreen();
    void askBeforeApplyFlag_data();
    void askBeforeApplyFlag();
    void formSizeValues_data();
    void formSizeValues();
    void dateLabel_data();
    void dateLabel();
    void databaseFailures_data();
    void databaseFailures();
    void exceptionInHandlerIsReportedAndProgramGoesOn();
    void siteIniHasOneReader();
};

void StartupTest::firstStartWritesDefaults()
{
    ProgramFixture fx;
    QVERIFY(fx.ok);
    platform::SetNowForTesting(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    // The fresh copy has no configSetBg.ini, so this start must write its default.
    QVERIFY(!QFile::exists(fx.path("Data/configSetBg.ini")));

    QVERIFY(fx.StartUp());
    // configSetBg.ini is written while the main window is created, FormSize.ini at its show.
    QCOMPARE(fx.read("Data/configSetBg.ini"), QByteArray("1\r\n"));
    // FormSize.ini is written at the show, not at start-up.
    QVERIFY(!QFile::exists(fx.path("Data/FormSize.ini")));
    QVERIFY(MainFrm->FWallpaper.AskBeforeApply);
    QVERIFY(!MainFrm->FWallpaper.ApplyConfirmed);
    QCOMPARE(MainFrm->FWallpaper.ConfigSetBgPath, fx.path("Data/configSetBg.ini"));
    // The month picture comes from the start-up year and month: 2024-03 gives
    // source/Month/202403.bmp.
    QCOMPARE(MainFrm->FMonthPicturePath, fx.path("source/Month/202403.bmp"));
    // The note page reads 0 until the show loads the FormSize defaults, which set it to 1.
    QCOMPARE(MainFrm->FNotePage, 0);
    // The first start writes the default background list.
    QCOMPARE(fx.read("Data/BGPicList.ini"), QByteArray("A1.bmp\r\nA1.bmp\r\n"));
    QCOMPARE(MainFrm->FWallpaper.BackgroundCount, 2);
    QCOMPARE(MainFrm->FWallpaper.FBackgroundName, QStringLiteral("A1.bmp"));
    QCOMPARE(MainFrm->FWallpaper.FBackgroundIndex, 0);

    fx.ShowMainWindow();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const settings::FormSizeValues d = settings::FormSizeValues::Defaults(screen);
    // The show writes the defaults, placed by Defaults for the primary screen.
    QCOMPARE(fx.read("Data/FormSize.ini"),
             QStringLiteral("1\r\n750\r\n500\r\n%1\r\n%2\r\n").arg(d.Left).arg(d.Top).toLatin1());
    QCOMPARE(MainFrm->FNotePage, 1);
    QCOMPARE(MainFrm->size(), QSize(750, 500));
    QVERIFY(MainFrm->NoteReady);
    QVERIFY(fx.dialogs.shown.isEmpty());
}

void StartupTest::defaultsCentreOnScreen()
{
    const settings::FormSizeValues d = settings::FormSizeValues::Defaults(QSize(1024, 768));
    QCOMPARE(d.NotePage, 1);
    QCOMPARE(d.Width, 750);
    QCOMPARE(d.Height, 500);
    // Left is (1024 − 750) / 2 = 137.
    QCOMPARE(d.Left, 137);
    QCOMPARE(d.Top, 119);
    // Truncating toward zero on a screen smaller than the window.
    const settings::FormSizeValues small = settings::FormSizeValues::Defaults(QSize(745, 520));
    // (745 − 750) / 2 = −2.5 becomes −2, truncated toward zero rather than floored to −3.
    QCOMPARE(small.Left, -2);
    QCOMPARE(small.Top, -5);
}

void StartupTest::askBeforeApplyFlag_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ask");
    // Values of 0 or below turn asking off; any other value asks, as does an empty or non-numeric
    // file.
    QTest::newRow("0") << QByteArray("0\r\n") << false;
    QTest::newRow("-3") << QByteArray("-3\r\n") << false;
    QTest::newRow("2") << QByteArray("2\r\n") << true;
    QTest::newRow("1 without line end") << QByteArray("1") << true;
    QTest::newRow("empty asks") << QByteArray() << true;
    QTest::newRow("garbled asks") << QByteArray("yes\r\n") << true;
}

void StartupTest::askBeforeApplyFlag()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ask);
    ProgramFixture fx;
    QVERIFY(fx.ok);
    fx.write("Data/configSetBg.ini", content);
    QVERIFY(fx.StartUp());
    QCOMPARE(MainFrm->FWallpaper.AskBeforeApply, ask);
    // Start-up only reads this file and never rewrites it.
    QCOMPARE(fx.read("Data/configSetBg.ini"), content); // read, never rewritten
}

void StartupTest::formSizeValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("notePage");
    QTest::addColumn<QRect>("bounds"); // left, top, width, height; -1 = the default position
    QTest::newRow("saved") << QByteArray("2\r\n800\r\n600\r\n10\r\n20\r\n") << 2 << QRect(10, 20, 800, 600);
    // Widths under 750 are raised to 750.
    QTest::newRow("minimum width") << QByteArray("1\r\n300\r\n500\r\n10\r\n20\r\n") << 1 << QRect(10, 20, 750, 500);
    // On the screen of 1280 x 800: a window partly off it comes wholly onto it,
    // one larger than the screen is shrunk to it, never to a negative position.
    QTest::newRow("partly off the screen") << QByteArray("3\n900\n700\n-50\n-8\n") << 3 << QRect(0, 0, 900, 700);
    // 700 + 800 passes 1280, so left becomes 480; 300 + 600 passes 800, so top becomes 200.
    QTest::newRow("past the right edge") << QByteArray("1\r\n800\r\n600\r\n700\r\n300\r\n") << 1
                                         << QRect(480, 200, 800, 600);
    QTest::newRow("larger than the screen") << QByteArray("1\r\n1600\r\n1000\r\n-200\r\n-150\r\n") << 1
                                            << QRect(0, 0, 1280, 800);
    // Missing lines keep their defaults: height 500 and the default position.
    QTest::newRow("short file keeps defaults") << QByteArray("0\r\n800\r\n") << 0 << QRect(-1, -1, 800, 500);
    // An unparsable line keeps only its own default, width 750; the other lines are still read.
    QTest::newRow("bad line keeps its default") << QByteArray("1\r\nwide\r\n600\r\n10\r\n20\r\n") << 1
                                                << QRect(10, 20, 750, 600);
}

void StartupTest::formSizeValues()
{
    QFETCH(QByteArray, content);
    QFETCH(int, notePage);
    QFETCH(QRect, bounds);
    ProgramFixture fx;
    QVERIFY(fx.ok);
    fx.write("Data/FormSize.ini", content);
    QVERIFY(fx.StartUp());
    fx.ShowMainWindow();
    QCOMPARE(MainFrm->FNotePage, notePage);
    QCOMPARE(MainFrm->size(), bounds.size());
    if (bounds.left() != -1)
        QCOMPARE(MainFrm->pos(), bounds.topLeft());
    QCOMPARE(fx.read("Data/FormSize.ini"), content); // only the close button rewrites it
}

void StartupTest::dateLabel_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("label");
    // No leading zeros, and the weekday is written as one character in parentheses.
    QTest::newRow("Tuesday 2010-06-01") << QDate(2010, 6, 1) << QStringLiteral("今天是 2010年6月1日(二)");
    QTest::newRow("no leading zeros") << QDate(2024, 3, 5) << QStringLiteral("今天是 2024年3月5日(二)");
    QTest::newRow("Sunday") << QDate(2024, 3, 10) << QStringLiteral("今天是 2024年3月10日(日)");
    QTest::newRow("New Year's Eve, Tuesday") << QDate(2024, 12, 31) << QStringLiteral("今天是 2024年12月31日(二)");
}

void StartupTest::dateLabel()
{
    QFETCH(QDate, today);
    QFETCH(QString, label);
    ProgramFixture fx;
    QVERIFY(fx.ok);
    // The label is taken at 23:59:59 at start-up; the clock then moves 40 days ahead before the
    // show.
    platform::SetNowForTesting(QDateTime(today, QTime(23, 59, 59)));
    QVERIFY(fx.StartUp());
    QCOMPARE(MainFrm->lblDateTime->text(), label);
    // The label and the month picture keep the start-up day when the clock moves on.
    platform::SetNowForTesting(QDateTime(today.addDays(40), QTime(0, 0, 1)));
    fx.ShowMainWindow();
    QCOMPARE(MainFrm->lblDateTime->text(), label);
    QVERIFY(MainFrm->FMonthPicturePath.endsWith(today.toString("yyyyMM") + ".bmp"));
}

void StartupTest::databaseFailures_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("missing") << "missing";
    QTest::newRow("not SQLite") << "garbage";
    // An empty file opens as a SQLite database, so start-up succeeds even though it has no table.
    QTest::newRow("empty file with no table is still a database") << "";
    QTest::newRow("locked by another program") << "locked";
}

void StartupTest::databaseFailures()
{
    QFETCH(QString, damage);
    ProgramFixture fx;
    QVERIFY(fx.ok);
    const QString db = fx.path("Data/UserData.mdb");
    std::unique_ptr<QSqlDatabase> locker;
    if (damage == "missing") {
        QVERIFY(QFile::remove(db));
    } else if (damage == "garbage") {
        fx.write("Data/UserData.mdb", QByteArray(4096, 'x'));
    } else if (damage == "locked") {
        // A second connection holds an exclusive lock inside an open transaction, so the program
        // cannot use the file.
        locker = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase("QSQLITE", "locker"));
        locker->setDatabaseName(db);
        QVERIFY(locker->open());
        QSqlQuery q(*locker);
        QVERIFY(q.exec("pragma locking_mode=exclusive"));
        QVERIFY(q.exec("begin exclusive"));
    }
    // The snapshot checks that a failed start leaves the file exactly as it was.
    const QByteArray before = fx.read("Data/UserData.mdb");
    const bool started = fx.StartUp();
    if (damage.isEmpty()) {
        QVERIFY(started);
        return;
    }
    QVERIFY(!started);
    // Exactly one message: no main window is made, configSetBg.ini is not written, and a missing
    // database is not created.
    QCOMPARE(fx.dialogs.shown, QStringList{QStringLiteral("配置文件加载失败，请重试！")});
    QVERIFY(MainFrm == nullptr);
    QVERIFY(!QFile::exists(fx.path("Data/configSetBg.ini")));
    QCOMPARE(QFile::exists(db), damage != "missing");
    QCOMPARE(fx.read("Data/UserData.mdb"), before);
    // The locker is closed and its connection removed before the fixture is destroyed.
    if (locker) {
        locker->close();
        locker.reset();
        QSqlDatabase::removeDatabase("locker");
    }
}

namespace {
// Throws from its event handler on User events, so the test can see how the Application reports
// the exception.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("图片文件不存在");
        return QObject::event(e);
    }
};
} // namespace

void StartupTest::exceptionInHandlerIsReportedAndProgramGoesOn()
{
    TestDialogs dialogs;
    Thrower t;
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&t, &e);
    // The exception's text is shown once, as a message.
    QCOMPARE(dialogs.shown, QStringList{QStringLiteral("图片文件不存在")});
    QEvent other(QEvent::None);
    // The second send, made after the throw, checks that event delivery goes on.
    QCoreApplication::sendEvent(&t, &other); // still delivering events
}

// data\site.ini through its one reader: the help and feedback pages and the web
// panel agree on every address.
void StartupTest::siteIniHasOneReader()
{
    // site is the expected base for the pages; empty means the local help and feedback pages are
    // used.
    struct Case {
        const char* name;
        QByteArray line;
        QString site; // the base the pages go under; empty: the local pages
    };
    // Accepted: http or https with a host, with surrounding spaces and trailing slashes trimmed,
    // and http assumed when no scheme is given. A query, a fragment, another scheme, no host or an
    // empty first line fall back to the local pages.
    const Case cases[] = {
        {"https with a slash", "https://www.example.com/\r\n", "https://www.example.com"},
        {"no scheme means http", "www.example.com", "http://www.example.com"},
        {"port and folder, spaces", "  https://example.com:8443/cal//  \r\n", "https://example.com:8443/cal"},
        {"query", "http://example.com/cal/?a=1\r\n", ""},
        {"fragment", "http://example.com#top\r\n", ""},
        {"javascript", "javascript:alert(1)\r\n", ""},
        {"other scheme", "ftp://example.com\r\n", ""},
        {"no host", "http://\r\n", ""},
        {"empty first line", "\r\nhttp://second.example\r\n", ""},
    };
    ProgramFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.StartUp());
    const QList<QUrl> localPages{QUrl::fromLocalFile(fx.path("source/Navigate/help.htm")),
                                 QUrl::fromLocalFile(fx.path("source/Navigate/feedback.htm"))};
    for (const Case& c : cases) {
        // The file is rewritten for each case without a restart, so it is read again at each
        // click.
        fx.write("Data/site.ini", c.line);
        fx.dialogs.opened.clear();
        MainFrm->N_helpClick();
        MainFrm->N_SubmitClick();
        const QList<QUrl> pages = c.site.isEmpty() ? localPages
                                                   : QList<QUrl>{QUrl(c.site + "/help4/rili1.htm"), QUrl(c.site + "/help4/rili2.htm")};
        QVERIFY2(fx.dialogs.opened == pages, c.name);
        // The web panel builds its address from the same base, so it falls back in the same cases.
        QVERIFY2(RemotePageAddress(settings::ReadSiteBase()) == (c.site.isEmpty() ? QString() : c.site + "/rs/RiLi.htm"), c.name);
    }
}

int main(int argc, char** argv)
{
    // The program's Application is used instead of a plain QApplication, so the exception test
    // goes through its event handling.
    Application app(argc, argv);
    StartupTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "startup_test.moc"
