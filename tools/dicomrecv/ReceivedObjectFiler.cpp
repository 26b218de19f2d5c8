/*
 * Carries out the filer's steps in this order: convert to UTF-8, check both UIDs, write the .dcm
 * through a .part file, render and JPEG-encode the first frame, write the picture, then add the
 * row. Each step's failure returns at once with its outcome. So a Refused object leaves no files,
 * a CannotRender one leaves only the .dcm, and a Failed one leaves whatever earlier steps wrote.
 * The anonymous-namespace helpers read trimmed tag text, space out person names, render the frame
 * and write files through QSaveFile.
 */
#include "ReceivedObjectFiler.h"

#include "DicomUid.h"
#include "capture/JpegCodec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>

#include "dcmtk/config/osconfig.h" // first of DCMTK's headers

#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmimage/diregist.h" // colour pictures
#include "dcmtk/dcmimgle/dcmimage.h"

#include <memory>

namespace sd {

namespace {

QString text(DcmDataset &dataset, const DcmTagKey &tag)
{
    // A multi-valued element comes back with its values joined by backslashes; a missing tag
    // yields an empty string.
    OFString value;
    if (dataset.findAndGetOFStringArray(tag, value).bad())
        return {};
    return QString::fromUtf8(value.c_str()).trimmed();
}

// Person names keep their components apart with "^"; the list shows them with spaces.
QString personName(const QString &stored)
{
    QString name = stored;
    // Example: "DOE^JOHN^^^" becomes "DOE JOHN   ", which simplified() turns into "DOE JOHN".
    name.replace(QLatin1Char('^'), QLatin1Char(' '));
    return name.simplified();
}

// The first frame as 8-bit grey or RGB: the object's own window when it has one, else
// the range of its values.
Result<QImage> render(DcmFileFormat &object)
{
    DcmDataset *dataset = object.getDataset();
    // Only frame 0 is loaded, and with a count of one; partial access keeps a multi-frame object
    // from being read whole.
    auto image = std::make_unique<DicomImage>(&object, dataset->getCurrentXfer(), CIF_UsePartialAccessToPixelData, 0, 1);
    if (image->getStatus() != EIS_Normal)
        return makeError(ErrorCode::InvalidArgument, QString::fromLatin1(DicomImage::getString(image->getStatus())));
    if (image->isMonochrome()) {
        // The first stored window wins, else the minimum-to-maximum range of the pixel values; a
        // colour image gets no window.
        if (image->getWindowCount() > 0)
            image->setWindow(0);
        else
            image->setMinMaxWindow();
    }
    const int width = int(image->getWidth());
    const int height = int(image->getHeight());
    // 8 bits per sample of frame 0, with colour samples interleaved, so a colour row is width * 3
    // bytes: for example, 640 pixels wide gives 1920 bytes per line.
    const void *pixels = image->getOutputData(8, 0, 0);
    if (!pixels || width <= 0 || height <= 0)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("no pixel data"));
    const bool grey = image->isMonochrome();
    const QImage view(static_cast<const uchar *>(pixels), width, height, grey ? width : width * 3,
                      grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    return view.copy(); // the view's buffer belongs to the DicomImage
}

Status writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces path only on commit, so a short write or a
    // failed commit leaves any earlier file at path untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return makeError(ErrorCode::FileWriteFailed, path + QStringLiteral(": ") + file.errorString());
    return {};
}

} // namespace

ReceivedObjectFiler::ReceivedObjectFiler(QString folder, QString room, ReceivedImageRepository &repository)
    : m_folder(std::move(folder))
    , m_room(std::move(room))
    , m_repository(repository)
{
}

ReceivedObjectFiler::Filed ReceivedObjectFiler::file(DcmFileFormat &object, const QString &requestInstanceUid)
{
    DcmDataset &dataset = *object.getDataset();
    // Names in the list are shown as Unicode; an object in another character set is
    // converted, one without a usable set keeps its bytes (read as UTF-8).
    (void)dataset.convertToUTF8();
    const QString instanceUid = text(dataset, DCM_SOPInstanceUID);
    const QString studyUid = text(dataset, DCM_StudyInstanceUID);
    if (!DicomUid::isValid(instanceUid) || !DicomUid::isValid(studyUid))
        return {Outcome::Refused, QStringLiteral("UID refused: SOP instance \"%1\", study \"%2\"").arg(instanceUid, studyUid), {}};
    // The caller trimmed the request UID; any textual difference refuses the object, even when
    // both UIDs are well formed.
    if (instanceUid != requestInstanceUid)
        return {Outcome::Refused,
                QStringLiteral("SOP instance UID %1 differs from the request's %2").arg(instanceUid, requestInstanceUid), {}};

    // mkpath also succeeds when the folder already exists, so the objects of one study collect in
    // one folder.
    const QString folder = QDir(m_folder).filePath(QStringLiteral("DICOM/") + studyUid);
    if (!QDir().mkpath(folder))
        return {Outcome::Failed, QStringLiteral("cannot create ") + folder, {}};
    const QString objectPath = QDir(folder).filePath(instanceUid + QStringLiteral(".dcm"));
    const QString partPath = objectPath + QStringLiteral(".part");
    // EXS_Unknown saves the object in its current transfer syntax, so it is kept in the syntax it
    // arrived in.
    if (object.saveFile(QFile::encodeName(partPath).constData(), EXS_Unknown).bad()) {
        QFile::remove(partPath);
        return {Outcome::Failed, QStringLiteral("cannot write ") + partPath, {}};
    }
    // QFile::rename does not overwrite an existing target, hence the removal first.
    QFile::remove(objectPath); // the same object sent again replaces the earlier copy
    if (!QFile::rename(partPath, objectPath)) {
        QFile::remove(partPath);
        return {Outcome::Failed, QStringLiteral("cannot rename ") + partPath, {}};
    }

    Result<QImage> picture = render(object);
    if (!picture)
        return {Outcome::CannotRender, objectPath + QStringLiteral(": ") + picture.error().detail, {}};
    Result<QByteArray> jpeg = JpegCodec::encode(picture.value());
    if (!jpeg)
        return {Outcome::Failed, jpeg.error().logText(), {}};
    const QString picturePath = QDir(folder).filePath(instanceUid + QStringLiteral(".jpg"));
    if (Status written = writeAtomically(picturePath, jpeg.value()); !written)
        return {Outcome::Failed, written.error().logText(), {}};

    ReceivedImage row;
    row.patientId = text(dataset, DCM_PatientID);
    row.name = personName(text(dataset, DCM_PatientName));
    row.sex = text(dataset, DCM_PatientSex);
    const QDateTime now = QDateTime::currentDateTime();
    // The exam time is the moment of receipt, not a date from the object; rebuilding it from hour,
    // minute and second drops the milliseconds.
    row.examDateTime = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    row.imgPath = picturePath;
    row.studyUid = studyUid;
    row.workRoomName = m_room;
    Result<qlonglong> added = m_repository.add(row);
    if (!added)
        return {Outcome::Failed, added.error().logText(), {}};
    // The row id goes into the log detail, and the picture path is returned for the caller.
    return {Outcome::Stored, QStringLiteral("ReceivedImg ID %1: %2").arg(added.value()).arg(picturePath), picturePath};
}

} // namespace sd
