/*
 * Files request-form pictures and keeps their database records in step. newFile picks the name,
 * writeJpeg stores the picture, and record checks the file and links it to the examination; the
 * caller must run them in that order. copyScanned moves a scanning program's file under the
 * vSqdPath root and sets the patient's scan columns. scannedForm and localFullPath turn a stored
 * path back into a local file that decodes as JPEG. Every database step first checks that the
 * shared connection is open.
 */
#include "flow/PaperFormStore.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "core/StoredPath.h"
#include "core/Utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace sd {

PaperFormStore::PaperFormStore(DbConnection &connection, RootMap rootMap)
    : m_connection(connection)
    , m_rootMap(std::move(rootMap))
{
}

QString PaperFormStore::dayPath(const QDate &day)
{
    // Example: 2024-03-05 gives "2024-03-05", and replacing each dash gives "\2024\03\05". The
    // leading backslash is the stored form's separator from the root.
    return QLatin1Char('\\') + day.toString(QStringLiteral("yyyy-MM-dd")).replace(QLatin1Char('-'), QLatin1Char('\\'));
}

// The root is trimmed before mapping. mkpath also succeeds when the folder already exists, so
// repeated calls on one day reuse it.
Result<QString> PaperFormStore::dayFolder(const QString &root, const QDate &day) const
{
    if (root.trimmed().isEmpty())
        return makeError(ErrorCode::FileWriteFailed, QStringLiteral("no request-form folder (申请单路径)"));
    Result<QString> folder = m_rootMap.folderUnder(root.trimmed(), dayPath(day));
    if (!folder)
        return folder.error();
    if (!QDir().mkpath(folder.value()))
        return makeError(ErrorCode::FileWriteFailed, folder.value());
    return folder.value();
}

Result<PaperFormFile> PaperFormStore::newFile(const QString &root, const QDate &day) const
{
    PaperFormFile file;
    // The form id and the file name come from two separate GUIDs. The id is drawn before the
    // folder is made, so a folder failure simply discards it. A successful call creates the day
    // folder even though no file is written.
    file.sqdid = NewGuidString();
    const QString name = NewGuidString() + QStringLiteral(".jpg");
    Result<QString> folder = dayFolder(root, day);
    if (!folder)
        return folder.error();
    file.localPath = QDir(folder.value()).filePath(name);
    // Example: "\2024\03\05\" followed by the file name. This is relative to the root and is what
    // record stores in ShenQingDan.
    file.storedName = dayPath(day) + QLatin1Char('\\') + name;
    return file;
}

Status PaperFormStore::writeJpeg(const QImage &image, const QString &path)
{
    // A null image is refused before the file is opened, so an earlier file of that name is left
    // as it was.
    if (image.isNull())
        return makeError(ErrorCode::JpegEncodeFailed, QStringLiteral("no picture for ") + path);
    // A file of that name is replaced whole; a failed write leaves no half file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorCode::FileWriteFailed, path + QStringLiteral(": ") + file.errorString());
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(image))
        return makeError(ErrorCode::JpegEncodeFailed, path + QStringLiteral(": ") + writer.errorString());
    // The new content replaces the path only on commit. If the JPEG encoding fails, the function
    // returns before commit and the temporary file is discarded.
    if (!file.commit())
        return makeError(ErrorCode::FileWriteFailed, path + QStringLiteral(": ") + file.errorString());
    return {};
}

Status PaperFormStore::checkJpeg(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return makeError(ErrorCode::FileNotFound, path);
    QImageReader reader(path, "jpeg");
    // The reader judges the type by content, not by the name. A PNG saved as x.jpg reports a
    // format other than jpeg and is refused.
    reader.setDecideFormatFromContent(true);
    if (reader.format() != "jpeg")
        return makeError(ErrorCode::JpegDecodeFailed, path + QStringLiteral(": not a JPEG file"));
    // The whole picture is decoded, so a truncated JPEG fails here even when its header reads
    // correctly.
    if (reader.read().isNull())
        return makeError(ErrorCode::JpegDecodeFailed, path + QStringLiteral(": ") + reader.errorString());
    return {};
}

