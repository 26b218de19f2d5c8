/*
 * Keeps an INI document as a vector of lines. Each line holds its decoded text, its kind (header,
 * entry or other), its own line end and, until it is edited, the raw bytes it was read from. parse
 * sniffs the encoding and BOM, splits at LF and classifies each line. The lookups then walk the
 * vector, matching names with ASCII-only case folding. Writes and erases touch single lines, so
 * toBytes can emit untouched lines byte for byte, and save hands that output to QSaveFile.
 */
#include "core/IniFile.h"

#include "core/GbkCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace sd {

namespace {

// The profile functions fold only ASCII letters; other characters must match exactly.
char16_t asciiLower(char16_t c)
{
    return (c >= 'A' && c <= 'Z') ? char16_t(c + ('a' - 'A')) : c;
}

bool sameName(QStringView a, QStringView b)
{
    // asciiLower maps each UTF-16 unit to exactly one unit, so names of different length can never
    // match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a.at(i).unicode()) != asciiLower(b.at(i).unicode()))
            return false;
    }
    return true;
}

bool containsName(const QStringList &names, QStringView name)
{
    for (const QString &existing : names) {
        if (sameName(existing, name))
            return true;
    }
    return false;
}

// writeString refuses any name or value for which this holds, since a CR or LF would end the
// written line early.
bool containsLineBreakOrNul(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
        || text.contains(QChar(0));
}

std::optional<int> parseInteger(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    QStringView digits = text;
    // The sign is taken off before the hex prefix is looked for, so "-$10" reads as -16.
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits = digits.mid(1);
    }
    // Delphi's StrToInt, which wrote and read these files, takes "$" or "0x" hex.
    QStringView hex;
    bool isHex = true;
    if (digits.startsWith(QLatin1Char('$')))
        hex = digits.mid(1);
    else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = digits.mid(2);
    else
        isHex = false;
    // Decimal text is parsed whole, sign included, by QString::toInt; overflow or stray characters
    // give nullopt and so the caller's default.
    if (!isHex) {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        return ok ? std::optional<int>(value) : std::nullopt;
    }
    // Eight hex digits fill 32 bits; a longer run, a bare "$" or any non-hex character is refused.
    if (hex.isEmpty() || hex.size() > 8)
        return std::nullopt;
    for (QChar c : hex) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return std::nullopt;
    }
    // 32-bit wrap as in Delphi: "$FFFFFFFF" is -1.
    const quint32 bits = hex.toUInt(nullptr, 16);
    // The bits are read as signed 32-bit before the sign applies, so "-$FFFFFFFF" gives 1.
    const qint64 value = negative ? -qint64(qint32(bits)) : qint64(qint32(bits));
    return int(value);
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

Result<IniFile> IniFile::load(const QString &path)
{
    const QFileInfo info(path);
    // A missing file keeps the default form, so a later save writes GBK with CR LF.
    if (!info.exists())
        return IniFile(path);
    if (info.isDir())
        return makeError(ErrorCode::FileReadFailed, path + QStringLiteral(": is a folder"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(ErrorCode::FileReadFailed, path + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return makeError(ErrorCode::FileReadFailed, path + QStringLiteral(": ") + file.errorString());
    IniFile ini = parse(bytes);
    ini.m_path = path;
    return ini;
}

IniFile IniFile::parse(const QByteArray &bytes)
{
    IniFile ini;
    QByteArray body = bytes;
    ini.m_form = GbkCodec::TextForm::sniff(body);
    if (body.isEmpty())
        return ini;
    ini.m_finalLineBreak = body.endsWith('\n');
    // Splitting the bytes is safe in both encodings: no GBK or UTF-8 sequence holds a
    // byte below 0x40 after its first byte.
    QList<QByteArray> parts = body.split('\n');
    // "a\nb\n" splits into "a", "b" and an empty remainder; the remainder is dropped because
    // toBytes restores the final break from m_finalLineBreak.
    if (ini.m_finalLineBreak)
        parts.removeLast();
    ini.m_lines.reserve(size_t(parts.size()));
    for (QByteArray &part : parts) {
        const bool crlf = part.endsWith('\r');
        if (crlf)
            part.chop(1);
        Line line = classify(ini.m_form.decode(part));
        line.crlf = crlf;
        line.original = part;
        ini.m_lines.push_back(std::move(line));
    }
    // The last line has no end of its own; one added after it gets the file's.
    if (!ini.m_finalLineBreak)
        ini.m_lines.back().crlf = ini.m_form.crlf;
    return ini;
}

IniFile::Line IniFile::classify(const QString &text)
{
    Line line;
    line.text = text;
    const QStringView trimmed = QStringView(text).trimmed();
    // Only a trimmed line starting with '[' and holding a ']' is a header; text after the ']' is
    // ignored, and "[ab" stays Other even if it holds '='.
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = trimmed.mid(1, close - 1).trimmed().toString();
        }
        return line;
    }
    if (trimmed.startsWith(QLatin1Char(';')))
        return line;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return line;
    const QString key = text.left(equals).trimmed();
    if (key.isEmpty())
        return line;
    line.kind = LineKind::Entry;
    line.name = key;
    // Example: "  Port = 8080" has '=' at 7 and valueAt 9, so a rewrite keeps "  Port = " and
    // replaces only the digits.
    qsizetype valueAt = equals + 1;
    while (valueAt < text.size() && text.at(valueAt).isSpace())
        ++valueAt;
    line.valueAt = valueAt;
    return line;
}

QString IniFile::valueOf(const Line &line) const
{
    return line.text.mid(line.valueAt).trimmed();
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        // Each name is listed once, in order of first appearance and in its first spelling.
        if (line.kind == LineKind::Section && !containsName(names, line.name))
            names.append(line.name);
    }
    return names;
}

