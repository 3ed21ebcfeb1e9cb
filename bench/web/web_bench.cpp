// What the web panel costs the start of the program, and how much memory the
// program holds with its helper processes, in three cases: no panel, the local
// page, and the remote page served by this benchmark's own HTTP server.
//
// Every iteration starts the program afresh (this executable with --child: the
// real start-up and main window, on a copy of the program directory) and times
// from the spawn: the main window shown (its first paint) and, with the panel,
// its page shown. The child also reports the longest stall of its event loop
// between the window shown and the page shown, and the proportional set size
// (PSS) of itself and all its descendants 10 s after its start.
//
//   web_bench                  # offscreen, or under xvfb-run for a real X server

#include "app/main_window.h"
#include "app/startup.h"
#include "platform/program_dir.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

enum Case { NoPanel = 0, LocalPage = 1, RemotePage = 2 };
constexpr int kMeasureAfterMs = 10000; // PSS is taken this long after the start

// --- the child: one start of the program -------------------------------------

// PSS in kB of one process, from /proc/<pid>/smaps_rollup.
long pssOf(const QString& pid)
{
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // /proc files report no size: read until the end rather than test atEnd.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLong();
    return 0;
}

// PSS of this process and all its descendants, and how many there are.
std::pair<long, int> treePss()
{
    std::map<QString, QString> parentOf;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
        parentOf[pid] = QString::fromLatin1(fields.value(1));
    }
    const QString self = QString::number(QCoreApplication::applicationPid());
    long kb = 0;
    int count = 0;
    for (const auto& [pid, parent] : parentOf) {
        QString p = pid;
        while (!p.isEmpty() && p != self && p != u"1" && p != u"0")
            p = parentOf.count(p) ? parentOf[p] : QString();
        if (p == self) {
            kb += pssOf(pid);
            ++count;
        }
    }
    return {kb, count};
}

void report(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Reports the main window's first paint, the moment the user sees it.
class FirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !FSeen) {
            FSeen = true;
            report("shown");
        }
        return false;
    }

private:
    bool FSeen = false;
};

int runChild(int argc, char** argv, Case which)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    platform::SetProgramDirOverride(qEnvironmentVariable("WEB_BENCH_PROGRAM_DIR"));
    TMainFrm::UseWebPanel = which != NoPanel;
    if (!StartUp())
        return 1;
    MainFrm->installEventFilter(new FirstPaint(MainFrm));
    QWebEngineView* webLink = MainFrm->webLink;
    std::unique_ptr<QSignalSpy> loaded;
    if (webLink)
        loaded = std::make_unique<QSignalSpy>(webLink, &QWebEngineView::loadFinished);
    ShowMainWindow(); // its show starts the panel's thread
    if (!QTest::qWaitForWindowExposed(MainFrm, 20000))
        return 2;

    if (which != NoPanel) {
        // The longest gap between ticks of a 5 ms timer: how long the window could not answer.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        sinceTick.start();
        tick.start(5);
        if (loaded->isEmpty() && !loaded->wait(30000))
            return 3;
        tick.stop();
        const bool remote = webLink->url().scheme().startsWith(u"http");
        if (remote != (which == RemotePage))
            return 4; // not the page this case is about
        report(QByteArray("page " + QByteArray::number(longestGap)).constData());
    }
    QTest::qWait(int(std::max<qint64>(0, kMeasureAfterMs - sinceStart.elapsed())));
    const auto [kb, processes] = treePss();
    report(QByteArray("pss " + QByteArray::number(qlonglong(kb)) + ' ' + QByteArray::number(processes)).constData());
    ShutDown();
    return 0;
}

// --- the parent: Google Benchmark ---------------------------------------------

// The maker's page as a small real site would serve it: a few lines of styled
// Chinese text.
constexpr char kRemotePage[] =
    "<!DOCTYPE html><html lang='zh-CN'><head><meta charset='utf-8'><title>RiLi</title>"
    "<style>body{margin:0;font-family:sans-serif;background:#fff}"
    ".p{position:absolute;left:11px;top:16px;width:300px;height:250px;padding:16px;box-sizing:border-box}"
    "h1{font-size:18px;color:#2c5693}li{font-size:13px;line-height:1.8}</style></head>"
    "<body><div class='p'><h1>今日推荐</h1><ul><li>节气养生：顺时而食</li><li>传统节日的由来</li>"
    "<li><a href='/rs/more.htm'>更多内容</a></li></ul></div></body></html>";