Status PaperFormStore::record(const PaperFormFile &file, const QString &csid)
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("examination database is not open"));
    // The file is checked before the transaction begins, so a bad picture never reaches the
    // database.
    if (Status jpeg = checkJpeg(file.localPath); !jpeg)
        return jpeg;
    DbTransaction transaction(m_connection);
    if (!transaction.began())
        return transaction.began();
    SqlStatement tag(m_connection, QStringLiteral("paperFormTag"),
                     QStringLiteral("UPDATE patient SET sqdTag = :sqdTag WHERE csid = :csid"));
    tag.bindText(QStringLiteral("sqdTag"), file.sqdid).bindText(QStringLiteral("csid"), csid.trimmed());
    // The patient row is updated before the insert. An unknown csid then stops at the row count
    // below, before any ShenQingDan row is added.
    if (Status ran = tag.exec(); !ran)
        return ran;
    if (tag.rowsAffected() < 1)
        return makeError(ErrorCode::DbNotFound, QStringLiteral("paper form: no examination ") + csid.trimmed());
    SqlStatement insert(m_connection, QStringLiteral("paperFormRow"),
                        QStringLiteral("INSERT INTO ShenQingDan (sqdid, sqdFileName) VALUES (:sqdid, :sqdFileName)"));
    insert.bindText(QStringLiteral("sqdid"), file.sqdid).bindText(QStringLiteral("sqdFileName"), file.storedName);
    if (Status ran = insert.exec(); !ran)
        return ran;
    return transaction.commit();
}

Result<QString> PaperFormStore::localFullPath(const QString &allpath) const
{
    const QString text = allpath.trimmed();
    if (text.isEmpty())
        return makeError(ErrorCode::FileNotFound, QStringLiteral("empty form path"));
    // Three forms are accepted: a full Windows path goes through the root map, a local folder
    // joined to a stored Windows name is split at its first backslash, and a plain absolute path
    // is checked part by part. Relative text is refused.
    if (StoredPath::isFullWindowsPath(text))
        return m_rootMap.mapWindowsPath(text);
    if (!text.startsWith(QLatin1Char('/')))
        return makeError(ErrorCode::UnsafePath, QStringLiteral("form path is not a full path: ") + text);
    // A local form folder followed by the stored Windows name ("/srv/sqd\2024\03\05\x.jpg").
    const qsizetype separator = text.indexOf(QLatin1Char('\\'));
    // For "/srv/sqd\2024\03\05\x.jpg" the separator is at 8. The left part is "/srv/sqd" and the
    // rest is "\2024\03\05\x.jpg".
    if (separator > 0)
        return StoredPath::toNative(text.left(separator), text.mid(separator));
    // The check runs before cleanPath because cleanPath would quietly fold "/srv/a/../etc" into
    // "/srv/etc".
    for (const QString &part : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return makeError(ErrorCode::UnsafePath, text);
    }
    return QDir::cleanPath(text);
}

Result<std::optional<QString>> PaperFormStore::scannedForm(const QString &csid)
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("examination database is not open"));
    SqlStatement select(m_connection, QStringLiteral("scannedForm"),
                        QStringLiteral("SELECT allpath FROM v_ScanSQD WHERE csid = :csid") + SqlDialect::limit(1));
    select.bindText(QStringLiteral("csid"), csid.trimmed());
    if (Status ran = select.exec(); !ran)
        return ran.error();
    // No row is not an error and gives an empty optional. A row whose path fails mapping or
    // decoding is reported as an error.
    if (!select.next())
        return std::optional<QString>();
    Result<QString> path = localFullPath(select.text(QStringLiteral("allpath")));
    if (!path)
        return path.error();
    if (Status jpeg = checkJpeg(path.value()); !jpeg)
        return jpeg.error();
    return std::optional<QString>(path.value());
}

Result<bool> PaperFormStore::isScanned(const QString &csid)
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("examination database is not open"));
    SqlStatement select(m_connection, QStringLiteral("formScanned"),
                        QStringLiteral("SELECT SQDScaned FROM patient WHERE csid = :csid") + SqlDialect::limit(1));
    select.bindText(QStringLiteral("csid"), csid.trimmed());
    if (Status ran = select.exec(); !ran)
        return ran.error();
    // Only a non-zero integer counts as scanned. A missing row or NULL reads as false.
    return select.next() && !select.isNull(QStringLiteral("SQDScaned")) && select.integer(QStringLiteral("SQDScaned")) != 0;
}

