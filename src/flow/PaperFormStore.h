#pragma once

#include "core/Result.h"
#include "core/RootMap.h"

#include <QDate>
#include <QImage>
#include <QString>

#include <optional>

namespace sd {

class DbConnection;

// A paper form's file before and after it is recorded: its id (`ShenQingDan.sqdid`,
// what `patient.sqdTag` points to), the local file and the name as the database keeps
// it, relative to the form folder in the stored Windows form ("\2024\03\05\{G}.jpg").
struct PaperFormFile
{
    QString sqdid;
    QString localPath;
    QString storedName;
};

// How copying the scanning program's file ended.
struct CopiedForm
{
    enum Kind {
        NoFolder, // vSqdPath gives no folder: nothing happened
        Copied,   // the file was copied, the source deleted, the record marked scanned
        NoSource, // the scanning program's file is not there: nothing changed
        Failed,   // the copy failed: the record is marked not scanned
    };
    Kind kind = NoFolder;
    QString target; // the form's file (may not exist unless Copied)
    QString detail; // why it failed
};

// The paper request forms of the examinations: pictures from the scanner or the
// document camera filed as JPEG under the form folder (the dictionary's "申请单路径")
// in a folder per day, each recorded as a `ShenQingDan` row that `patient.sqdTag`
// points to (older scans stay); the file a scanning program leaves, copied under
// `vSqdPath` as "<number>_sqd.jpg" with `SQDScaned`, `SQDSubPath` and `SQDImg`; and
// the scanned form of an examination (`v_ScanSQD`). Roots and full paths from the
// database reach the filesystem only through the root map; a file is recorded and
// opened only when it is a JPEG that decodes. GUI thread; the connection is observed.
class PaperFormStore
{
public:
    PaperFormStore(DbConnection &connection, RootMap rootMap);

    // JPEG quality of scanned forms.
    static constexpr int jpegQuality = 75;

    // The day's folder below a form root, stored form: "\yyyy\MM\dd".
    static QString dayPath(const QDate &day);
    // The local day folder under root (a Windows root through the map), created with its
    // parents. FileWriteFailed naming the folder when it cannot be made.
    Result<QString> dayFolder(const QString &root, const QDate &day) const;
    // A new form's file name in the day folder: fresh ids for the form and the file
    // ("{GUID}.jpg"); nothing is written.
    Result<PaperFormFile> newFile(const QString &root, const QDate &day) const;

    // Writes image as JPEG (quality 75) to file.localPath, replacing a file of that name.
    static Status writeJpeg(const QImage &image, const QString &path);
    // Ok when path is a file that decodes as JPEG.
    static Status checkJpeg(const QString &path);

    // Records file for the examination csid: the ShenQingDan row and patient.sqdTag, in
    // one transaction; the file must be a JPEG that decodes. DbNotFound when no record
    // has that number (nothing is written then).
    Status record(const PaperFormFile &file, const QString &csid);

    // The scanned form of csid from v_ScanSQD: nullopt when there is no row; an error
    // when the path is unsafe, missing or not a JPEG.
    Result<std::optional<QString>> scannedForm(const QString &csid);

    // `SQDScaned` of csid (a missing row or NULL is false).
    Result<bool> isScanned(const QString &csid);
    // The file the scanning program left (localFile) becomes the form of csid.
    Result<CopiedForm> copyScanned(const QString &csid, const QString &localFile, const QDate &day);
    Status markNotScanned(const QString &csid);

private:
    Status setScanned(const QString &csid, bool scanned, bool withPath, const QString &subPath, const QString &image);
    Result<QString> localFullPath(const QString &allpath) const;

    DbConnection &m_connection;
    RootMap m_rootMap;
};

} // namespace sd
