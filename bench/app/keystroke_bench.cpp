// One keystroke in the note editor with note page 1: the key event, the save it
// causes and whatever the event loop runs after it (a retry of a failed save
// included), measured in the real main window. With another process holding
// the database's write lock, no keystroke may keep the window waiting: the
// worst keystroke stays under 50 ms (every save used to wait for the lock the
// whole busy timeout of a second). Arguments: whether the lock is held, and how
// long a save waits for it. With the lock held the failed save is retried every
// 5 ms and the keystrokes come 6 ms apart, so that every keystroke meets a
// retry in the same turn of the event loop: the worst case.
#include "bench/bench_main.h"
#include "app/data_module.h"
#include "app/main_window.h"
#include "notes/note_saver.h"
#include "app/program.h"
#include "platform/program_dir.h"
#include "tests/app/db_locker.h"
#include "tests/platform/test_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// A program directory with an empty note database, started like the program.
struct StartedProgram {
    QTemporaryDir dir;
    TestDialogs dialogs; // ending with notes not stored is answered "退出"
    std::unique_ptr<Program> program;
    StartedProgram()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        QDir(dir.path()).mkpath(QStringLiteral("source/DeskTopBG"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(dir.filePath(QStringLiteral("Data/UserData.mdb")));
            db.open();
            QSqlQuery(db).exec(QStringLiteral("create table UserCon (conIndex varchar(8) not null, data blob)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
        QFile size(dir.filePath(QStringLiteral("Data/FormSize.ini")));
        if (size.open(QIODevice::WriteOnly))
            size.write("1\r\n750\r\n500\r\n0\r\n0\r\n");
        platform::SetProgramDirOverride(dir.path());
        TMainFrm::UseWebPanel = false;
        program = std::make_unique<Program>();
        program->StartUp();
        program->ShowMainWindow();
        // A note of a few lines to start from.
        for (int i = 0; i < 40; ++i)
            MainFrm->rdtAbc->insertPlainText(QStringLiteral("今天记事：买菜、做饭、写代码。"));
    }
    ~StartedProgram()
    {
        program.reset();
        platform::SetProgramDirOverride({});
    }
};

void BM_Keystroke(benchmark::State& state)
{
    const bool lockHeld = state.range(0) != 0;
    NoteSaver::LockWaitMs = int(state.range(1));
    StartedProgram program;
    std::unique_ptr<Locker> lock;
    if (lockHeld) {
        lock = std::make_unique<Locker>(program.dir.filePath(QStringLiteral("Data/UserData.mdb")), Locker::Writes);
        if (!lock->locked) {
            state.SkipWithError("could not take the write lock (is sqlite3 installed?)");
            return;
        }
    }
    if (lockHeld)
        NoteSaver::RetryIntervalMs = 5;
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        if (lockHeld)
            QThread::msleep(6); // the typist's pause, in which the retry falls due
        t.start();
        QApplication::processEvents(); // a retry that fell due runs before the key gets through
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(MainFrm->rdtAbc, &press);
        QApplication::sendEvent(MainFrm->rdtAbc, &release);
        QApplication::processEvents();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        state.SetIterationTime(ms.back() / 1e3);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["worst_ms"] = ms.back();
    state.counters["save_failed"] = MainFrm->FNoteSaver->Failed() ? 1 : 0;
    NoteSaver::LockWaitMs = 10;
    NoteSaver::RetryIntervalMs = 2000;
}

} // namespace

BENCHMARK(BM_Keystroke)
    ->ArgNames({"locked", "wait_ms"})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
