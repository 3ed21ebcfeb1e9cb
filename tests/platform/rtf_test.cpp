/*
 * Tests the RTF writer and reader in platform/rtf. WriteRtf turns a QTextDocument into RTF bytes,
 * and LoadNoteDocument fills a document from RTF or from plain UTF-8 or GBK text. The tests
 * compare documents before and after a round trip through helpers that flatten them: rawText joins
 * paragraphs, styled lists each character with its stored format, and shown lists each character
 * with the format it resolves to. The samples also cover RTF from other programs and truncated,
 * unbalanced or oversized input.
 */
#include "platform/rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// One character of a document with the formatting a note keeps.
struct StyledChar {
    QChar ch;
    QString family;
    double pointSize;
    bool bold, italic, underline, strike;
    QRgb color; // 0 when none is set
    // The defaulted == compares every member, so pointSize must match exactly.
    friend bool operator==(const StyledChar&, const StyledChar&) = default;
};

// Emits one record per UTF-16 unit, so an emoji counts as two. Between paragraphs it adds a '\n'
// record with an empty format, so the vector lines up index for index with rawText.
std::vector<StyledChar> styled(const QTextDocument& doc)
{
    std::vector<StyledChar> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Only the first family is kept; value(0) gives an empty string when no family is set.
            const QStringList fam = f.fontFamilies().toStringList();
            // Black is qRgb(0,0,0) = 0xFF000000 because of its alpha, so it stays distinct from
            // the 0 that means no colour.
            const QRgb color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().rgb() : 0;
            for (const QChar c : it.fragment().text())
                out.push_back({c, fam.value(0), f.fontPointSize(), f.fontWeight() >= QFont::Bold, f.fontItalic(),
                               f.fontUnderline(), f.fontStrikeOut(), color});
        }
        if (b.next().isValid())
            out.push_back({QChar('\n'), {}, 0, false, false, false, false, 0});
    }
    return out;
}

// The paragraphs joined by '\n', line separators and no-break spaces kept as they are.
QString rawText(const QTextDocument& doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(QLatin1Char('\n'));
}

QString text(const QByteArray& rtf)
{
    QTextDocument doc;
    // Reads into a fresh document, so the result holds only what the input gives.
    platform::LoadNoteDocument(rtf, doc);
    return rawText(doc);
}

TEST(Rtf, RoundTripKeepsTextAndCharacterFormatting)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("普通 "));
    QTextCharFormat red;
    red.setForeground(QColor(0xFF, 0, 0));
    c.insertText(QStringLiteral("红色"), red);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies({QStringLiteral("黑体")});
    bold.setFontPointSize(14);
    c.insertText(QStringLiteral("粗体"), bold);
    QTextCharFormat mixed;
    mixed.setFontItalic(true);
    mixed.setFontUnderline(true);
    mixed.setFontStrikeOut(true);
    mixed.setForeground(QColor(0x12, 0x34, 0x56));
    mixed.setFontPointSize(10.5);
    c.insertText(QStringLiteral("斜下删 √×"), mixed);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The empty character format means the centred paragraph starts without the formatting of the
    // previous text.
    c.insertBlock(centred, QTextCharFormat());
    // This paragraph carries RTF's reserved characters (tab, braces, backslash), a line separator,
    // a character outside the BMP, a non-Latin-1 sign and a control character.
    c.insertText(QStringLiteral("tab\there{braces}\\back\u2028next 😀 € bell\u0007"));
    c.insertBlock();
    c.insertBlock(); // two empty paragraphs at the end

    const QByteArray rtf = platform::WriteRtf(doc);
    ASSERT_TRUE(platform::LooksLikeRtf(rtf));
    for (const char ch : rtf)
        ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "the writer emits ASCII only";

    QTextDocument back;
    platform::LoadNoteDocument(rtf, back);
    EXPECT_EQ(rawText(back), rawText(doc));
    EXPECT_EQ(back.blockCount(), doc.blockCount());
    EXPECT_TRUE(styled(back) == styled(doc));
    // The mask keeps only the horizontal alignment bits.
    EXPECT_EQ(back.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Writing what was read gives the same bytes again.
    EXPECT_EQ(platform::WriteRtf(back), rtf);
}

