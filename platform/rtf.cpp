/*
 * Converts between a QTextDocument and RTF bytes. WriteRtf first collects fonts and colours into
 * tables, then writes one \pard…\par per block, with each formatted fragment in its own group.
 * RtfReader walks the bytes once, keeping a stack of group states. It decodes runs of raw bytes
 * with the current font's or the document's code page, and inserts runs of equally formatted text
 * through a QTextCursor. ReadRtf and LoadNoteDocument load a note and fall back to UTF-8 or GBK
 * plain text. NoteHasText runs the same reader in a mode that stops at the first non-space
 * character.
 */
#include "platform/rtf.h"

#include "platform/gbk_text.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace platform {

// ---------------------------------------------------------------------------
// Writer

namespace {

// Uses the first entry of the family list, then the single family property. It is empty when
// neither is set; then no \f word is written and the text keeps font 0, the document default.
QString firstFamily(const QTextCharFormat& f)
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
QColor brushColor(const QTextCharFormat& f, QTextFormat::Property p)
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
int halfPoints(const QTextCharFormat& f)
{
    // Worked values: 12 pt gives 24, and 16 px gives 16 × 1.5 = 24. The result is capped at 3276,
    // the largest \fs the reader accepts.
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
const char* underlineWord(QTextCharFormat::UnderlineStyle style)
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
void appendEscaped(QByteArray& out, const QString& text)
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

// Returns the existing index or appends the value, so each distinct font or colour appears once,
// at the position of its first use. The search is linear.
template <typename T>
int indexOrAdd(QList<T>& list, const T& value)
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
            const QString family = firstFamily(f);
            if (!family.isEmpty())
                indexOrAdd(fonts, family);
            for (auto p : {QTextFormat::ForegroundBrush, QTextFormat::BackgroundBrush}) {
                const QColor c = brushColor(f, p);
                if (c.isValid())
                    indexOrAdd(colors, c);
            }
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 ";
        appendEscaped(out, fonts[i]);
        out += ";}";
    }
    // The colour table opens with an empty entry, the automatic colour, so the document's first
    // colour is number 1. For example, red text alone gives ";\red255\green0\blue0;" and \cf1.
    out += "}\n{\\colortbl ;";
    for (const QColor& c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
               + QByteArray::number(c.blue()) + ";";
    out += "}\n\\viewkind4";

    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out += "\\pard";
        // Only horizontal flags are used. Left alignment writes no word because the reader's \pard
        // already resets to left.
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & Qt::AlignRight)
            out += "\\qr";
        else if (a & Qt::AlignJustify)
            out += "\\qj";
        out += ' ';
        // Only properties set on the fragment are written, with \b0, \i0 and the like for explicit
        // off values. The group makes them end at '}', so the next fragment starts from the state
        // outside it.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            QByteArray props;
            const QString family = firstFamily(f);
            if (!family.isEmpty())
                props += "\\f" + QByteArray::number(fonts.indexOf(family));
            if (const int half = halfPoints(f); half > 0)
                props += "\\fs" + QByteArray::number(half);
            if (f.hasProperty(QTextFormat::FontWeight))
                props += f.fontWeight() >= QFont::DemiBold ? "\\b" : "\\b0";
            if (f.hasProperty(QTextFormat::FontItalic))
                props += f.fontItalic() ? "\\i" : "\\i0";
            if (f.hasProperty(QTextFormat::TextUnderlineStyle))
                props += underlineWord(f.underlineStyle());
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
                // Any other capitalization, including mixed case, writes both caps words switched
                // off.
                props += caps == QFont::SmallCaps ? "\\scaps" : caps == QFont::AllUppercase ? "\\caps" : "\\caps0\\scaps0";
            }
            const QColor fg = brushColor(f, QTextFormat::ForegroundBrush);
            if (fg.isValid())
                props += "\\cf" + QByteArray::number(colors.indexOf(fg) + 1);
            const QColor bg = brushColor(f, QTextFormat::BackgroundBrush);
            if (bg.isValid())
                props += "\\highlight" + QByteArray::number(colors.indexOf(bg) + 1);
            if (props.isEmpty()) {
                appendEscaped(out, frag.text());
            } else {
                out += '{' + props + ' ';
                appendEscaped(out, frag.text());
                out += '}';
            }
        }
        // Every paragraph ends with \par; the reader drops the mark that ends the last one.
        out += "\\par\n";
    }
    out += "}\n";
    return out;
}

