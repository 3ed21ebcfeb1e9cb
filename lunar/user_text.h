#pragma once
// Reading the lines of the user's small text files (the holidays and the own
// dates): valid UTF-8, and the blanks between the words of a line.

#include <cstddef>
#include <string_view>

namespace lunar {

// Whether the bytes are valid UTF-8.
bool IsUtf8(std::string_view text) noexcept;

// The text without a UTF-8 byte-order mark at its start.
std::string_view WithoutByteOrderMark(std::string_view text) noexcept;

// Takes the first line off text: the line without its "\n" and a "\r" before
// it. Call while text is not empty.
std::string_view TakeLine(std::string_view& text) noexcept;

// The full-width blank "　" in UTF-8.
inline constexpr std::string_view Utf8WideBlank = "\xE3\x80\x80";

// Moves pos past blanks, tabs and wideBlank (the full-width blank in the
// file's encoding); true if there was one.
bool SkipBlanks(std::string_view line, std::size_t& pos, std::string_view wideBlank = Utf8WideBlank) noexcept;

} // namespace lunar
