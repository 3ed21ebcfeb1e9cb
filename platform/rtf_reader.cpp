// Reading RTF into a QTextDocument: what the writer writes and what a Windows
// rich-edit control writes, and damaged input as far as it makes sense; and
// loading a stored note, RTF or plain text.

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

bool LooksLikeRtf(const QByteArray& bytes)
{
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

namespace {

enum class Destination { Text, Skip, FontTable, ColorTable };

struct GroupState {
    Destination Dest = Destination::Text;
    QTextCharFormat Format;
    int FallbackChars = 1; // after \uN (\ucN)
    int CodePage = 0;      // of the current font; 0 = the document's
};

struct FontEntry {
    QString Name;
    int CodePage = 0;
};

int CodePageOfCharset(int charset)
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

// Turns raw bytes into text for a code page. Code page 0 uses the same decoder as 1252, and any
// other number goes by name to DecodeCharset as "CP" plus the number, so 1251 gives "CP1251".
QString DecodeCodePage(const QByteArray& bytes, int codePage)
{
    switch (codePage) {
    case 936: return DecodeGbk(bytes);
    case 65001: return QString::fromUtf8(bytes);
    case 0:
    case 1252: return DecodeCharset(bytes, "CP1252");
    default: return DecodeCharset(bytes, ("CP" + QByteArray::number(codePage)).constData());
    }
}

// Gives the value of one hex digit in either case, or -1 for anything else, which ends a \'hh
// escape early.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A destination word makes its group Skip, and nested groups copy that state, so nothing inside
// reaches the text. "fldinst" and "result" are listed, so a field keeps only its \fldrslt text.
bool IsSkippedDestination(const QByteArray& w)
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

// Reads RTF in one pass with a stack of group states. Text bytes wait undecoded until the font or
// group changes, and then become runs of equal format. Paragraph marks are counted and become
// blocks only when more text follows.
class RtfReader {
public:
    // Without a document the reader only looks at the text (StopAtText, CollectText).
    RtfReader(const QByteArray& bytes, QTextDocument* doc) : FIn(bytes), FCursor(doc ? QTextCursor(doc) : QTextCursor()) {}

    // The loop ends early once StopAtText has seen visible text. The final flushes push out held
    // bytes and the last run, but pending paragraph marks are never materialised, which is how the
    // trailing \par adds no empty block.
    void Run()
    {
        // The bottom group holds the document defaults, and EndGroup never pops it, so Top()
        // always has a group.
        FStack.append(GroupState{});
        // i aliases FPos, so Control and ControlWord, which advance FPos themselves (as \bin
        // does), move this loop too.
        qsizetype& i = FPos;
        const qsizetype n = FIn.size();
        while (i < n && !FTextFound) {
            const char c = FIn[i];
            if (c == '{') {
                ++i;
                // Bytes read so far are decoded in the old group's code page before the new group
                // can change it.
                FlushBytes();
                FSkip = 0;
                // Past MaxDepth the group is only counted. InText and Byte treat everything as
                // skipped until matching '}'s bring FOverflow back to zero.
                if (FStack.size() < MaxDepth)
                    FStack.append(FStack.last());
                else
                    ++FOverflow;
            } else if (c == '}') {
                ++i;
                FlushBytes();
                FSkip = 0;
                EndGroup();
            } else if (c == '\\') {
                ++i;
                Control();
            } else if (c == '\r' || c == '\n') {
                ++i;
            } else {
                ++i;
                Byte(c);
            }
        }
        FlushBytes();
        FlushText();
    }

    // Reads only until the first text character that is not white space, and
    // builds no document.
    void StopAtText() { FStopAtText = true; }
    bool TextFound() const { return FTextFound; }
    // Collects the text into out, a line feed between paragraphs, and builds no
    // document.
    void CollectText(QString* out) { FPlain = out; }

private:
    static constexpr qsizetype MaxDepth = 256;

    GroupState& Top() { return FStack.last(); }
    bool InText() const { return FOverflow == 0 && FStack.last().Dest == Destination::Text; }

    // Overflow groups close first, so the stack pops only groups it pushed. When the font table's
    // own group closes, its last entry is committed even without a ';'.
    void EndGroup()
    {
        if (FOverflow > 0) {
            --FOverflow;
            return;
        }
        if (FStack.size() <= 1)
            return; // unbalanced closing brace: ignore it
        const GroupState leaving = FStack.takeLast();
        if (leaving.Dest == Destination::FontTable && Top().Dest != Destination::FontTable)
            CommitFont();
    }

    // Called after a backslash: reads a control word with an optional signed number, a \'hh
    // escape, or a control symbol.
    void Control()
    {
        const qsizetype n = FIn.size();
        if (FPos >= n)
            return; // truncated escape at the end
        const char c = FIn[FPos];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            const qsizetype start = FPos;
            while (FPos < n && ((FIn[FPos] >= 'a' && FIn[FPos] <= 'z') || (FIn[FPos] >= 'A' && FIn[FPos] <= 'Z')))
                ++FPos;
            // The word is cut to 32 letters, so a longer run of letters matches no known word.
            const QByteArray word = FIn.mid(start, std::min<qsizetype>(FPos - start, 32));
            bool hasParam = false;
            bool negative = false;
            long long value = 0;
            // A '-' belongs to the number only when a digit follows it.
            if (FPos < n && FIn[FPos] == '-' && FPos + 1 < n && FIn[FPos + 1] >= '0' && FIn[FPos + 1] <= '9') {
                negative = true;
                ++FPos;
            }
            while (FPos < n && FIn[FPos] >= '0' && FIn[FPos] <= '9') {
                hasParam = true;
                // For example, \fs99999999999 reads as INT_MAX, which then fails the size range in
                // FormatWord and is ignored.
                value = std::min<long long>(value * 10 + (FIn[FPos] - '0'), INT_MAX); // saturate
                ++FPos;
            }
            // One space after a control word is its delimiter, not text.
            if (FPos < n && FIn[FPos] == ' ')
                ++FPos;
            const int param = int(negative ? -value : value);
            // While fallback characters are owed, a whole control word counts as one and is
            // dropped. \bin is the exception, because its data would otherwise be read as text.
            if (FSkip > 0) {
                --FSkip;
                if (word != "bin")
                    return;
            }
            ControlWord(word, hasParam, param);
            return;
        }
        ++FPos;
        // Exactly two hex digits are needed, and fewer drop the escape. The byte goes through
        // Byte, so it counts as one fallback character and is decoded together with neighbouring
        // bytes; a two-byte character written as \'hh\'hh stays whole.
        if (c == '\'') {
            int v = 0;
            int digits = 0;
            while (digits < 2 && FPos < n) {
                const int d = HexDigit(FIn[FPos]);
                if (d < 0)
                    break;
                v = v * 16 + d;
                ++FPos;
                ++digits;
            }
            if (digits == 2)
                Byte(char(v));
            return;
        }
        if (FSkip > 0) {
            --FSkip;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}': Byte(c); break;
        case '~': TextChar(QChar(0x00A0)); break;
        case '_': TextChar(QChar(0x2011)); break;
        // \* applies only to the next control word: every other symbol clears it below, and
        // ControlWord clears it on entry.
        case '*': FStarred = true; return;
        case '\r':
        case '\n': Paragraph(); break;
        case '|':
        case ':':
        case '-':
        default: break;
        }
        FStarred = false;
    }

    // \bin and destination words are tested first, so they act in any group. Words inside the font
    // and colour tables are read only for those tables, and formatting words apply only outside
    // Skip groups.
    void ControlWord(const QByteArray& w, bool hasParam, int p)
    {
        const bool starred = FStarred;
        FStarred = false;
        GroupState& g = Top();

        if (w == "bin") {
            // Binary data: skip exactly its length.
            FlushBytes();
            // A missing or non-positive length skips nothing, and FPos is capped at the end of the
            // input.
            const qsizetype len = hasParam && p > 0 ? p : 0;
            FPos = std::min(FIn.size(), FPos + len);
            return;
        }
        // \*\fldrslt is let through, so a field's result text, such as a link's text, appears.
        if (IsSkippedDestination(w) || (starred && w != "fldrslt")) {
            FlushBytes();
            g.Dest = Destination::Skip;
            return;
        }
        if (w == "fonttbl") {
            FlushBytes();
            g.Dest = Destination::FontTable;
            return;
        }
        if (w == "colortbl") {
            FlushBytes();
            g.Dest = Destination::ColorTable;
            // An entry with no colour word before its ';' reads as the automatic colour.
            FColorStarted = false;
            return;
        }

        if (g.Dest == Destination::FontTable) {
            // \fN starts a new entry, first committing the previous one in case it had no ';'.
            if (w == "f") {
                CommitFont();
                FFontId = p;
            } else if (w == "fcharset") {
                FFontCodePage = CodePageOfCharset(p);
            } else if (w == "cpg") {
                FFontCodePage = p;
            } else if (w == "u") {
                Unicode(p);
            }
            return;
        }
        if (g.Dest == Destination::ColorTable) {
            // Components are clamped, so \red300 reads as 255.
            const int v = std::clamp(p, 0, 255);
            if (w == "red") {
                FColor.setRed(v);
                FColorStarted = true;
            } else if (w == "green") {
                FColor.setGreen(v);
                FColorStarted = true;
            } else if (w == "blue") {
                FColor.setBlue(v);
                FColorStarted = true;
            }
            return;
        }
        if (g.Dest == Destination::Skip)
            return;

        // The document code page decodes bytes whenever the current font gives none; until
        // \ansicpg appears it is 1252.
        if (w == "ansicpg") {
            FDocCodePage = p;
        } else if (w == "uc") {
            g.FallbackChars = std::clamp(p, 0, 10);
        } else if (w == "u") {
            Unicode(p);
        } else if (w == "par" || w == "sect") {
            Paragraph();
        } else if (w == "line") {
            // \line is a line separator inside the paragraph, not a new block.
            TextChar(QChar(0x2028));
        } else if (w == "tab") {
            TextChar(QLatin1Char('\t'));
        } else if (w == "emdash") {
            TextChar(QChar(0x2014));
        } else if (w == "endash") {
            TextChar(QChar(0x2013));
        } else if (w == "bullet") {
            TextChar(QChar(0x2022));
        } else if (w == "lquote") {
            TextChar(QChar(0x2018));
        } else if (w == "rquote") {
            TextChar(QChar(0x2019));
        } else if (w == "ldblquote") {
            TextChar(QChar(0x201C));
        } else if (w == "rdblquote") {
            TextChar(QChar(0x201D));
        } else if (w == "pard") {
            // FAlign belongs to the reader, not to a group, so it outlives group ends; \pard
            // resets only alignment, the one paragraph property kept.
            FlushBytes();
            FAlign = Qt::AlignLeft;
        } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
            FlushBytes();
            // FAlign is read when text is flushed and when a paragraph mark ends a block, so the
            // last alignment word before either wins for that block.
            FAlign = w == "qc" ? Qt::AlignHCenter : w == "qr" ? Qt::AlignRight : w == "qj" ? Qt::AlignJustify : Qt::AlignLeft;
        } else {
            FormatWord(g, w, hasParam, p);
        }
    }

    // Works on a copy and installs it only when format or code page changed, after flushing bytes
    // under the old ones.
    void FormatWord(GroupState& g, const QByteArray& w, bool hasParam, int p)
    {
        // A word without a number, or with a nonzero one, turns on; \b0 turns off.
        const bool on = !hasParam || p != 0;
        QTextCharFormat f = g.Format;
        int codePage = g.CodePage;
        // \cfN and \highlightN index the colour table, whose entry 0 is "automatic".
        const bool knownColor = p > 0 && p < FColors.size() && FColors[p].isValid();
        if (w == "plain") {
            // \plain resets to default formatting and to the document code page.
            f = QTextCharFormat();
            codePage = 0;
        } else if (w == "b") {
            f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        } else if (w == "i") {
            f.setFontItalic(on);
        } else if (w == "ul" || w == "uldb" || w == "ulw" || w == "ulth" || w == "ulthd" || w == "ulthdash"
                   || w == "ulthdashd" || w == "ulthdashdd" || w == "ulthldash" || w == "ulldash" || w == "ulhwave"
                   || w == "ululdbwave") {
            // Underline styles Qt cannot draw read as a single underline.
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
            // Turning one kind off clears capitals only when that kind is set, so \caps0 keeps
            // small capitals.
            if (on)
                f.setFontCapitalization(w == "caps" ? QFont::AllUppercase : QFont::SmallCaps);
            else if (f.fontCapitalization() == (w == "caps" ? QFont::AllUppercase : QFont::SmallCaps))
                f.setFontCapitalization(QFont::MixedCase);
        } else if (w == "strike" || w == "striked") {
            f.setFontStrikeOut(on);
        } else if (w == "f") {
            // An unknown font number changes nothing.
            const auto it = FFonts.constFind(p);
            if (it != FFonts.cend()) {
                f.setFontFamilies({it->Name});
                codePage = it->CodePage;
            }
        } else if (w == "fs") {
            // The value is in half-points: \fs21 gives 10.5 points. Outside 1..3276 the size stays
            // as it was.
            if (p > 0 && p <= 3276)
                f.setFontPointSize(p / 2.0);
        } else if (w == "cf") {
            // \cf0 (automatic), or an index past the colour table, clears the colour instead of
            // setting one.
            if (knownColor)
                f.setForeground(FColors[p]);
            else
                f.clearProperty(QTextFormat::ForegroundBrush);
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            if (knownColor)
                f.setBackground(FColors[p]);
            else
                f.clearProperty(QTextFormat::BackgroundBrush);
        } else {
            return; // unknown control words are ignored
        }
        if (f != g.Format || codePage != g.CodePage) {
            // Bytes read so far belong to the old font and its code page.
            FlushBytes();
            g.Format = f;
            g.CodePage = codePage;
        }
    }

    void Unicode(int p)
    {
        FlushBytes();
        int u = p < 0 ? p + 65536 : p;
        if (u < 0 || u > 0xFFFF)
            u = 0xFFFD;
        TextChar(QChar(char16_t(u)));
        FSkip = Top().FallbackChars;
    }

    // The colour table uses only ';' here, since components come from control words. Text bytes
    // wait in FPendingBytes undecoded, because one multi-byte character may arrive as several
    // bytes.
    void Byte(char c)
    {
        if (FSkip > 0) {
            --FSkip;
            return;
        }
        const Destination d = FOverflow > 0 ? Destination::Skip : Top().Dest;
        if (d == Destination::Skip)
            return;
        if (d == Destination::ColorTable) {
            if (c == ';') {
                // An entry with no components is stored as an invalid colour, which keeps
                // positions equal to \cfN numbers; the writer's leading ';' makes entry 0 this
                // automatic colour.
                FColors.append(FColorStarted ? FColor : QColor());
                FColor = QColor(0, 0, 0);
                FColorStarted = false;
            }
            return;
        }
        if (d == Destination::FontTable) {
            if (c == ';')
                CommitFont();
            else
                FFontBytes += c;
            return;
        }
        FPendingBytes += c;
    }

    void CommitFont()
    {
        if (FFontId >= 0) {
            QString name = DecodeCodePage(FFontBytes, FFontCodePage ? FFontCodePage : FDocCodePage);
            name = FFontName + name;
            FFonts.insert(FFontId, FontEntry{name.trimmed(), FFontCodePage});
        }
        FFontId = -1;
        FFontCodePage = 0;
        FFontBytes.clear();
        FFontName.clear();
    }

    // A character reached outside the byte stream (\uN, \tab, ...).
    void TextChar(QChar ch)
    {
        FlushBytes();
        const Destination d = FOverflow > 0 ? Destination::Skip : Top().Dest;
        if (d == Destination::FontTable) {
            FFontName += DecodeCodePage(FFontBytes, FFontCodePage ? FFontCodePage : FDocCodePage);
            FFontBytes.clear();
            FFontName += ch;
            return;
        }
        if (d != Destination::Text)
            return;
        AppendText(QString(ch));
    }

    // Decodes with the top group's code page at flush time, which is why each step that may change
    // the group or font flushes first.
    void FlushBytes()
    {
        if (FPendingBytes.isEmpty())
            return;
        const int cp = Top().CodePage ? Top().CodePage : FDocCodePage;
        const QByteArray bytes = FPendingBytes;
        FPendingBytes.clear();
        AppendText(DecodeCodePage(bytes, cp));
    }

    void AppendText(const QString& s)
    {
        if (s.isEmpty())
            return;
        // In search mode nothing is stored; one visible character sets FTextFound, which stops
        // Run.
        if (FStopAtText) {
            if (HasVisibleText(s))
                FTextFound = true;
            return;
        }
        if (FPlain) {
            // Paragraph marks count only when something follows them, as in the document.
            for (; FPendingParagraphs > 0; --FPendingParagraphs)
                *FPlain += QLatin1Char('\n');
            *FPlain += s;
            return;
        }
        // Consecutive text of one format is joined into a run and inserted with a single
        // insertText.
        const QTextCharFormat& f = Top().Format;
        if (!FRunText.isEmpty() && f != FRunFormat)
            FlushText();
        if (FRunText.isEmpty())
            FRunFormat = f;
        FRunText += s;
    }

    // Pending paragraph marks become blocks before the text, so a block exists only when text
    // follows its mark.
    void FlushText()
    {
        if (FRunText.isEmpty())
            return;
        MaterialiseParagraphs();
        ApplyAlignment();
        // Surrogate halves that arrived as separate \uN pairs are already adjacent here.
        FCursor.insertText(FRunText, FRunFormat);
        FRunText.clear();
    }

    // The order is: held bytes, then the run into the current block, then that block's alignment,
    // then the mark is counted.
    void Paragraph()
    {
        FlushBytes();
        // Looking for text only, no block is built: a paragraph mark is white space.
        if (FStopAtText || !InText())
            return;
        if (FPlain) {
            ++FPendingParagraphs;
            return;
        }
        FlushText();
        MaterialiseParagraphs();
        ApplyAlignment();
        ++FPendingParagraphs;
    }

    // Paragraph marks become blocks only when something follows them, so the mark
    // that ends the last paragraph adds no empty line.
    void MaterialiseParagraphs()
    {
        // Each block takes the current FAlign; "a\par\par b" leaves two marks, giving an empty
        // block between a and b.
        for (; FPendingParagraphs > 0; --FPendingParagraphs) {
            QTextBlockFormat bf;
            bf.setAlignment(FAlign);
            FCursor.insertBlock(bf, QTextCharFormat());
        }
    }

    // Sets the alignment of the block holding the cursor, only when it differs.
    void ApplyAlignment()
    {
        if (FCursor.blockFormat().alignment() != FAlign) {
            QTextBlockFormat bf = FCursor.blockFormat();
            bf.setAlignment(FAlign);
            FCursor.setBlockFormat(bf);
        }
    }

    const QByteArray& FIn;
    QTextCursor FCursor;
    qsizetype FPos = 0;
    QList<GroupState> FStack;
    // MaxDepth caps the stack, so deep nesting costs no more memory.
    qsizetype FOverflow = 0; // groups opened beyond MaxDepth, read as skipped
    int FSkip = 0;           // fallback characters still to drop after \uN
    bool FStarred = false;
    int FDocCodePage = 1252;
    Qt::Alignment FAlign = Qt::AlignLeft;
    // Paragraph marks seen but not yet turned into blocks or line feeds.
    int FPendingParagraphs = 0;

    QHash<int, FontEntry> FFonts;
    int FFontId = -1;
    // The code page from \fcharset or \cpg, whichever came last in the entry.
    int FFontCodePage = 0;
    QByteArray FFontBytes;
    QString FFontName;

    // Indexed by \cfN and \highlightN, from entry 0.
    QList<QColor> FColors;
    QColor FColor{0, 0, 0};
    bool FColorStarted = false;

    QByteArray FPendingBytes;
    QString FRunText;
    QTextCharFormat FRunFormat;

    bool FStopAtText = false;
    bool FTextFound = false;
    QString* FPlain = nullptr;
};

} // namespace