// ---------------------------------------------------------------------------
// Reader

bool LooksLikeRtf(const QByteArray& bytes)
{
    // Skips a leading three-byte prefix and then white space. Only the next five bytes decide, so
    // anything else in front makes the bytes read as plain text.
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

namespace {

// Where a group's bytes go: document text, nowhere, the font table or the colour table.
enum class Dest { Text, Skip, FontTable, ColorTable };

// Each '{' pushes a copy of the parent's state and each '}' discards it, so formatting and
// destinations set inside a group end with it.
struct GroupState {
    Dest dest = Dest::Text;
    QTextCharFormat fmt;
    int uc = 1;       // fallback characters after \uN
    int codePage = 0; // of the current font; 0 = the document's
};

struct FontEntry {
    QString name;
    int codePage = 0;
};

// Maps RTF \fcharset values to Windows code pages. 0 tells the callers to use the document's code
// page instead.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0; // ANSI, default, symbol: the document's code page
    }
}

// Code pages 0 and 1252 both decode as CP1252, and 65001 as UTF-8. Any other number is passed to
// DecodeCharset by name, for example 1251 as "CP1251".
QString decodeCodePage(const QByteArray& bytes, int codePage)
{
    switch (codePage) {
    case 936: return DecodeGbk(bytes);
    case 65001: return QString::fromUtf8(bytes);
    case 0:
    case 1252: return DecodeCharset(bytes, "CP1252");
    default: return DecodeCharset(bytes, ("CP" + QByteArray::number(codePage)).constData());
    }
}

// -1 marks a non-hex byte, which ends a \'hh escape early.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose content is not note text. A group naming one is read as Dest::Skip until it
// closes. "fldinst" and "result" are listed but "fldrslt" is not, so the visible result of a field
// is kept.
bool isSkippedDestination(const QByteArray& w)
{
    static const QList<QByteArray> skipped{
        "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
        "footerl", "footerr", "footerf", "footnote", "annotation", "themedata", "colorschememapping",
        "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl",
        "generator", "revtbl", "filetbl", "fldinst", "nonshppict", "bkmkstart", "bkmkend", "pgdsctbl",
        "mmathPr", "userprops", "docvar", "xe", "tc", "template", "txe", "atnid", "atnauthor",
        "fchars", "lchars", "pn", "pnseclvl", "falt", "panose", "listtext", "xmlopen", "xmlclose",
        "wgrffmtfilter", "passwordhash", "protusertbl", "objdata", "result"};
    return skipped.contains(w);
}

// Used once: construct it on the input and a target document, optionally call StopAtText(), then
// call run(). in_ is a reference, so the bytes must outlive the reader.
class RtfReader {
public:
    RtfReader(const QByteArray& bytes, QTextDocument& doc) : in_(bytes), cursor_(&doc) {}

    void run()
    {
        // The bottom state holds the document-level defaults, and endGroup never pops it.
        stack_.append(GroupState{});
        qsizetype& i = pos_;
        const qsizetype n = in_.size();
        // The loop ends early only in StopAtText mode, once text is found.
        while (i < n && !textFound_) {
            const char c = in_[i];
            if (c == '{') {
                ++i;
                // Pending bytes decode with the code page of the group they were read in, so they
                // are flushed before the stack changes.
                flushBytes();
                skip_ = 0;
                // Groups deeper than kMaxDepth are not pushed. They are counted in overflow_ and
                // the text read inside them is dropped, which bounds the stack on deeply nested
                // input.
                if (stack_.size() < kMaxDepth)
                    stack_.append(stack_.last());
                else
                    ++overflow_;
            } else if (c == '}') {
                ++i;
                flushBytes();
                skip_ = 0;
                endGroup();
            } else if (c == '\\') {
                ++i;
                control();
            } else if (c == '\r' || c == '\n') {
                ++i;
            } else {
                ++i;
                byte(c);
            }
        }
        flushBytes();
        flushText();
    }

    // Reads only until the first text character that is not white space, and
    // builds no document.
    void StopAtText() { stopAtText_ = true; }
    bool TextFound() const { return textFound_; }

private:
    static constexpr qsizetype kMaxDepth = 256;

    GroupState& top() { return stack_.last(); }
    bool inText() const { return overflow_ == 0 && stack_.last().dest == Dest::Text; }

