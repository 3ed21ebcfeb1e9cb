// What the web panel costs the start of the program, and how much memory the
// program holds with its helper processes, in three cases: no panel, the local
// page, and the remote page served by this benchmark's own HTTP server.
//
// Every iteration starts the program afresh (web_bench_child: the real start-up
// and main window, on a copy of the program directory) and times from the spawn:
// the main window shown (its first paint) and, with the panel, its page shown.
// The child also reports the longest stall of its event loop between the window
// shown and the page shown, and the proportional set size (PSS) of itself and
// all its descendants 10 s after its start. PSS divides a shared page among all
// the processes of the machine that map it, so it moves with what else runs;
// the footprint (every physical page the program and its helpers hold, counted
// once; run as root, the page map names physical pages only to root) does not
// and is reported beside it.
//
//   web_bench                  # offscreen, or under xvfb-run for a real X server

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

enum Case { NoPanel = 0, LocalPage = 1, RemotePage = 2 };
constexpr int kMeasureAfterMs = 10000; // PSS is taken this long after the start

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

void BM_StartUp(benchmark::State& state)
{
    const auto which = Case(state.range(0));
    double shown = 0, page = 0, gap = 0, pss = 0, footprint = 0, processes = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WEB_BENCH_PROGRAM_DIR"), which == RemotePage ? remoteProgramDir() : localProgramDir());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        child.start(QStringLiteral(WEB_BENCH_CHILD), {QString::number(which), QString::number(kMeasureAfterMs)});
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
                    footprint += words.value(3).toDouble() / 1024.0;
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
    state.counters["footprint_MB"] = footprint / runs;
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
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
