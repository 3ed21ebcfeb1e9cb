// Draws the artwork of the main window into PNG files, each at its size and at
// twice its size ("name@2x.png", for screens of device pixel ratio 2 and more),
// and the program's icon at the usual icon sizes. Run it after changing a
// picture here; the files it writes are committed under assets/.
//
// usage: dorvel-make-artwork ASSETS_DIR      (cmake --build build --target artwork)

#include "platform/fonts.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

// Colours used by more than one drawing below; the others are written inline where they are used.
const QColor Ink(0x2f, 0x3e, 0x52);    // text and glyphs
const QColor Accent(0x3d, 0x6f, 0xb6); // the program's blue
const QColor AccentDark(0x2c, 0x56, 0x93);
const QColor Line(0xd8, 0xe3, 0xf3); // the window's outline colour
const QColor Red(0xd9, 0x3b, 0x3b);

// Sizes are in pixels, not points, so text keeps its size relative to the shapes, and render's
// painter scale doubles it for the @2x files along with everything else.
QFont font(const char* family, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// On failure names the path on standard error and returns false, leaving the caller to collect the
// results.
bool save(const QImage& img, const QString& path)
{
    if (img.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "dorvel-make-artwork: cannot write %s\n", qPrintable(path));
    return false;
}

// Paints at logical size w x h onto an image scale times larger: the painter is scaled first, so
// each drawing function uses the same coordinates for 1x and 2x. The image starts transparent, so
// unpainted areas stay see-through in the PNG.
QImage render(int w, int h, int scale, const std::function<void(QPainter&)>& paint)
{
    QImage img(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    paint(p);
    // Ends painting so that all drawing is finished in img before it leaves the function.
    p.end();
    return img;
}

// name.png at w x h and name@2x.png at twice the size, from one drawing.
bool draw(const QDir& dir, const char* name, int w, int h, const std::function<void(QPainter&)>& paint)
{
    const QString base = QString::fromLatin1(name).chopped(4); // without ".png"
    // Both sizes are written even if the first fails, because each save runs before the two
    // results are combined.
    const bool one = save(render(w, h, 1, paint), dir.filePath(base + QStringLiteral(".png")));
    const bool two = save(render(w, h, 2, paint), dir.filePath(base + QStringLiteral("@2x.png")));
    return one && two;
}

// The window background: a light band behind the header that fades out, and a
// soft glow in the top-right corner. Everything else is transparent, so the white
// shape below shows through and stretching the picture never distorts a shape.
void background(QPainter& p)
{
    // These match the size background.png is drawn at in main; the fills below are laid out in
    // this coordinate space.
    const int w = 742, h = 466;
    QLinearGradient band(0, 0, 0, 80);
    band.setColorAt(0.0, QColor(0xe9, 0xf0, 0xfa));
    band.setColorAt(1.0, QColor(0xf6, 0xf9, 0xfd, 0));
    p.fillRect(0, 0, w, 80, band);
    // Glow centred on the top edge at 78% of the width with a radius of 45% of it, about x 578.8
    // and radius 333.9; only the top third (155 units) is filled, so the glow is cut off there.
    QRadialGradient glow(w * 0.78, 0, w * 0.45);
    glow.setColorAt(0.0, QColor(0xcf, 0xe0, 0xf5, 120));
    glow.setColorAt(1.0, QColor(0xcf, 0xe0, 0xf5, 0));
    p.fillRect(0, 0, w, h / 3, glow);
    // A fade over the last 40 units, from transparent to partly opaque at the very bottom edge.
    QLinearGradient foot(0, h - 40, 0, h);
    foot.setColorAt(0.0, QColor(0xf3, 0xf6, 0xfb, 0));
    foot.setColorAt(1.0, QColor(0xe9, 0xf0, 0xfa, 160));
    p.fillRect(0, h - 40, w, 40, foot);
}

// A small desk calendar page with a red binding and the day number.
void calendarIcon(QPainter& p, const QRectF& r, const QString& day)
{
    // Drawn in order: shadow, white page, red binding, outline, then the day, so the outline lies
    // over the binding's edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 30));
    // The shadow is the page shape moved down 1.5 units in faint black, so it shows only below the
    // page.
    p.drawRoundedRect(r.translated(0, 1.5), 5, 5);
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 5, 5);
    QPainterPath top;
    // The binding is the top 32% of the page. Its rounded rectangle rounds all four corners, so
    // the plain rectangle over its lower half squares off the bottom ones: on a 40-unit page the
    // band is 12.8 tall, with the rectangle from 6.4 to 12.8.
    top.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.32), 5, 5);
    top.addRect(QRectF(r.left(), r.top() + r.height() * 0.16, r.width(), r.height() * 0.16));
    // With the path's default odd-even fill the overlap of the two shapes would stay unfilled;
    // simplified() merges them into one outline first.
    p.fillPath(top.simplified(), Red);
    p.setPen(QPen(Line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 5, 5);
    p.setPen(Ink);
    // Font size is half the page height and the text box is the lower 70%, so the day sits below
    // the binding: a 40-unit page gives a 20-pixel bold day. An empty day draws only the page.
    p.setFont(font("Arial", int(r.height() * 0.5), QFont::Bold));
    p.drawText(QRectF(r.left(), r.top() + r.height() * 0.3, r.width(), r.height() * 0.7), Qt::AlignCenter, day);
}