    void endGroup()
    {
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.size() <= 1)
            return; // unbalanced closing brace: ignore it
        const GroupState leaving = stack_.takeLast();
        // Commits the last font when the table closes, for a table whose final entry lacks ';'.
        // Groups nested inside the table inherit FontTable, so leaving them commits nothing.
        if (leaving.dest == Dest::FontTable && top().dest != Dest::FontTable)
            commitFont();
    }

    void control()
    {
        const qsizetype n = in_.size();
        if (pos_ >= n)
            return; // truncated escape at the end
        const char c = in_[pos_];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            const qsizetype start = pos_;
            while (pos_ < n && ((in_[pos_] >= 'a' && in_[pos_] <= 'z') || (in_[pos_] >= 'A' && in_[pos_] <= 'Z')))
                ++pos_;
            // A long word is cut to 32 bytes, but all its letters are consumed.
            const QByteArray word = in_.mid(start, std::min<qsizetype>(pos_ - start, 32));
            bool hasParam = false;
            bool negative = false;
            long long value = 0;
            // '-' counts as a sign only before a digit; otherwise it is left to be read as a plain
            // byte.
            if (pos_ < n && in_[pos_] == '-' && pos_ + 1 < n && in_[pos_ + 1] >= '0' && in_[pos_ + 1] <= '9') {
                negative = true;
                ++pos_;
            }
            while (pos_ < n && in_[pos_] >= '0' && in_[pos_] <= '9') {
                hasParam = true;
                // Saturating keeps the int cast in range: \fs99999999999 reads as INT_MAX, and a
                // negative parameter as -INT_MAX.
                value = std::min<long long>(value * 10 + (in_[pos_] - '0'), INT_MAX); // saturate
                ++pos_;
            }
            // A single space belongs to the control word; a second space is text.
            if (pos_ < n && in_[pos_] == ' ')
                ++pos_;
            const int param = int(negative ? -value : value);
            if (skip_ > 0) {
                --skip_;
                if (word != "bin")
                    return;
            }
            controlWord(word, hasParam, param);
            return;
        }
        ++pos_;
        // \'hh needs exactly two hex digits to give one raw byte; with fewer the escape is
        // dropped. The byte goes through byte(), so it can itself be a dropped fallback character.
        if (c == '\'') {
            int v = 0;
            int digits = 0;
            while (digits < 2 && pos_ < n) {
                const int d = hexDigit(in_[pos_]);
                if (d < 0)
                    break;
                v = v * 16 + d;
                ++pos_;
                ++digits;
            }
            if (digits == 2)
                byte(char(v));
            return;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}': byte(c); break;
        case '~': textChar(QChar(0x00A0)); break;
        case '_': textChar(QChar(0x2011)); break;
        // \* marks the next control word as an optional destination. Returning here keeps starred_
        // set for that word.
        case '*': starred_ = true; return;
        case '\r':
        // A backslash before a raw line break is a paragraph mark.
        case '\n': paragraph(); break;
        case '|':
        case ':':
        case '-':
        default: break;
        }
        // Any other control symbol between \* and a word cancels the mark.
        starred_ = false;
    }

    void controlWord(const QByteArray& w, bool hasParam, int p)
    {
        // starred_ is consumed here, so it affects only this one word.
        const bool starred = starred_;
        starred_ = false;
        GroupState& g = top();

        if (w == "bin") {
            // Binary data: skip exactly its length.
            flushBytes();
            const qsizetype len = hasParam && p > 0 ? p : 0;
            pos_ = std::min(in_.size(), pos_ + len);
            return;
        }
        // Starred destinations are skipped whole unless they are \fldrslt, whose text is what a
        // field shows.
        if (isSkippedDestination(w) || (starred && w != "fldrslt")) {
            flushBytes();
            g.dest = Dest::Skip;
            return;
        }
        if (w == "fonttbl") {
            flushBytes();
            g.dest = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            flushBytes();
            g.dest = Dest::ColorTable;
            colorStarted_ = false;
            return;
        }

        if (g.dest == Dest::FontTable) {
            if (w == "f") {
                commitFont();
                fontId_ = p;
            } else if (w == "fcharset") {
                fontCodePage_ = codePageOfCharset(p);
            } else if (w == "cpg") {
                fontCodePage_ = p;
            } else if (w == "u") {
                unicode(p);
            }
            return;
        }
        if (g.dest == Dest::ColorTable) {
            // Components are clamped to 0–255. byte() ends an entry at ';'.
            const int v = std::clamp(p, 0, 255);
            if (w == "red") {
                color_.setRed(v);
                colorStarted_ = true;
            } else if (w == "green") {
                color_.setGreen(v);
                colorStarted_ = true;
            } else if (w == "blue") {
                color_.setBlue(v);
                colorStarted_ = true;
            }
            return;
        }
        if (g.dest == Dest::Skip)
            return;

        // All words from here on apply only outside skipped, font-table and colour-table
        // destinations.
        if (w == "ansicpg") {
            docCodePage_ = p;
        } else if (w == "uc") {
            g.uc = std::clamp(p, 0, 10);
        } else if (w == "u") {
            unicode(p);
        } else if (w == "par" || w == "sect") {
            paragraph();
        } else if (w == "line") {
            textChar(QChar(0x2028));
        } else if (w == "tab") {
            textChar(QLatin1Char('\t'));
        } else if (w == "emdash") {
            textChar(QChar(0x2014));
        } else if (w == "endash") {
            textChar(QChar(0x2013));
        } else if (w == "bullet") {
            textChar(QChar(0x2022));
        } else if (w == "lquote") {
            textChar(QChar(0x2018));
        } else if (w == "rquote") {
            textChar(QChar(0x2019));
        } else if (w == "ldblquote") {
            textChar(QChar(0x201C));
        } else if (w == "rdblquote") {
            textChar(QChar(0x201D));
        } else if (w == "pard") {
            // \pard resets alignment only; character formatting carries on.
            flushBytes();
            align_ = Qt::AlignLeft;
        } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
            flushBytes();
            align_ = w == "qc" ? Qt::AlignHCenter : w == "qr" ? Qt::AlignRight : w == "qj" ? Qt::AlignJustify : Qt::AlignLeft;
        } else {
            formatWord(g, w, hasParam, p);
        }
    }

    void formatWord(GroupState& g, const QByteArray& w, bool hasParam, int p)
    {
        // \b and \b1 switch a property on and \b0 switches it off.
        const bool on = !hasParam || p != 0;
        QTextCharFormat f = g.fmt;
        int codePage = g.codePage;
        // \cfN and \highlightN index the colour table, whose entry 0 is "automatic".
        const bool knownColor = p > 0 && p < colors_.size() && colors_[p].isValid();
        if (w == "plain") {
            f = QTextCharFormat();
            codePage = 0;
        } else if (w == "b") {
            f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        } else if (w == "i") {
            f.setFontItalic(on);
        } else if (w == "ul" || w == "uldb" || w == "ulw" || w == "ulth" || w == "ulthd" || w == "ulthdash"
                   || w == "ulthdashd" || w == "ulthdashdd" || w == "ulthldash" || w == "ulldash" || w == "ulhwave"
                   || w == "ululdbwave") {
            // Underline kinds Qt cannot draw are read as a single underline.
            f.setUnderlineStyle(on ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
        } else if (w == "uld" || w == "uldash" || w == "uldashd" || w == "uldashdd" || w == "ulwave") {
            const QTextCharFormat::UnderlineStyle style = w == "uld"       ? QTextCharFormat::DotLine
                                                          : w == "uldash"  ? QTextCharFormat::DashUnderline
                                                          : w == "uldashd" ? QTextCharFormat::DashDotLine
                                                          : w == "uldashdd" ? QTextCharFormat::DashDotDotLine
                                                                             : QTextCharFormat::WaveUnderline;
            f.setUnderlineStyle(on ? style : QTextCharFormat::NoUnderline);
        } else if (w == "ulnone") {
            f.setUnderlineStyle(QTextCharFormat::NoUnderline);
        } else if (w == "super" || w == "sub") {
            f.setVerticalAlignment(!on ? QTextCharFormat::AlignNormal
                                   : w == "super" ? QTextCharFormat::AlignSuperScript
                                                  : QTextCharFormat::AlignSubScript);
        } else if (w == "nosupersub") {
            f.setVerticalAlignment(QTextCharFormat::AlignNormal);
        } else if (w == "caps" || w == "scaps") {
            // Switching one capitalization off clears it only while it is the active mode, so
            // \caps0 leaves small caps alone.
            if (on)
                f.setFontCapitalization(w == "caps" ? QFont::AllUppercase : QFont::SmallCaps);
            else if (f.fontCapitalization() == (w == "caps" ? QFont::AllUppercase : QFont::SmallCaps))
                f.setFontCapitalization(QFont::MixedCase);
        } else if (w == "strike" || w == "striked") {
            f.setFontStrikeOut(on);
        } else if (w == "f") {
            const auto it = fonts_.constFind(p);
            if (it != fonts_.cend()) {
                f.setFontFamilies({it->name});
                codePage = it->codePage;
            }
        } else if (w == "fs") {
            // \fs counts half-points, so \fs24 gives 12 pt. Zero, negative values or values above
            // 3276 are ignored.
            if (p > 0 && p <= 3276)
                f.setFontPointSize(p / 2.0);
        } else if (w == "cf") {
            if (knownColor)
                f.setForeground(colors_[p]);
            else
                f.clearProperty(QTextFormat::ForegroundBrush);
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            if (knownColor)
                f.setBackground(colors_[p]);
            else
                f.clearProperty(QTextFormat::BackgroundBrush);
        } else {
            return; // unknown control words are ignored
        }
        // Flushing only on a real change keeps runs long and decodes each byte with the code page
        // it was read under.
        if (f != g.fmt || codePage != g.codePage) {
            // Bytes read so far belong to the old font and its code page.
            flushBytes();
            g.fmt = f;
            g.codePage = codePage;
        }
    }

    void unicode(int p)
    {
        flushBytes();
        int u = p < 0 ? p + 65536 : p;
        if (u < 0 || u > 0xFFFF)
            u = 0xFFFD;
        textChar(QChar(char16_t(u)));
        // The next uc items are fallback for readers without Unicode and are dropped. An item can
        // be a raw byte, a \'hh escape or a control word.
        skip_ = top().uc;
    }

    void byte(char c)
    {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        // Bytes inside overflowed groups are ignored like skipped ones.
        const Dest d = overflow_ > 0 ? Dest::Skip : top().dest;
        if (d == Dest::Skip)
            return;
        if (d == Dest::ColorTable) {
            if (c == ';') {
                // An entry with no component gives an invalid colour, which formatWord treats as
                // unknown. The leading ';' of a table is read this way as automatic colour 0.
                colors_.append(colorStarted_ ? color_ : QColor());
                // Components that the next entry does not name stay zero.
                color_ = QColor(0, 0, 0);
                colorStarted_ = false;
            }
            return;
        }
        if (d == Dest::FontTable) {
            if (c == ';')
                commitFont();
            else
                fontBytes_ += c;
            return;
        }
        pendingBytes_ += c;
    }

    void commitFont()
    {
        // fontId_ -1 means no entry is open, for example at a second ';' or at the first \f, so
        // nothing is stored. A repeated id replaces the earlier entry.
        if (fontId_ >= 0) {
            QString name = decodeCodePage(fontBytes_, fontCodePage_ ? fontCodePage_ : docCodePage_);
            name = fontName_ + name;
            // The stored code page stays 0 when the font named none, so text in that font uses the
            // document's code page.
            fonts_.insert(fontId_, FontEntry{name.trimmed(), fontCodePage_});
        }
        fontId_ = -1;
        fontCodePage_ = 0;
        fontBytes_.clear();
        fontName_.clear();
    }

    // A character reached outside the byte stream (\uN, \tab, ...).
    void textChar(QChar ch)
    {
        flushBytes();
        const Dest d = overflow_ > 0 ? Dest::Skip : top().dest;
        if (d == Dest::FontTable) {
            fontName_ += decodeCodePage(fontBytes_, fontCodePage_ ? fontCodePage_ : docCodePage_);
            fontBytes_.clear();
            fontName_ += ch;
            return;
        }
        if (d != Dest::Text)
            return;
        appendText(QString(ch));
    }

    void flushBytes()
    {
        if (pendingBytes_.isEmpty())
            return;
        // Uses the group's font code page, or else the document's, which stays 1252 until \ansicpg
        // sets it.
        const int cp = top().codePage ? top().codePage : docCodePage_;
        const QByteArray bytes = pendingBytes_;
        pendingBytes_.clear();
        appendText(decodeCodePage(bytes, cp));
    }

    void appendText(const QString& s)
    {
        if (s.isEmpty())
            return;
        if (stopAtText_) {
            // In StopAtText mode nothing is inserted. The first non-space text sets textFound_,
            // which ends run().
            if (std::any_of(s.cbegin(), s.cend(), [](QChar c) { return !c.isSpace(); }))
                textFound_ = true;
            return;
        }
        const QTextCharFormat& f = top().fmt;
        // Consecutive text with an equal format builds one run, inserted by a single insertText.
        if (!runText_.isEmpty() && f != runFormat_)
            flushText();
        if (runText_.isEmpty())
            runFormat_ = f;
        runText_ += s;
    }

    void flushText()
    {
        if (runText_.isEmpty())
            return;
        // Blocks for earlier paragraph marks are created only now that text follows them.
        materialiseParagraphs();
        applyAlignment();
        // Surrogate halves that arrived as separate \uN pairs are already adjacent here.
        cursor_.insertText(runText_, runFormat_);
        runText_.clear();
    }

    void paragraph()
    {
        flushBytes();
        // Paragraph marks inside skipped, table or overflowed groups are ignored.
        if (!inText())
            return;
        flushText();
        materialiseParagraphs();
        // Sets the closing paragraph's alignment to align_ at its mark, before a following \pard
        // can change it.
        applyAlignment();
        ++pendingParagraphs_;
    }

    // Paragraph marks become blocks only when something follows them, so the mark
    // that ends the last paragraph adds no empty line.
    void materialiseParagraphs()
    {
        // For example, "a\par b\par" gives two blocks. The first mark becomes a block when b
        // arrives; the second is still pending when reading ends and is never inserted.
        for (; pendingParagraphs_ > 0; --pendingParagraphs_) {
            QTextBlockFormat bf;
            bf.setAlignment(align_);
            cursor_.insertBlock(bf, QTextCharFormat());
        }
    }

    void applyAlignment()
    {
        if (cursor_.blockFormat().alignment() != align_) {
            QTextBlockFormat bf = cursor_.blockFormat();
            bf.setAlignment(align_);
            cursor_.setBlockFormat(bf);
        }
    }

    const QByteArray& in_;
    QTextCursor cursor_;
    qsizetype pos_ = 0;
    QList<GroupState> stack_;
    qsizetype overflow_ = 0; // groups opened beyond kMaxDepth, read as skipped
    int skip_ = 0;           // fallback characters still to drop after \uN
    bool starred_ = false;
    int docCodePage_ = 1252;
    Qt::Alignment align_ = Qt::AlignLeft;
    // Paragraph marks read but not yet turned into blocks.
    int pendingParagraphs_ = 0;

    QHash<int, FontEntry> fonts_;
    int fontId_ = -1;
    int fontCodePage_ = 0;
    QByteArray fontBytes_;
    QString fontName_;

    QList<QColor> colors_;
    QColor color_{0, 0, 0};
    bool colorStarted_ = false;

    QByteArray pendingBytes_;
    QString runText_;
    QTextCharFormat runFormat_;

    bool stopAtText_ = false;
    bool textFound_ = false;
};

} // namespace

