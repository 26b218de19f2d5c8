#pragma once

#include <QString>

namespace sd::HanyuPinyin {

// The longest name the worklist takes.
constexpr qsizetype maxLength = 255;

// A name in upper-case Hanyu Pinyin without tones, as the worklist spells patients for
// the ultrasound machines: each Chinese character a GBK text can hold becomes its
// syllable ("张三" gives "ZHANGSAN"; ü is written "V": "吕" gives "LV"), characters
// without a reading are dropped, ASCII letters and digits stay (in upper case),
// full-width letters and digits become their ASCII form, everything else (blanks,
// punctuation, other scripts) is dropped; the result is cut to maxLength characters.
// One fixed reading per character, the surname reading where it differs (曾 ZENG,
// 单 SHAN, 解 XIE, 仇 QIU, 区 OU, 朴 PIAO, 查 ZHA).
QString fromName(const QString &name);

// The syllable of one character (upper case), or empty when it has none.
QString syllable(char32_t character);

} // namespace sd::HanyuPinyin
