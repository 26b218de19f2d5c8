#pragma once

#include "core/GbkCodec.h"
#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sd {

// A text file of one entry per line as the stations keep them (title lists, phrase
// lists): GBK, the ANSI code page, or UTF-8 with or without its BOM, lines ending in
// CR LF or LF. Reading keeps every line, blank ones too, as the entries' positions are
// stored elsewhere as indexes; only the empty remainder after the last line break is
// not an entry. Saving writes the encoding and line end the file was read with (new
// files: GBK with CR LF), atomically.
class LineListFile
{
public:
    using Encoding = GbkCodec::TextForm::Encoding;

    explicit LineListFile(const QString &path = {});

    // FileNotFound when the file does not exist, FileReadFailed when it cannot be read.
    static Result<LineListFile> load(const QString &path);
    // The entries of bytes, decoded as load() does (path left empty).
    static LineListFile parse(const QByteArray &bytes);

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    Encoding encoding() const { return m_form.encoding; }

    QStringList lines() const { return m_lines; }
    // Replaces the entries; a line break inside an entry splits it.
    void setLines(const QStringList &lines);
    // The entries of a memo's text (CR LF, LF or CR between lines).
    void setText(const QString &text);

    QByteArray toBytes() const;
    // EncodingFailed when a GBK file would lose characters; FileWriteFailed otherwise.
    Status save() const;

private:
    QString m_path;
    QStringList m_lines;
    GbkCodec::TextForm m_form; // new files: GBK with CR LF
};

} // namespace sd
