/*
 * Maps Windows font family names onto installed faces once, and builds fonts that carry the weight
 * a family implies or add a Chinese fallback.
 */
#include "platform/fonts.h"

#include <QFont>
#include <QStringList>

namespace platform {

void InstallFontSubstitutions()
{
    // The static flag makes every call after the first do nothing.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QStringList serifCjk{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                               QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList sansCjk{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                              QStringLiteral("Noto Serif CJK SC")};
    const QStringList arial{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                            QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
    // Each list is tried in order; the serif list for the two SimSun names tries the serif CJK
    // face first, while the sans list tries it last.
    QFont::insertSubstitutions(QStringLiteral("宋体"), serifCjk);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), serifCjk);
    QFont::insertSubstitutions(QStringLiteral("黑体"), sansCjk);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), sansCjk);
    QFont::insertSubstitutions(QStringLiteral("幼圆"), sansCjk);
    QFont::insertSubstitutions(QStringLiteral("Arial"), arial);
    QFont::insertSubstitutions(QStringLiteral("Arial Black"), arial);
}

QFont MakeFont(const QString& family, int pointSize)
{
    QFont f(family);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    if (family == QLatin1String("Arial Black"))
        f.setWeight(QFont::Black);
    return f;
}

QFont MakePixelFont(const char* family, int pixels, bool bold)
{
    // Point size 0 skips setPointSize, so only the pixel size set below applies.
    QFont f = MakeFont(QString::fromUtf8(family), 0);
    f.setPixelSize(pixels);
    if (bold)
        f.setBold(true);
    return f;
}

QFont WithChineseFallback(QFont font)
{
    QStringList families = font.families();
    // A font with only a single family set can report no families, so the family itself seeds the
    // list.
    if (families.isEmpty())
        families.append(font.family());
    const QString chinese = QStringLiteral("Noto Sans CJK SC");
    // Appending only when it is absent keeps repeated calls from growing the list.
    if (!families.contains(chinese)) {
        families.append(chinese);
        font.setFamilies(families);
    }
    return font;
}

} // namespace platform
