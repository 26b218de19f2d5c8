#pragma once

#include "core/GbkCodec.h"
#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sd {

// An INI file as the stations and their peers write them (the identity file
// backimage\boad.gif, HisPatient.ini from the HIS library, the helper programs'
// settings): "[section]" lines, "key=value" lines, ";" comments. Reading follows the
// Windows profile functions the peers use: sections and keys are compared without ASCII
// case, keys and values are trimmed, the first occurrence of a key wins, lines before
// the first section and lines that are neither are ignored.
//
// Writing keeps the file as the peer left it: every other line, comment and blank line,
// the spelling and spacing of the key, the encoding (GBK, the ANSI code page, or UTF-8
// with or without its BOM) and the line ends (CR LF or LF). New files are GBK with CR LF.
//
// Not thread-safe; one owner at a time.
class IniFile
{
public:
    using Encoding = GbkCodec::TextForm::Encoding;

    // An empty document that save() writes to path.
    explicit IniFile(const QString &path = {});

    // A missing file gives an empty document for that path (as the profile functions
    // read a missing file); a file that exists but cannot be read is FileReadFailed.
    static Result<IniFile> load(const QString &path);
    // The document of bytes, decoded as load() does; the path is left empty.
    static IniFile parse(const QByteArray &bytes);

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    Encoding encoding() const { return m_form.encoding; }

    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = {}) const;
    // Decimal, or hex as "$1F" / "0x1F"; defaultValue when absent or not a number.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    // INI booleans are integers: 0 is false, any other number true.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;

    // Replaces the value of the first occurrence of key, or adds "key=value" after the
    // last entry of the section, or adds the section at the end. InvalidArgument for a
    // section, key or value that would break the line structure (line breaks, "]" in a
    // section, "=" or a leading ";" or "[" in a key); EncodingFailed when the value has
    // characters a GBK file cannot hold. The document is unchanged on error.
    Status writeString(const QString &section, const QString &key, const QString &value);
    Status writeInteger(const QString &section, const QString &key, int value);
    Status writeBool(const QString &section, const QString &key, bool value);

    // Removes every line of key in section; false when there was none.
    bool eraseKey(const QString &section, const QString &key);
    // Removes every block of section with its lines; false when there was none.
    bool eraseSection(const QString &section);

    QByteArray toBytes() const;
    // Writes toBytes() to path() atomically (QSaveFile): readers see the old or the new
    // file, never a part. FileWriteFailed names the file and the reason.
    Status save() const;

private:
    enum class LineKind { Other, Section, Entry };
    struct Line
    {
        QString text;
        LineKind kind = LineKind::Other;
        QString name;           // section name or key, trimmed, original spelling
        qsizetype valueAt = 0;  // Entry: offset of the value in text
        bool crlf = true;       // the line's own end, kept as read
        // The bytes as read, written back unchanged while the line is untouched: bytes
        // that do not decode must survive a save.
        std::optional<QByteArray> original;
    };

    static Line classify(const QString &text);
    // Indexes of the lines inside every block of section, headers excluded.
    std::vector<qsizetype> linesIn(const QString &section) const;
    // Index of the first entry line of key in section, or -1.
    qsizetype findEntry(const QString &section, const QString &key) const;
    // Index where a new entry of section goes, or -1 when the section is absent.
    qsizetype insertionPoint(const QString &section) const;
    QString valueOf(const Line &line) const;

    QString m_path;
    std::vector<Line> m_lines;
    GbkCodec::TextForm m_form; // crlf: the end of the lines we add, the file's first one
    bool m_finalLineBreak = true;
};

} // namespace sd
