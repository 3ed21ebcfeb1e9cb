// The whole compose-and-apply action (no confirmation box, a desktop that only
// records) against the bare JPEG encode and decode of the same picture, and the
// add of a large JPEG to the background list.
#include "bench/bench_main.h"
#include "platform/program_dir.h"
#include "tests/platform/test_dialogs.h"
#include "wallpaper/bmp_file.h"
#include "wallpaper/compose.h"
#include "wallpaper/composer_windows.h"
#include "wallpaper/desktop_wallpaper.h"
#include "wallpaper/jpeg_file.h"
#include "wallpaper/pic_sel.h"
#include "wallpaper/wallpaper_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class NullDesktop : public wallpaper::DesktopWallpaper {
public:
    QString Name() const override { return QStringLiteral("null"); }
    void Apply(const QString&) override {}
};

QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0x1f, 0x3b, 0x5c));
    g.setColorAt(1, QColor(0xd9, 0xc8, 0xa0));
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 200; ++i)
        p.fillRect(QRect((i * 7919) % w, (i * 104729) % h, 60, 40), QColor::fromHsv((i * 37) % 360, 120, 200));
    return img;
}

struct Program {
    QTemporaryDir dir;
    NullDesktop desktop;
    QString month;
    explicit Program(int w, int h)
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("Data"));
        root.mkpath(QStringLiteral("source/DeskTopBG"));
        root.mkpath(QStringLiteral("source/Month"));
        platform::SetProgramDirOverride(dir.path());
        wallpaper::WriteBmp24(photo(w, h), dir.filePath(QStringLiteral("source/DeskTopBG/A1.bmp")));
        month = dir.filePath(QStringLiteral("source/Month/202405.bmp"));
        QImage m(350, 300, QImage::Format_RGB32);
        m.fill(Qt::white);
        QPainter(&m).fillRect(20, 20, 300, 260, QColor(200, 40, 40));
        wallpaper::WriteBmp24(m, month);
        wallpaper::EnsureComposerWindows();
        wallpaper::SetDesktopWallpaperForTesting(&desktop);
    }
    ~Program()
    {
        wallpaper::SetDesktopWallpaperForTesting(nullptr);
        platform::SetProgramDirOverride({});
    }
};

const QString note = QStringLiteral("上午十点开会，带上季度报告。\r\nCall the printer about the order.\r\n晚上去机场接人。");

void BM_ComposeAndApply(benchmark::State& state)
{
    Program program(int(state.range(0)), int(state.range(1)));
    wallpaper::WallpaperState wallpaperState;
    wallpaperState.AskBeforeApply = false;
    wallpaperState.LoadBackgroundList(false);
    for (auto _ : state) {
        if (imgAppToDeskClick(note, program.month, wallpaperState) != wallpaper::ComposeResult::Applied)
            state.SkipWithError("not applied");
    }
}

void BM_BareJpegRoundTrip(benchmark::State& state)
{
    const QImage img = photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const QByteArray jpeg = wallpaper::EncodeJpeg(img, 90);
        const QImage back = wallpaper::DecodeJpeg(jpeg, QStringLiteral("bench"));
        benchmark::DoNotOptimize(back.constBits());
    }
}

// The two BMP files of the action that grow with the screen: reading the
// background and writing "Mix.bmp" (a temporary file renamed over the old one).
void BM_ReadBackgroundBmp(benchmark::State& state)
{
    Program program(int(state.range(0)), int(state.range(1)));
    const QString path = program.dir.filePath(QStringLiteral("source/DeskTopBG/A1.bmp"));
    for (auto _ : state)
        benchmark::DoNotOptimize(wallpaper::ReadPicture(path).constBits());
}

void BM_WriteMixBmp(benchmark::State& state)
{
    Program program(int(state.range(0)), int(state.range(1)));
    const QImage img = wallpaper::DecodeJpeg(wallpaper::EncodeJpeg(photo(int(state.range(0)), int(state.range(1))), 90),
                                             QStringLiteral("bench"));
    const QString path = program.dir.filePath(QStringLiteral("source/DeskTopBG/Mix.bmp"));
    for (auto _ : state)
        wallpaper::WriteBmp24(img, path);
}

// A memory figure of this process from /proc/self/status in MB (Linux):
// "VmRSS:" now, "VmHWM:" the peak since the last reset.
double statusMb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}
void resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5"); // resets VmHWM to the current resident size
}

// The user's add of a camera-sized JPEG (6000 x 4000) in the list window: copy,
// conversion to BMP, shrinking to 1280 x 768, the list file. Reports the added
// resident memory at its peak and the longest stretch in which the GUI thread
// did not get to its event loop (the window could not paint).
void BM_AddLargeJpeg(benchmark::State& state)
{
    Program program(1920, 1080);
    TestDialogs dialogs;
    QTemporaryDir outside;
    const QString chosenPicture = outside.filePath(QStringLiteral("photo.jpg"));
    // Grain on every pixel, as in a camera's photo, so the file has a camera's
    // size (several MB) and the decoder a camera's amount of work.
    QImage img = photo(int(state.range(0)), int(state.range(1)));
    quint32 seed = 12345;
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 27) - 16; // -16 .. 15
            const QRgb p = row[x];
            row[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) - n, 255));
        }
    }
    wallpaper::WriteJpeg(img, chosenPicture, 90);
    dialogs.chosenFile = chosenPicture;
    PicSelFrm->LoadPictureList();
    // The longest time the GUI thread went without running its event loop.
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    double peak = 0;
    for (auto _ : state) {
        dialogs.shown.clear();
        const double before = statusMb("VmRSS:");
        resetPeakRss();
        sinceTick.start();
        ticker.start();
        PicSelFrm->btnAddClick();
        longestGap = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
        ticker.stop();
        peak = std::max(peak, statusMb("VmHWM:") - before);
        if (!dialogs.shown.isEmpty())
            state.SkipWithError(dialogs.shown.join(QLatin1Char(' ')).toUtf8().constData());
    }
    state.counters["peak_added_MB"] = peak;
    state.counters["gui_longest_gap_ms"] = longestGap;
    state.counters["jpeg_MB"] = double(QFileInfo(chosenPicture).size()) / (1024 * 1024);
}

} // namespace

BENCHMARK(BM_AddLargeJpeg)->Args({6000, 4000})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackgroundBmp)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMixBmp)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeAndApply)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareJpegRoundTrip)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