std::vector<qsizetype> IniFile::linesIn(const QString &section) const
{
    std::vector<qsizetype> indexes;
    // Lines before the first header are never inside, and a section repeated further down adds the
    // lines of each of its blocks.
    bool inside = false;
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        const Line &line = m_lines[size_t(i)];
        if (line.kind == LineKind::Section)
            inside = sameName(line.name, section);
        else if (inside)
            indexes.push_back(i);
    }
    return indexes;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    for (qsizetype i : linesIn(section)) {
        const Line &line = m_lines[size_t(i)];
        if (line.kind == LineKind::Entry && !containsName(names, line.name))
            names.append(line.name);
    }
    return names;
}

bool IniFile::hasSection(const QString &section) const
{
    return containsName(sections(), section);
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findEntry(section, key) >= 0;
}

qsizetype IniFile::findEntry(const QString &section, const QString &key) const
{
    // Lines come in file order across all blocks, so the first occurrence of a duplicated key is
    // the one read and the one rewritten.
    for (qsizetype i : linesIn(section)) {
        const Line &line = m_lines[size_t(i)];
        if (line.kind == LineKind::Entry && sameName(line.name, key))
            return i;
    }
    return -1;
}

qsizetype IniFile::insertionPoint(const QString &section) const
{
    qsizetype header = -1;
    qsizetype lastEntry = -1;
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        const Line &line = m_lines[size_t(i)];
        if (line.kind == LineKind::Section) {
            if (header >= 0)
                break; // end of the first block of the section
            if (sameName(line.name, section))
                header = i;
        } else if (header >= 0 && line.kind == LineKind::Entry) {
            lastEntry = i;
        }
    }
    // Only the first block counts, as the next header ends the scan. Example: for "[A]", "x=1",
    // "", "[B]", header is 0 and lastEntry 1, so a new A entry goes to index 2, above the blank
    // line; an empty section gets it right after its header.
    if (header < 0)
        return -1;
    // After the last entry rather than at the block's end: blank lines and a comment
    // before the next section belong to that section.
    return (lastEntry >= 0 ? lastEntry : header) + 1;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const qsizetype at = findEntry(section, key);
    return at < 0 ? defaultValue : valueOf(m_lines[size_t(at)]);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const qsizetype at = findEntry(section, key);
    if (at < 0)
        return defaultValue;
    return parseInteger(valueOf(m_lines[size_t(at)])).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default goes through readInteger as 1 or 0, so a missing key gives back defaultValue,
    // while "2" or "-1" read as true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

