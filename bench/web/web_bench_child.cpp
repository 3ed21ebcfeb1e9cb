// One start of the program for bench/web/web_bench: the real start-up and main
// window on the program directory named by WEB_BENCH_PROGRAM_DIR, with or without
// the web panel. It prints, as lines on its standard output:
//   shown             the main window's first paint
//   page <ms>         the panel's page of this case on the screen, with the longest
//                     stall of the event loop (ms) between the window shown and then
//   pss <kB> <n> <footprint kB>
//                     the PSS of itself and all its descendants (n processes), taken
//                     the given time after its start, and their footprint (each
//                     physical page counted once; 0 unless run as root)
// and exits 0, or non-zero when the page of the case did not show.
//
//   web_bench_child CASE MEASURE_AFTER_MS   (CASE: 0 no panel, 1 local page, 2 remote page)
//
// A program of its own, so the benchmark that starts it shares none of its
// libraries' pages with it: PSS divides a shared page among the processes that map it.

#include "app/main_window.h"
#include "app/program.h"
#include "app/web/web_panel.h"
#include "platform/program_dir.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_set>

namespace {

enum Case { NoPanel = 0, LocalPage = 1, RemotePage = 2 };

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

// Adds the physical pages one process has in memory to pages, from the page
// map of each of its mappings that holds any. The page map names physical
// pages only to root; false otherwise.
bool addPhysicalPages(const QString& pid, std::unordered_set<quint64>& pages)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    QFile pagemap(QStringLiteral("/proc/%1/pagemap").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly))
        return false;
    constexpr quint64 kPresent = quint64(1) << 63, kFrame = (quint64(1) << 55) - 1;
    bool named = false;
    quint64 start = 0, end = 0;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        const qsizetype dash = words.value(0).indexOf('-');
        if (dash > 0 && !words.value(0).endsWith(':')) {
            start = words[0].left(dash).toULongLong(nullptr, 16);
            end = words[0].mid(dash + 1).toULongLong(nullptr, 16);
        } else if (words.value(0) == "Rss:" && words.value(1).toLong() > 0) {
            pagemap.seek(qint64(start / 4096 * 8));
            const QByteArray entries = pagemap.read(qint64((end - start) / 4096 * 8));
            for (qsizetype i = 0; i + 8 <= entries.size(); i += 8) {
                quint64 e;
                std::memcpy(&e, entries.constData() + i, 8);
                if ((e & kPresent) && (e & kFrame)) {
                    pages.insert(e & kFrame);
                    named = true;
                }
            }
        }
    }
    return named;
}

// Memory of this process and all its descendants in kB: their PSS (a page
// shared with any process of the machine counted in part, so it moves with
// what else runs) and their footprint (every physical page they hold counted
// once; 0 when not run as root), and how many processes there are.
struct TreeMemory {
    long pss = 0;
    long footprint = 0;
    int processes = 0;
};

TreeMemory treeMemory()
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
    TreeMemory total;
    std::unordered_set<quint64> pages;
    bool named = true;
    for (const auto& [pid, parent] : parentOf) {
        QString p = pid;
        while (!p.isEmpty() && p != self && p != u"1" && p != u"0")
            p = parentOf.count(p) ? parentOf[p] : QString();
        if (p == self) {
            total.pss += pssOf(pid);
            named = addPhysicalPages(pid, pages) && named;
            ++total.processes;
        }
    }
    total.footprint = named ? long(pages.size()) * 4 : 0;
    return total;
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

int runChild(int argc, char** argv, Case which, int measureAfterMs)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    platform::SetProgramDirOverride(qEnvironmentVariable("WEB_BENCH_PROGRAM_DIR"));
    WebPanel::BrowserModule = QStringLiteral(DORVEL_WEBLINK_MODULE);
    TMainFrm::UseWebPanel = which != NoPanel;
    Program program;
    if (!program.StartUp())
        return 1;
    MainFrm->installEventFilter(new FirstPaint(MainFrm));
    // The page of this case: the local file, or the remote page once loaded.
    // Waits run a real event loop: the browser engine's work is driven by it,
    // and QTest's polling waits slow a page load down to seconds.
    bool pageShown = false;
    QEventLoop pageLoop;
    if (MainFrm->webPanel)
        QObject::connect(MainFrm->webPanel, &WebPanel::PageShown, [&](const QUrl& url, bool ok) {
            if (ok && url.isLocalFile() == (which == LocalPage)) {
                pageShown = true;
                pageLoop.quit();
            }
        });
    program.ShowMainWindow(); // its show shows the local page and starts the panel's thread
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
        QTimer::singleShot(30000, &pageLoop, &QEventLoop::quit);
        if (!pageShown)
            pageLoop.exec();
        if (!pageShown)
            return 3;
        tick.stop();
        report(QByteArray("page " + QByteArray::number(longestGap)).constData());
    }
    QEventLoop settle;
    QTimer::singleShot(int(std::max<qint64>(0, measureAfterMs - sinceStart.elapsed())), &settle, &QEventLoop::quit);
    settle.exec();
    const TreeMemory memory = treeMemory();
    report(QByteArray("pss " + QByteArray::number(qlonglong(memory.pss)) + ' ' + QByteArray::number(memory.processes)
                      + ' ' + QByteArray::number(qlonglong(memory.footprint)))
               .constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 64;
    return runChild(argc, argv, Case(std::atoi(argv[1])), std::atoi(argv[2]));
}
