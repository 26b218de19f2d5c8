#pragma once

#include <QByteArray>

#include <string_view>

namespace sd {

// Splits RTF bytes into tokens. Total on any input: every call to next() consumes at
// least one byte until the end, control-word names and parameters are bounded, and a
// truncated escape at the end is dropped.
class RtfTokenizer
{
public:
    enum class Type { End, GroupOpen, GroupClose, ControlWord, ControlSymbol, HexByte, Text };

    struct Token
    {
        Type type = Type::End;
        std::string_view word;   // control word name, or the text bytes of a Text token
        int parameter = 0;       // control word parameter, clamped to int
        bool hasParameter = false;
        char symbol = 0;         // control symbol character, or the byte of a HexByte
        qsizetype offset = 0;    // position of the token's first byte
    };

    explicit RtfTokenizer(const QByteArray &input);

    Token next();
    // Raw bytes after a \binN; returns at most what is left of the input.
    QByteArray readBinary(qint64 count);
    qsizetype position() const { return m_position; }
    const QByteArray &input() const { return m_input; }

private:
    const QByteArray &m_input;
    qsizetype m_position = 0;
};

} // namespace sd