Status PaperFormStore::setScanned(const QString &csid, bool scanned, bool withPath, const QString &subPath,
                                  const QString &image)
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("examination database is not open"));
    // The two statement texts differ in their placeholders. subPath and image are bound only for
    // the longer one, which matches the text chosen above.
    SqlStatement update(m_connection, QStringLiteral("markFormScanned"),
                        withPath ? QStringLiteral("UPDATE patient SET SQDScaned = :scanned, SQDSubPath = :subPath, "
                                                  "SQDImg = :image WHERE csid = :csid")
                                 : QStringLiteral("UPDATE patient SET SQDScaned = :scanned WHERE csid = :csid"));
    update.bind(QStringLiteral("scanned"), SqlDialect::bit(scanned)).bindText(QStringLiteral("csid"), csid.trimmed());
    if (withPath)
        update.bindText(QStringLiteral("subPath"), subPath).bindText(QStringLiteral("image"), image);
    return update.exec();
}

Status PaperFormStore::markNotScanned(const QString &csid)
{
    // With withPath false, SQDSubPath and SQDImg keep their earlier values; only the flag is
    // cleared.
    return setScanned(csid, false, false, {}, {});
}

Result<CopiedForm> PaperFormStore::copyScanned(const QString &csid, const QString &localFile, const QDate &day)
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("examination database is not open"));
    CopiedForm outcome;
    SqlStatement select(m_connection, QStringLiteral("copiedFormRoot"), QStringLiteral("SELECT tValue FROM vSqdPath"));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    // Only the first vSqdPath row is read. An empty root returns the default outcome: kind
    // NoFolder with an empty target, and nothing touched.
    const QString root = select.next() ? select.text(QStringLiteral("tValue")).trimmed() : QString();
    if (root.isEmpty())
        return outcome;
    // The number names the file: it must stay in the day folder.
    const QString name = csid.trimmed() + QStringLiteral("_sqd.jpg");
    // The csid is checked as a file name before any folder is made. A refused number leaves no
    // folder behind.
    if (!StoredPath::isPlainFileName(name))
        return makeError(ErrorCode::UnsafePath, QStringLiteral("examination number as a file name: ") + csid);
    Result<QString> folder = dayFolder(root, day);
    if (!folder)
        return folder.error();
    outcome.target = QDir(folder.value()).filePath(name);
    const QString source = localFile.trimmed();
    // The target and its day folder are already set when the source is missing. The database is
    // not changed in that case.
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        outcome.kind = CopiedForm::NoSource;
        return outcome;
    }
    // Copied beside the target first, then put in its place: a failed copy never leaves
    // half a form, nor removes the earlier one.
    const QString partial = outcome.target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a .part file left by an earlier failed run is removed
    // first. The same holds for rename, which is why the target is removed at 435.
    QFile::remove(partial);
    QFile input(source);
    bool copied = QFile::copy(source, partial);
    if (copied) {
        QFile::remove(outcome.target);
        copied = QFile::rename(partial, outcome.target);
    }
    if (!copied) {
        QFile::remove(partial);
        outcome.kind = CopiedForm::Failed;
        outcome.detail = source + QStringLiteral(" -> ") + outcome.target + QStringLiteral(": ") + input.errorString();
        // On failure the flag is cleared and, with withPath true, SQDSubPath and SQDImg are set to
        // empty text.
        if (Status marked = setScanned(csid, false, true, {}, {}); !marked)
            return marked.error();
        return outcome;
    }
    // The leading backslash is dropped: "\2024\03\05" is stored as "2024\03\05", and SQDImg holds
    // the bare name, such as "A12_sqd.jpg". If this update fails, the copy stays and the source is
    // kept.
    if (Status marked = setScanned(csid, true, true, dayPath(day).mid(1), name); !marked)
        return marked.error();
    // The source goes only once the record says where its copy is.
    QFile::remove(source);
    outcome.kind = CopiedForm::Copied;
    return outcome;
}

} // namespace sd