// Clears and reads with undo recording off, so loading adds no undo step, then restores the
// previous setting.
bool ReadRtf(const QByteArray& bytes, QTextDocument& doc)
{
    if (!LooksLikeRtf(bytes))
        return false;
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    {
        RtfReader reader(bytes, &doc);
        reader.Run();
    }
    doc.setUndoRedoEnabled(undo);
    return true;
}

namespace {

// A note that is not RTF: UTF-8 when valid, else GBK.
QString DecodePlainNote(const QByteArray& bytes)
{
    // A stateless decoder reports any invalid sequence through hasError, and then the whole note
    // is decoded as GBK. Empty bytes are valid UTF-8 and give empty text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = DecodeGbk(bytes);
    return text;
}

} // namespace

void LoadNoteDocument(const QByteArray& bytes, QTextDocument& doc)
{
    // ReadRtf returns false only for bytes that do not look like RTF, before touching the
    // document, so the plain-text path replaces the content.
    if (ReadRtf(bytes, doc))
        return;
    const QString text = DecodePlainNote(bytes);
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.setPlainText(text);
    doc.setUndoRedoEnabled(undo);
}

bool NoteHasText(const QByteArray& bytes)
{
    // For RTF, the reader stops at the first visible character, so a note with text near its start
    // costs only a short scan.
    if (LooksLikeRtf(bytes)) {
        RtfReader reader(bytes, nullptr);
        reader.StopAtText();
        reader.Run();
        return reader.TextFound();
    }
    return HasVisibleText(DecodePlainNote(bytes));
}

QString NotePlainText(const QByteArray& bytes)
{
    QString text;
    if (LooksLikeRtf(bytes)) {
        RtfReader reader(bytes, nullptr);
        reader.CollectText(&text);
        reader.Run();
    } else {
        text = DecodePlainNote(bytes);
        // CR LF and lone CR become line feeds first: "a\r\nb\rc" gives three lines.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    // As QTextDocument::toPlainText gives it: line breaks inside a paragraph
    // and paragraph separators as line feeds, no-break spaces as blanks.
    for (QChar& c : text) {
        if (c == QChar(0x2028) || c == QChar(0x2029))
            c = QLatin1Char('\n');
        else if (c == QChar(0x00A0))
            c = QLatin1Char(' ');
    }
    return text;
}

// QChar::isSpace counts blanks, tabs, line and paragraph separators and no-break spaces as white
// space; empty text gives false.
bool HasVisibleText(QStringView text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

} // namespace platform
