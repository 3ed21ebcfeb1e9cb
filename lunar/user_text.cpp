/*
 * Reads user text in place as string views: a UTF-8 shape check on the bytes, removal of a leading
 * byte-order mark, taking lines off the front of the caller's view, and skipping blanks at a
 * cursor.
 */
#include "lunar/user_text.h"

namespace lunar {

bool IsUtf8(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; for example, 0xE3 matches 1110xxxx
        // and gives 3. A continuation byte (10xxxxxx) in the lead position gives 0 and fails.
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                                   : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

std::string_view WithoutByteOrderMark(std::string_view text) noexcept {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

std::string_view TakeLine(std::string_view& text) noexcept {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline, the whole rest becomes the line and text is left empty, which ends a
    // caller's loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

bool SkipBlanks(std::string_view line, std::size_t& pos, std::string_view wideBlank) noexcept {
    const std::size_t start = pos;
    for (;;) {
        if (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        else if (line.substr(pos).starts_with(wideBlank))
            pos += wideBlank.size();
        else
            return pos > start;
    }
}

} // namespace lunar