namespace {

// What a character shows, as far as the note keeps it. Sizes are in pixels at
// 96 dots per inch; a transparent colour counts as none.
struct ShownChar {
    QChar ch;
    double pixels;
    bool bold, italic, strike;
    int underline; // QTextCharFormat::UnderlineStyle
    int valign;    // QTextCharFormat::VerticalAlignment
    int caps;      // QFont::Capitalization
    QRgb fg, bg;   // 0: none
};

QRgb shownColor(const QTextCharFormat& f, QTextFormat::Property p)
{
    // Absent, NoBrush and fully transparent brushes all return 0, so the transparent background of
    // 'j' compares equal to having none.
    if (!f.hasProperty(p) || f.brushProperty(p).style() == Qt::NoBrush || f.brushProperty(p).color().alpha() == 0)
        return 0;
    return f.brushProperty(p).color().rgb();
}

std::vector<ShownChar> shown(const QTextDocument& doc)
{
    std::vector<ShownChar> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QFont font = f.font(); // resolved against the document's font
            // A size set in points is converted at 96 dpi: 12 pt × 96 / 72 = 16 px.
            const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
            for (const QChar c : it.fragment().text())
                out.push_back({c, px, font.bold(), font.italic(), font.strikeOut(), int(f.underlineStyle()),
                               int(f.verticalAlignment()), int(font.capitalization()),
                               shownColor(f, QTextFormat::ForegroundBrush), shownColor(f, QTextFormat::BackgroundBrush)});
        }
    }
    return out;
}

} // namespace

// Text pasted from a web page or another program arrives as HTML: every
// character format that gives it survives a save and a load in the note
// editor's document (default font 15 pixels).
TEST(Rtf, PastedFormatsRoundTrip)
{
    QFont editorFont(QStringLiteral("宋体"));
    editorFont.setPixelSize(15);
    QTextDocument doc;
    doc.setDefaultFont(editorFont);
    // Each letter a to v carries one kind of formatting, so a failure in the loop names the letter
    // through SCOPED_TRACE.
    doc.setHtml(QStringLiteral(
        "<p><span style='font-size:13px'>a</span><span style='font-size:16px'>b</span><span style='font-size:21px'>c</span>"
        "<span style='font-size:12pt'>d</span><font size='5'>e</font><big>f</big>"
        "<u>g</u><span style='text-decoration: underline line-through'>h</span>"
        "<span style='background-color:#ffff00'>i</span><span style='background-color:transparent'>j</span>"
        "<span style='background-color:rgba(255,0,0,0.5)'>k</span>"
        "<sub>l</sub><sup>m</sup><span style='vertical-align:super; font-size:10px'>n</span>"
        "<span style='font-variant:small-caps'>o</span><span style='text-transform:uppercase'>p</span>"
        "<b>q</b><i>r</i><s>s</s><span style='color:#336699; font-weight:600'>t</span>"
        "<a href='https://example.com/'>u</a></p><h1>v</h1>"));
    const QByteArray rtf = platform::WriteRtf(doc);
    QTextDocument back;
    back.setDefaultFont(editorFont);
    platform::LoadNoteDocument(rtf, back);

    const std::vector<ShownChar> before = shown(doc), after = shown(back);
    ASSERT_EQ(after.size(), before.size()) << rtf.toStdString();
    for (size_t i = 0; i < before.size(); ++i) {
        const ShownChar &x = before[i], &y = after[i];
        SCOPED_TRACE(QString(x.ch).toStdString());
        EXPECT_EQ(y.ch, x.ch);
        // The bound fits half-point steps. For example, 13 px is 9.75 pt, and the nearest half
        // points, 9.5 and 10 pt, are 12.67 and 13.33 px, exactly 1/3 px away.
        EXPECT_NEAR(y.pixels, x.pixels, 1.0 / 3 + 1e-9);
        EXPECT_EQ(y.bold, x.bold);
        EXPECT_EQ(y.italic, x.italic);
        EXPECT_EQ(y.strike, x.strike);
        EXPECT_EQ(y.underline, x.underline);
        EXPECT_EQ(y.valign, x.valign);
        EXPECT_EQ(y.caps, x.caps);
        EXPECT_EQ(y.fg, x.fg);
        // Only 'k' has a half-transparent background, rgba(255,0,0,0.5), and it must come back as
        // opaque red.
        EXPECT_EQ(y.bg, x.ch == QLatin1Char('k') ? qRgb(255, 0, 0) : x.bg) << "half-transparent colours are written opaque";
    }
    // 'b' is 16 px = 12 pt, a whole number of half points, so it has no rounding error.
    EXPECT_EQ(after[1].pixels, 16) << "an even pixel size is exact";
}