void logo(QPainter& p)
{
    // The page spans x 4 to 42; the name and the subtitle start at x 50 and 51, to its right,
    // stacked within the 56-unit height.
    calendarIcon(p, QRectF(4, 8, 38, 40), QStringLiteral("15"));
    p.setPen(AccentDark);
    p.setFont(font("Arial", 24, QFont::Bold));
    p.drawText(QRectF(50, 6, 160, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Dorvel"));
    p.setPen(Ink);
    p.setFont(font("微软雅黑", 15, QFont::Medium));
    p.drawText(QRectF(51, 32, 160, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("桌面日历"));
}

void captionButton(QPainter& p, int w, int h, const QColor& fill, const QColor& glyph, bool close)
{
    // An invalid colour, such as main's default-constructed none, leaves the button transparent
    // apart from its glyph.
    if (fill.isValid())
        p.fillRect(0, 0, w, h, fill);
    p.setPen(QPen(glyph, 1.4, Qt::SolidLine, Qt::RoundCap));
    // The glyph is centred in the button, at 19.5, 10 for the 39 x 20 close button.
    const QPointF c(w / 2.0, h / 2.0);
    if (close) {
        // Close is an X of two diagonals reaching 4.5 units each way from the centre; otherwise a
        // 10-unit horizontal dash is drawn.
        p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
        p.drawLine(c + QPointF(-4.5, 4.5), c + QPointF(4.5, -4.5));
    } else {
        p.drawLine(c + QPointF(-5, 0.5), c + QPointF(5, 0.5));
    }
}

void pillButton(QPainter& p, const QRectF& r, const QString& text, int pixelSize)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(0x4f, 0x82, 0xc8));
    g.setColorAt(1.0, AccentDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // A corner radius of half the height gives fully round ends: 12.5 for the 25-unit button in
    // main.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(Qt::white);
    p.setFont(font("微软雅黑", pixelSize, QFont::Medium));
    p.drawText(r, Qt::AlignCenter, text);
}

// The "choose background pictures" card: a framed landscape and two lines of text.
void addToDesk(QPainter& p)
{
    // Inset by one unit in the 200 x 93 image so the 1-unit outline is not clipped at the image
    // edges.
    const QRectF card(1, 1, 198, 91);
    p.setPen(QPen(Line, 1));
    QLinearGradient g(card.topLeft(), card.bottomLeft());
    g.setColorAt(0.0, Qt::white);
    g.setColorAt(1.0, QColor(0xf1, 0xf5, 0xfb));
    p.setBrush(g);
    p.drawRoundedRect(card, 8, 8);

    // The sun, the hills and the badge are all placed relative to this picture's edges.
    const QRectF pic(14, 17, 64, 50);
    p.setPen(Qt::NoPen);
    QLinearGradient sky(pic.topLeft(), pic.bottomLeft());
    sky.setColorAt(0.0, QColor(0x7f, 0xb1, 0xe3));
    sky.setColorAt(1.0, QColor(0xd7, 0xe8, 0xf7));
    p.setBrush(sky);
    p.drawRoundedRect(pic, 5, 5);
    p.setBrush(QColor(0xff, 0xd6, 0x6b));
    // The sun is centred 15 units left of the right edge and 13 below the top, with radius 6.
    p.drawEllipse(QPointF(pic.right() - 15, pic.top() + 13), 6, 6);
    QPainterPath hills;
    hills.moveTo(pic.left(), pic.bottom() - 8);
    hills.cubicTo(pic.left() + 18, pic.bottom() - 26, pic.left() + 28, pic.bottom() - 24, pic.left() + 40, pic.bottom() - 12);
    hills.cubicTo(pic.left() + 48, pic.bottom() - 20, pic.left() + 58, pic.bottom() - 18, pic.right(), pic.bottom() - 10);
    hills.lineTo(pic.right(), pic.bottom());
    hills.lineTo(pic.left(), pic.bottom());
    hills.closeSubpath();
    QPainterPath frame;
    frame.addRoundedRect(pic, 5, 5);
    // Clipping the hills to the rounded frame keeps them inside the picture's rounded bottom
    // corners.
    p.fillPath(hills.intersected(frame), QColor(0x4c, 0x8c, 0x6e));
    // the "+" badge
    p.setBrush(Accent);
    // The badge is centred on the picture's bottom-right corner, so it overhangs the picture; the
    // pen is still none from above, so only the fill is drawn under the white cross.
    p.drawEllipse(QPointF(pic.right(), pic.bottom()), 10, 10);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(pic.right() - 4.5, pic.bottom()), QPointF(pic.right() + 4.5, pic.bottom()));
    p.drawLine(QPointF(pic.right(), pic.bottom() - 4.5), QPointF(pic.right(), pic.bottom() + 4.5));

    p.setPen(Ink);
    p.setFont(font("微软雅黑", 16, QFont::Medium));
    // The text column starts at x 94, right of the picture and of the badge, which reaches x 88.
    p.drawText(QRectF(94, 22, 100, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("壁纸图片"));
    p.setPen(QColor(0x7a, 0x8a, 0x9e));
    p.setFont(font("微软雅黑", 12));
    p.drawText(QRectF(94, 48, 100, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("添加与轮换背景"));
}

void dateIcon(QPainter& p)
{
    // A 13 x 13 page with no day number, so only the page and its binding show at this size.
    calendarIcon(p, QRectF(1, 1, 13, 13), QString());
    p.setPen(AccentDark);
    p.setFont(font("微软雅黑", 11, QFont::Medium));
    p.drawText(QRectF(17, 0, 27, 15), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("日期"));
}

void colorIcon(QPainter& p)
{
    p.setPen(Ink);
    p.setFont(font("Arial", 10, QFont::Bold));
    // The letter sits in the left 9 units, above a red bar running from y 8.5 to the image's
    // bottom at 11.
    p.drawText(QRectF(0, -1, 9, 10), Qt::AlignCenter, QStringLiteral("A"));
    p.fillRect(QRectF(0, 8.5, 9, 2.5), Red);
    const QColor swatches[] = {Red, QColor(0x2e, 0x9e, 0x5b), Accent};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(swatches[i]);
        // Swatches fill a 2 x 2 grid with the fourth cell left empty: i = 0 at (11, 1), i = 1 at
        // (15.5, 1), i = 2 at (11, 6).
        p.drawRoundedRect(QRectF(11 + (i % 2) * 4.5, 1 + (i / 2) * 5, 4, 4), 1, 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is built, because the platform plugin is chosen at construction;
    // offscreen lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Exit status 2 is for wrong usage, 1 for a directory or file that cannot be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dorvel-make-artwork ASSETS_DIR\n");
        return 2;
    }
    // Runs before any font is created below.
    platform::InstallFontSubstitutions();
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") creates the directory and its parents when missing and also succeeds when it
    // already exists.
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;

    // Default-constructed and therefore invalid, so captionButton draws no fill for it.
    const QColor none;
    // Each draw runs before "&& ok" is tested, so a failed file does not stop the others; ok ends
    // false if any of them failed.
    bool ok = draw(dir, "background.png", 742, 466, background);
    ok = draw(dir, "logo.png", 210, 56, logo) && ok;
    ok = draw(dir, "close_normal.png", 39, 20, [&](QPainter& p) { captionButton(p, 39, 20, none, QColor(0x6b, 0x78, 0x8a), true); }) && ok;
    ok = draw(dir, "close_highlight.png", 39, 20, [](QPainter& p) { captionButton(p, 39, 20, QColor(0xe8, 0x11, 0x23), Qt::white, true); }) && ok;
    ok = draw(dir, "close_down.png", 39, 20, [](QPainter& p) { captionButton(p, 39, 20, QColor(0xa8, 0x0c, 0x1a), Qt::white, true); }) && ok;
    ok = draw(dir, "mini_normal.png", 28, 20, [&](QPainter& p) { captionButton(p, 28, 20, none, QColor(0x6b, 0x78, 0x8a), false); }) && ok;
    ok = draw(dir, "mini_highlight.png", 28, 20, [](QPainter& p) { captionButton(p, 28, 20, QColor(0xe2, 0xe8, 0xf1), Ink, false); }) && ok;
    ok = draw(dir, "mini_down.png", 28, 20, [](QPainter& p) { captionButton(p, 28, 20, QColor(0xc6, 0xd1, 0xe0), Ink, false); }) && ok;
    ok = draw(dir, "app_to_desk.png", 84, 29, [](QPainter& p) { pillButton(p, QRectF(1, 2, 82, 25), QStringLiteral("应用到桌面"), 13); }) && ok;
    ok = draw(dir, "add_to_desk.png", 200, 93, addToDesk) && ok;
    ok = draw(dir, "date.png", 44, 15, dateIcon) && ok;
    ok = draw(dir, "red_color.png", 20, 11, colorIcon) && ok;
    // The program's icon: icon.png (256 pixels) for the desktop menu, and the
    // smaller sizes the window icon offers as well.
    const auto icon = [](int size) {
        // Painted at scale 1 into a size x size image with the painter scaled by size/256, so the
        // icon is laid out once in 256 units: at 16 pixels the 216 x 208 page becomes 13.5 x 13.
        return render(size, size, 1, [size](QPainter& p) {
            p.scale(size / 256.0, size / 256.0);
            calendarIcon(p, QRectF(20, 24, 216, 208), QStringLiteral("15"));
        });
    };
    ok = save(icon(256), dir.filePath(QStringLiteral("icon.png"))) && ok;
    // The smaller sizes reuse the same drawing and carry the pixel size in the file name, e.g.
    // icon_16.png.
    for (const int size : {16, 24, 32, 48, 64, 128})
        ok = save(icon(size), dir.filePath(QStringLiteral("icon_%1.png").arg(size))) && ok;
    return ok ? 0 : 1;
}