Status IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const auto refuse = [&](const char *why) {
        return makeError(ErrorCode::InvalidArgument,
                         QStringLiteral("[%1] %2: %3").arg(section, key, QLatin1String(why)));
    };
    // Surrounding spaces would be lost when the header is read back trimmed, and a ']' would end
    // the name early.
    if (section.isEmpty() || section != section.trimmed() || section.contains(QLatin1Char(']'))
        || containsLineBreakOrNul(section))
        return refuse("section name cannot be written");
    // A '=' would split key from value at the wrong place, and a leading ';' or '[' would turn the
    // new line into a comment or a header.
    if (key.isEmpty() || key != key.trimmed() || key.contains(QLatin1Char('='))
        || key.startsWith(QLatin1Char(';')) || key.startsWith(QLatin1Char('['))
        || containsLineBreakOrNul(key))
        return refuse("key name cannot be written");
    // A line break in a value would start a line of its own: a forged key or section.
    if (containsLineBreakOrNul(value))
        return refuse("value holds a line break");
    // All three texts are checked before anything changes, which leaves the document untouched on
    // this error.
    if (m_form.encoding == Encoding::Gbk
        && !(GbkCodec::canEncode(section) && GbkCodec::canEncode(key) && GbkCodec::canEncode(value)))
        return makeError(ErrorCode::EncodingFailed,
                         QStringLiteral("[%1] %2: not representable in GBK").arg(section, key));

    // Reading trims values, so storing the trimmed text keeps a write and the next read equal.
    const QString trimmedValue = value.trimmed();
    const qsizetype at = findEntry(section, key);
    if (at >= 0) {
        Line &line = m_lines[size_t(at)];
        // Everything up to valueAt survives, keeping the key's spelling and the spacing around
        // '='; valueAt stays valid because only text after it changes.
        line.text = line.text.left(line.valueAt) + trimmedValue;
        // Without the raw bytes, toBytes encodes the edited text in the file's form instead of
        // writing the old line.
        line.original.reset();
        return {};
    }
    Line entry = classify(key + QLatin1Char('=') + trimmedValue);
    entry.crlf = m_form.crlf;
    const qsizetype insertAt = insertionPoint(section);
    if (insertAt >= 0) {
        m_lines.insert(m_lines.begin() + insertAt, std::move(entry));
        return {};
    }
    // A missing section is appended at the very end as a header followed by its entry, each with
    // the file's line end.
    Line header = classify(QLatin1Char('[') + section + QLatin1Char(']'));
    header.crlf = m_form.crlf;
    m_lines.push_back(std::move(header));
    m_lines.push_back(std::move(entry));
    return {};
}

Status IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

Status IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::eraseKey(const QString &section, const QString &key)
{
    const std::vector<qsizetype> inside = linesIn(section);
    bool erased = false;
    // Erasing from the highest index down keeps the remaining indexes of inside pointing at the
    // same lines.
    for (auto it = inside.rbegin(); it != inside.rend(); ++it) {
        const Line &line = m_lines[size_t(*it)];
        if (line.kind == LineKind::Entry && sameName(line.name, key)) {
            m_lines.erase(m_lines.begin() + *it);
            erased = true;
        }
    }
    return erased;
}

bool IniFile::eraseSection(const QString &section)
{
    bool erased = false;
    bool inside = false;
    std::vector<Line> kept;
    kept.reserve(m_lines.size());
    // Each header switches the inside flag, so every block of the section, its blank lines and
    // comments included, is left out, while lines before the first header always stay.
    for (Line &line : m_lines) {
        if (line.kind == LineKind::Section) {
            inside = sameName(line.name, section);
            erased = erased || inside;
        }
        if (!inside)
            kept.push_back(std::move(line));
    }
    m_lines = std::move(kept);
    return erased;
}

QByteArray IniFile::toBytes() const
{
    QByteArray bytes = m_form.bom();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        // Untouched lines reuse their raw bytes, so sequences that decoded to U+FFFD are written
        // back as they were read.
        if (line.original)
            bytes += *line.original;
        else
            bytes += m_form.encode(line.text);
        // Example: "[A]\nx=1" has no final break and x=1 took the file's LF at parse; after
        // writeString adds "y=2" behind it, that LF separates them and the file still ends without
        // a break.
        if (i + 1 < m_lines.size() || m_finalLineBreak)
            bytes += line.crlf ? "\r\n" : "\n";
    }
    return bytes;
}

Status IniFile::save() const
{
    if (m_path.isEmpty())
        return makeError(ErrorCode::FileWriteFailed, QStringLiteral("INI document has no file name"));
    // QSaveFile writes to a temporary file and replaces m_path only on commit, so an early return
    // leaves the old file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorCode::FileWriteFailed, m_path + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return makeError(ErrorCode::FileWriteFailed, m_path + QStringLiteral(": ") + file.errorString());
    return {};
}

} // namespace sd
