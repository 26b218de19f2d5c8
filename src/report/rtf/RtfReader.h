#pragma once

#include "core/Result.h"

#include <QByteArray>

class QTextDocument;

namespace sd {

// Reads RTF (as the rich-edit control, word processors and peers write it) into a
// QTextDocument, replacing its content. Fails only on text that is not RTF or is too
// large; damaged RTF is read as far as it goes. Never crashes or hangs on any input.
class RtfReader
{
public:
    static constexpr qsizetype MaxInputBytes = 64 * 1024 * 1024;

    static Result<void> read(const QByteArray &rtf, QTextDocument *into);
    // True when the bytes start as an RTF document ("{\rtf", after white space).
    static bool looksLikeRtf(const QByteArray &bytes);
};

} // namespace sd