// Every underline style of the editor and of the RTF dialect.
TEST(Rtf, UnderlineStylesRoundTrip)
{
    const QTextCharFormat::UnderlineStyle styles[] = {
        QTextCharFormat::NoUnderline, QTextCharFormat::SingleUnderline, QTextCharFormat::DashUnderline,
        QTextCharFormat::DotLine,     QTextCharFormat::DashDotLine,     QTextCharFormat::DashDotDotLine,
        QTextCharFormat::WaveUnderline};
    QTextDocument doc;
    QTextCursor c(&doc);
    for (const auto style : styles) {
        QTextCharFormat f;
        f.setUnderlineStyle(style);
        c.insertText(QStringLiteral("x"), f);
    }
    QTextDocument back;
    platform::LoadNoteDocument(platform::WriteRtf(doc), back);
    const std::vector<ShownChar> after = shown(back);
    // One 'x' was inserted per style, so the count equals the number of styles.
    ASSERT_EQ(after.size(), std::size(styles));
    for (size_t i = 0; i < std::size(styles); ++i)
        EXPECT_EQ(after[i].underline, styles[i]) << i;

    // Word's double, thick and words-only underlines read as single ones.
    QTextDocument word;
    platform::LoadNoteDocument("{\\rtf1 {\\uldb a}{\\ulth b}{\\ulw c}{\\ul d\\ul0 e}}", word);
    const std::vector<ShownChar> w = shown(word);
    ASSERT_EQ(w.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w[size_t(i)].underline, QTextCharFormat::SingleUnderline) << i;
    EXPECT_EQ(w[4].underline, QTextCharFormat::NoUnderline);
}

TEST(Rtf, EmptyDocumentRoundTrips)
{
    QTextDocument doc;
    const QByteArray rtf = platform::WriteRtf(doc);
    QTextDocument back;
    // The target already holds text, so the empty result shows that loading replaces what was
    // there.
    back.setPlainText(QStringLiteral("old content"));
    platform::LoadNoteDocument(rtf, back);
    EXPECT_TRUE(back.isEmpty());
}

// RTF as a Windows rich-edit control writes it.
TEST(Rtf, ReadsRichEditOutput)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Riched20 10.0.19041;}\\viewkind4\\uc1 \r\n"
        "\\pard\\lang2052\\f0\\fs30 \\'c4\\'e3\\'ba\\'c3\\cf1\\b \\'ca\\'c0\\'bd\\'e7\\cf0\\b0\\par\r\n"
        "\\f1\\fs20 abc\\tab d\\line e\\par\r\n"
        "}\r\n";
    QTextDocument doc;
    platform::LoadNoteDocument(rtf, doc);
    EXPECT_EQ(rawText(doc), QStringLiteral("你好世界\nabc\td\u2028e"));
    const auto chars = styled(doc);
    ASSERT_GE(chars.size(), 4u);
    EXPECT_EQ(chars[0].family, QStringLiteral("宋体"));
    EXPECT_EQ(chars[0].pointSize, 15.0);
    // \cf1 starts only at the third character, so the first has no colour set.
    EXPECT_EQ(chars[0].color, 0u);
    EXPECT_EQ(chars[2].color, qRgb(255, 0, 0));
    EXPECT_TRUE(chars[2].bold);
    EXPECT_FALSE(chars[0].bold);
    // Index 5 is 'a': four characters, then the '\n' record at index 4.
    EXPECT_EQ(chars[5].family, QStringLiteral("Arial"));
}

