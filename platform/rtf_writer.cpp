// Writing a QTextDocument as RTF: the text with its character formatting and
// the paragraphs with their alignment.

#include "platform/rtf.h"

#include <QColor>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace platform {

namespace {

QString FirstFamily(const QTextCharFormat& f)
{
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
        if (!families.isEmpty())
            return families.first();
    }
    if (f.hasProperty(QTextFormat::FontFamily))
        return f.property(QTextFormat::FontFamily).toString();
    return {};
}

// The colour of a brush property, opaque; none for no brush or a fully
// transparent one (a page's "background-color: transparent" is no background,
// not black). RTF colours have no alpha: a half-transparent one is written opaque.
QColor BrushColor(const QTextCharFormat& f, QTextFormat::Property p)
{
    if (!f.hasProperty(p))
        return {};
    const QBrush b = f.brushProperty(p);
    if (b.style() == Qt::NoBrush || b.color().alpha() == 0)
        return {};
    return QColor(b.color().rgb());
}

// The font size in RTF half-points, 0 for none. Pixel sizes (what text pasted
// from a web page carries) count at 96 dots per inch, 3 half-points to 2 pixels;
// a size relative to the document's font (HTML's <font size> and headings) is
// written as the size it resolves to.
int HalfPoints(const QTextCharFormat& f)
{
    qreal half = 0;
    if (f.hasProperty(QTextFormat::FontPointSize))
        half = f.fontPointSize() * 2;
    else if (f.hasProperty(QTextFormat::FontPixelSize))
        half = f.intProperty(QTextFormat::FontPixelSize) * 1.5;
    else if (f.hasProperty(QTextFormat::FontSizeAdjustment)) {
        const QFont font = f.font(); // resolved against the document's font
        half = font.pointSizeF() > 0 ? font.pointSizeF() * 2 : font.pixelSize() * 1.5;
    }
    return half > 0 ? std::min(qRound(half), 3276) : 0;
}

// RTF control words of Qt's underline styles. Qt has no double, thick or
// words-only underline; RTF has no spell-check underline (written as a wave).
const char* UnderlineWord(QTextCharFormat::UnderlineStyle style)
{
    switch (style) {
    case QTextCharFormat::NoUnderline: return "\\ulnone";
    case QTextCharFormat::DashUnderline: return "\\uldash";
    case QTextCharFormat::DotLine: return "\\uld";
    case QTextCharFormat::DashDotLine: return "\\uldashd";
    case QTextCharFormat::DashDotDotLine: return "\\uldashdd";
    case QTextCharFormat::WaveUnderline:
    case QTextCharFormat::SpellCheckUnderline: return "\\ulwave";
    case QTextCharFormat::SingleUnderline:
    default: return "\\ul";
    }
}

// Appends text with RTF escapes; everything outside ASCII becomes \uN?.
void AppendEscaped(QByteArray& out, const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == 0x2028 || u == '\n' || u == 0x2029) {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u == QChar::ObjectReplacementCharacter) {
            // Embedded objects are not kept.
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else {
            out += "\\u";
            out += QByteArray::number(int(short(u)));
            out += '?';
        }
    }
}

template <typename T>
int IndexOrAdd(QList<T>& list, const T& value)
{
    const qsizetype i = list.indexOf(value);
    if (i >= 0)
        return int(i);
    list.append(value);
    return int(list.size() - 1);
}

} // namespace

QByteArray WriteRtf(const QTextDocument& doc)
{
    // Fonts and colours used by the document, in order of first use.
    QStringList fonts{doc.defaultFont().family()};
    QList<QColor> colors;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = FirstFamily(f);
            if (!family.isEmpty())
                IndexOrAdd(fonts, family);
            for (auto p : {QTextFormat::ForegroundBrush, QTextFormat::BackgroundBrush}) {
                const QColor c = BrushColor(f, p);
                if (c.isValid())
                    IndexOrAdd(colors, c);
            }
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 ";
        AppendEscaped(out, fonts[i]);
        out += ";}";
    }
    out += "}\n{\\colortbl ;";
    for (const QColor& c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
               + QByteArray::number(c.blue()) + ";";
    out += "}\n\\viewkind4";

    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out += "\\pard";
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & Qt::AlignRight)
            out += "\\qr";
        else if (a & Qt::AlignJustify)
            out += "\\qj";
        out += ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            QByteArray props;
            const QString family = FirstFamily(f);
            if (!family.isEmpty())
                props += "\\f" + QByteArray::number(fonts.indexOf(family));
            if (const int half = HalfPoints(f); half > 0)
                props += "\\fs" + QByteArray::number(half);
            if (f.hasProperty(QTextFormat::FontWeight))
                props += f.fontWeight() >= QFont::DemiBold ? "\\b" : "\\b0";
            if (f.hasProperty(QTextFormat::FontItalic))
                props += f.fontItalic() ? "\\i" : "\\i0";
            if (f.hasProperty(QTextFormat::TextUnderlineStyle))
                props += UnderlineWord(f.underlineStyle());
            else if (f.hasProperty(QTextFormat::FontUnderline))
                props += f.fontUnderline() ? "\\ul" : "\\ulnone";
            if (f.hasProperty(QTextFormat::FontStrikeOut))
                props += f.fontStrikeOut() ? "\\strike" : "\\strike0";
            if (f.hasProperty(QTextFormat::TextVerticalAlignment)) {
                const auto v = f.verticalAlignment();
                props += v == QTextCharFormat::AlignSuperScript ? "\\super"
                         : v == QTextCharFormat::AlignSubScript ? "\\sub"
                                                                 : "\\nosupersub";
            }
            if (f.hasProperty(QTextFormat::FontCapitalization)) {
                const QFont::Capitalization caps = f.fontCapitalization();
                props += caps == QFont::SmallCaps ? "\\scaps" : caps == QFont::AllUppercase ? "\\caps" : "\\caps0\\scaps0";
            }
            const QColor fg = BrushColor(f, QTextFormat::ForegroundBrush);
            if (fg.isValid())
                props += "\\cf" + QByteArray::number(colors.indexOf(fg) + 1);
            const QColor bg = BrushColor(f, QTextFormat::BackgroundBrush);
            if (bg.isValid())
                props += "\\highlight" + QByteArray::number(colors.indexOf(bg) + 1);
            if (props.isEmpty()) {
                AppendEscaped(out, frag.text());
            } else {
                out += '{' + props + ' ';
                AppendEscaped(out, frag.text());
                out += '}';
            }
        }
        // Every paragraph ends with \par; the reader drops the mark that ends the last one.
        out += "\\par\n";
    }
    out += "}\n";
    return out;
}

} // namespace platform