// An HTTP server on 127.0.0.1 on a thread of its own (the parent's event loop
// does not run while it waits for a child), answering every request with kRemotePage.
class PageServer : public QThread {
public:
    PageServer()
    {
        start();
        while (!FReady)
            QThread::msleep(1);
    }
    ~PageServer() override
    {
        FStop = true;
        wait();
    }
    quint16 port() const { return FPort; }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        FPort = server.serverPort();
        FReady = true;
        while (!FStop) {
            if (!server.waitForNewConnection(100))
                continue;
            std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
            QByteArray request;
            while (!request.contains("\r\n\r\n") && s->waitForReadyRead(2000))
                request += s->readAll();
            if (!request.contains("\r\n\r\n"))
                continue; // a bare connection check, closed without a request
            const QByteArray body(kRemotePage);
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                     "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            s->waitForBytesWritten(2000);
            s->disconnectFromHost();
            if (s->state() != QAbstractSocket::UnconnectedState)
                s->waitForDisconnected(2000);
        }
    }

private:
    std::atomic<bool> FStop = false;
    std::atomic<bool> FReady = false;
    std::atomic<quint16> FPort = 0;
};

// Program directories: one without a site address, one whose site is the page server.
QString& localProgramDir()
{
    static QString dir;
    return dir;
}

QString& remoteProgramDir()
{
    static QString dir;
    return dir;
}

QString& selfPath()
{
    static QString path;
    return path;
}

void BM_StartUp(benchmark::State& state)
{
    const auto which = Case(state.range(0));
    double shown = 0, page = 0, gap = 0, pss = 0, processes = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WEB_BENCH_PROGRAM_DIR"), which == RemotePage ? remoteProgramDir() : localProgramDir());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        child.start(selfPath(), {QStringLiteral("--child"), QString::number(which)});
        while (child.waitForReadyRead(30000) || child.canReadLine()) {
            while (child.canReadLine()) {
                const QList<QByteArray> words = child.readLine().trimmed().split(' ');
                if (words[0] == "shown")
                    shown += t.nsecsElapsed() / 1e6;
                else if (words[0] == "page") {
                    page += t.nsecsElapsed() / 1e6;
                    gap += words.value(1).toDouble();
                } else if (words[0] == "pss") {
                    pss += words.value(1).toDouble() / 1024.0;
                    processes += words.value(2).toDouble();
                }
            }
            if (child.state() == QProcess::NotRunning)
                break;
        }
        child.waitForFinished(30000);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError(QByteArray("the program failed, exit code " + QByteArray::number(child.exitCode()))
                                    .constData());
            return;
        }
        ++runs;
    }
    state.counters["shown_ms"] = shown / runs;
    state.counters["pss_MB"] = pss / runs;
    state.counters["processes"] = processes / runs;
    if (which != NoPanel) {
        state.counters["page_ms"] = page / runs;
        state.counters["longest_stall_ms"] = gap / runs;
    }
}
BENCHMARK(BM_StartUp)
    ->ArgName("case") // 0 no panel, 1 local page, 2 remote page
    ->Arg(NoPanel)
    ->Arg(LocalPage)
    ->Arg(RemotePage)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

bool copyProgramDir(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir src(from);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + u'/' + src.relativeFilePath(file);
        if (it.fileInfo().isDir() ? !QDir().mkpath(target)
                                  : (!it.fileInfo().isExecutable() && !QFile::copy(file, target)))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, Case(std::atoi(argv[2])));

    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PageServer server;
    QTemporaryDir local, remote;
    QFile site(remote.filePath(QStringLiteral("Data/site.ini")));
    if (!local.isValid() || !remote.isValid() || !copyProgramDir(QStringLiteral(DORVEL_DIST_DIR), local.path())
        || !copyProgramDir(QStringLiteral(DORVEL_DIST_DIR), remote.path()) || !site.open(QIODevice::WriteOnly)
        || site.write(QByteArray("http://127.0.0.1:" + QByteArray::number(server.port()) + "\r\n")) <= 0) {
        std::fprintf(stderr, "cannot copy the program directory %s\n", DORVEL_DIST_DIR);
        return 1;
    }
    site.close();
    localProgramDir() = local.path();
    remoteProgramDir() = remote.path();
    selfPath() = QCoreApplication::applicationFilePath();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
