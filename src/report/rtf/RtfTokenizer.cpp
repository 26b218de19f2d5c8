/*
 * Scans the input once, moving one position forward, and returns a token per call to next();
 * readBinary lets the caller take \bin bytes from that same position. Text and control-word names
 * are views into the input array, which is held by reference, so the input must outlive the
 * tokenizer and its tokens.
 */
#include "report/rtf/RtfTokenizer.h"

#include <limits>

namespace sd {

namespace {

// Longer control-word names are consumed whole but reported cut to this many letters.
constexpr qsizetype MaxWordLength = 32;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

RtfTokenizer::RtfTokenizer(const QByteArray &input) : m_input(input) {}

RtfTokenizer::Token RtfTokenizer::next()
{
    const char *data = m_input.constData();
    const qsizetype size = m_input.size();
    Token token;
    while (m_position < size) {
        const char c = data[m_position];
        token.offset = m_position;
        if (c == '{') {
            ++m_position;
            token.type = Type::GroupOpen;
            return token;
        }
        if (c == '}') {
            ++m_position;
            token.type = Type::GroupClose;
            return token;
        }
        // CR, LF and NUL between tokens are skipped; the next pass sets the offset again.
        if (c == '\r' || c == '\n' || c == '\0') {
            ++m_position;
            continue;
        }
        // Text runs up to the next brace, backslash, line break or NUL, so a Text token never
        // holds those bytes.
        if (c != '\\') {
            const qsizetype start = m_position;
            while (m_position < size) {
                const char d = data[m_position];
                if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n' || d == '\0')
                    break;
                ++m_position;
            }
            token.type = Type::Text;
            token.word = std::string_view(data + start, static_cast<size_t>(m_position - start));
            return token;
        }
        // Backslash.
        ++m_position;
        if (m_position >= size)
            break; // a lone backslash at the end
        const char d = data[m_position];
        if (isLetter(d)) {
            const qsizetype start = m_position;
            while (m_position < size && isLetter(data[m_position]))
                ++m_position;
            token.type = Type::ControlWord;
            token.word = std::string_view(data + start,
                                          static_cast<size_t>(std::min(m_position - start, MaxWordLength)));
            bool negative = false;
            // A minus counts only when a digit follows; in \li-x the minus is left to be read as
            // text.
            if (m_position < size && data[m_position] == '-' && m_position + 1 < size
                && isDigit(data[m_position + 1])) {
                negative = true;
                ++m_position;
            }
            if (m_position < size && isDigit(data[m_position])) {
                qint64 value = 0;
                // Digits past the int limit are still consumed but no longer added, then the value
                // is clamped: \fs99999999999 gives 2147483647, and with a minus -2147483647.
                while (m_position < size && isDigit(data[m_position])) {
                    if (value < std::numeric_limits<int>::max())
                        value = value * 10 + (data[m_position] - '0');
                    ++m_position;
                }
                value = std::min<qint64>(value, std::numeric_limits<int>::max());
                token.parameter = static_cast<int>(negative ? -value : value);
                token.hasParameter = true;
            }
            if (m_position < size && data[m_position] == ' ')
                ++m_position; // the delimiting space belongs to the control word
            return token;
        }
        // \' reads the next two bytes as hex: \'e9 gives the byte 0xE9.
        if (d == '\'') {
            ++m_position;
            if (m_position + 2 > size) {
                m_position = size; // truncated escape
                break;
            }
            const int high = hexValue(data[m_position]);
            const int low = hexValue(data[m_position + 1]);
            // When either byte is not hex, the backslash and quote are dropped and scanning
            // resumes at the first of the two bytes.
            if (high < 0 || low < 0)
                continue; // not an escape: the characters after it are read as text
            m_position += 2;
            token.type = Type::HexByte;
            token.symbol = static_cast<char>(high * 16 + low);
            return token;
        }
        // Any other character after a backslash, such as \{ or \~, is a control symbol; a CR or LF
        // after it is reported as '\n'.
        ++m_position;
        token.type = Type::ControlSymbol;
        token.symbol = (d == '\r' || d == '\n') ? '\n' : d;
        return token;
    }
    token.type = Type::End;
    token.offset = size;
    return token;
}

QByteArray RtfTokenizer::readBinary(qint64 count)
{
    // Takes the lesser of count and the bytes left, so with 10 bytes left \bin100 returns 10 and
    // leaves the tokenizer at the end.
    if (count <= 0)
        return {};
    const qsizetype available = m_input.size() - m_position;
    const qsizetype take = static_cast<qsizetype>(std::min<qint64>(count, available));
    QByteArray bytes = m_input.mid(m_position, take);
    m_position += take;
    return bytes;
}

} // namespace sd