// Leaves doc untouched and returns false when the bytes are not RTF. Otherwise it clears doc and
// fills it with undo switched off, so the load adds no undo step, then restores the earlier undo
// setting.
bool ReadRtf(const QByteArray& bytes, QTextDocument& doc)
{
    if (!LooksLikeRtf(bytes))
        return false;
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    {
        RtfReader reader(bytes, doc);
        reader.run();
    }
    doc.setUndoRedoEnabled(undo);
    return true;
}

namespace {

// A note that is not RTF: UTF-8 when valid, else GBK.
QString DecodePlainNote(const QByteArray& bytes)
{
    // The whole input is decoded in one stateless call, and any invalid UTF-8 sets hasError. Empty
    // input counts as valid and gives empty text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = DecodeGbk(bytes);
    return text;
}

} // namespace

// Either branch replaces the document's content without leaving an undo step.
void LoadNoteDocument(const QByteArray& bytes, QTextDocument& doc)
{
    if (ReadRtf(bytes, doc))
        return;
    const QString text = DecodePlainNote(bytes);
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.setPlainText(text);
    doc.setUndoRedoEnabled(undo);
}

// True when the note holds any non-space character. For RTF, only text that would reach a document
// counts, not formatting, tables or skipped destinations. The reader stops at the first such
// character and fills only a throwaway document.
bool NoteHasText(const QByteArray& bytes)
{
    if (LooksLikeRtf(bytes)) {
        QTextDocument scratch;
        RtfReader reader(bytes, scratch);
        reader.StopAtText();
        reader.run();
        return reader.TextFound();
    }
    const QString text = DecodePlainNote(bytes);
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

} // namespace platform