struct TextCase {
    const char* name;
    QByteArray input;
    QString expected;
};

class RtfText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RtfText, Reads)
{
    EXPECT_EQ(text(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, RtfText,
    ::testing::Values(
        TextCase{"unicode_with_ascii_fallback", "{\\rtf1\\ansi\\ansicpg936\\uc1 x\\u8364?\\u-10179?\\u-8704?y}",
                 QStringLiteral("x€😀y")},
        TextCase{"unicode_with_gbk_fallback_uc2", "{\\rtf1\\ansi\\ansicpg936\\uc2\\u20320\\'c4\\'e3\\u22909\\'ba\\'c3!}",
                 QStringLiteral("你好!")},
        TextCase{"uc_is_scoped_to_its_group", "{\\rtf1\\uc1{\\uc2\\u20320\\'c4\\'e3}\\u22909?}", QStringLiteral("你好")},
        TextCase{"skipped_destinations",
                 "{\\rtf1\\ansi{\\info{\\author someone}}{\\stylesheet{\\s0 Normal;}}{\\*\\unknown zzz}"
                 "{\\pict\\wmetafile8\\picw10 0102abcdef}{\\*\\pn{\\pntxtb x}}visible}",
                 QStringLiteral("visible")},
        TextCase{"binary_data_is_skipped_by_length", "{\\rtf1 a{\\pict\\bin4 }}}}}b}", QStringLiteral("ab")},
        TextCase{"field_result_is_text",
                 "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}}", QStringLiteral("link")},
        TextCase{"escaped_symbols", "{\\rtf1 a\\{b\\}c\\\\d\\~e}", QStringLiteral("a{b}c\\d\u00A0e")},
        TextCase{"cp1252_bytes", "{\\rtf1\\ansi caf\\'e9}", QStringLiteral("café")},
        TextCase{"gbk_font_charset_in_ansi_document",
                 "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset134 SimSun;}}\\f1 \\'c4\\'e3\\f0 \\'e9}",
                 QStringLiteral("你é")},
        TextCase{"unbalanced_closing_braces", "{\\rtf1 abc}}}}def", QStringLiteral("abcdef")},
        TextCase{"missing_closing_braces", "{\\rtf1 {\\b abc", QStringLiteral("abc")},
        TextCase{"huge_numbers", "{\\rtf1\\fs99999999999999999999 a\\u99999999999?b\\cf-99999999999 c}",
                 QStringLiteral("a\uFFFDbc")},
        TextCase{"huge_fallback_count_is_capped", "{\\rtf1\\uc99999999999\\u20320 abcdefghijklmn}", QStringLiteral("你klmn")},
        TextCase{"truncated_hex_escape", "{\\rtf1 ab\\'4", QStringLiteral("ab")},
        TextCase{"truncated_control_word", "{\\rtf1 ab\\", QStringLiteral("ab")},
        TextCase{"truncated_gbk_pair", "{\\rtf1\\ansi\\ansicpg936 \\'c4", QStringLiteral("\uFFFD")},
        TextCase{"plain_utf8_text", "你好\nworld", QStringLiteral("你好\nworld")},
        TextCase{"plain_gbk_text", "\xC4\xE3\xBA\xC3", QStringLiteral("你好")},
        TextCase{"empty_bytes", QByteArray(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rtf, DeepNestingNeitherCrashesNorHangs)
{
    QByteArray rtf = "{\\rtf1 ";
    // 200000 opening braces go far deeper than the reader follows, so "deep" is dropped, but the
    // balanced closing braces let "after" be read.
    rtf += QByteArray(200000, '{');
    rtf += "deep";
    rtf += QByteArray(200000, '}');
    rtf += "after}";
    // Text nested beyond the depth the reader follows is dropped; what follows reads on.
    EXPECT_TRUE(text(rtf).endsWith(QStringLiteral("after")));

    QByteArray words = "{\\rtf1 ";
    for (int i = 0; i < 20000; ++i)
        words += "\\b\\i\\ul\\cf3\\f9\\'";
    EXPECT_TRUE(text(words).isEmpty());
}

} // namespace
