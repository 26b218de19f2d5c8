/*
 * Turns names into upper-case toneless pinyin by walking their UCS-4 code points. ASCII letters
 * and digits are kept in upper case, other code points above 0x7F are looked up in the sorted
 * table, and everything else is dropped.
 */
#include "flow/HanyuPinyin.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace sd::HanyuPinyin {

namespace {

struct PinyinEntry
{
    char32_t code;
    std::uint16_t syllable;
};

#include "flow/PinyinTable.inc"

} // namespace

QString syllable(char32_t character)
{
    // Binary search, which relies on pinyinEntries being sorted by code. A code absent from the
    // table gives an empty string, so the character adds nothing to the name.
    const auto found = std::lower_bound(std::begin(pinyinEntries), std::end(pinyinEntries), character,
                                        [](const PinyinEntry &entry, char32_t code) { return entry.code < code; });
    if (found == std::end(pinyinEntries) || found->code != character)
        return {};
    return QString::fromLatin1(pinyinSyllables[found->syllable]);
}

QString fromName(const QString &name)
{
    QString result;
    for (const uint raw : name.toUcs4()) {
        // Example: Ａ is U+FF21, and minus 0xFEE0 it becomes U+0041 A. Full-width punctuation
        // inside the range maps to ASCII punctuation and is then dropped.
        char32_t c = raw;
        // Full-width letters and digits (U+FF10..U+FF5A) are their ASCII forms.
        if (c >= 0xFF10 && c <= 0xFF5A)
            c -= 0xFEE0;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
            result.append(QChar(char16_t(c)));
        else if (c >= 'a' && c <= 'z')
            result.append(QChar(char16_t(c - 'a' + 'A')));
        else if (c > 0x7F)
            result.append(syllable(c));
        if (result.size() >= maxLength)
            break;
    }
    // The loop stops only after a whole syllable is appended, so it can overshoot. For example,
    // 253 characters plus ZHANG make 258, which are cut back to 255 here.
    result.truncate(maxLength);
    return result;
}

} // namespace sd::HanyuPinyin
