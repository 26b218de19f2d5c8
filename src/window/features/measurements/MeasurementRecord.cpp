/*
 * Connects the measurement page to the examination record. join registers the page as a record
 * part and passes on page edits and the confirmed examined parts. show and showStored fill the
 * page from a record, and readColumns and writeFiles hand its content back as database columns and
 * as files in the examination folder. The last examined-parts text is kept in m_partText, so that
 * showStored can repeat the automatic template choice after loading stored measurements. The crop
 * frame for the grid picture comes from cropFor, read per template name from the settings.
 */
#include "window/features/measurements/MeasurementRecord.h"

#include "app/RunLog.h"
#include "app/Station.h"
#include "records/CurrentExamination.h"
#include "records/ExamFolderGuard.h"
#include "records/RecordLifecycle.h"
#include "report/MeasurementKeys.h"
#include "report/MeasurementGridView.h"
#include "report/MeasurementPage.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

namespace sd {

namespace {

const QString logTitle = QStringLiteral("测量");

} // namespace

MeasurementRecord::MeasurementRecord(MeasurementPage &page, Station &station, QObject *parent)
    : QObject(parent)
    , m_page(&page)
    , m_station(station)
{
}

void MeasurementRecord::join(RecordLifecycle &lifecycle, CurrentExamination &examination)
{
    // m_examination is a QPointer, so the edit hook below checks that the examination still exists
    // before marking it edited.
    m_examination = &examination;
    lifecycle.addPart(this, m_page);
    connect(m_page, &MeasurementPage::edited, this, [this] {
        if (m_examination)
            m_examination->MarkEdited();
    });
    // Only confirmed parts reach partsChanged; a part text typed but not confirmed does not
    // trigger a template choice.
    connect(&examination, &CurrentExamination::partsConfirmed, this, &MeasurementRecord::partsChanged);
}

void MeasurementRecord::show(const PatientRecord &form)
{
    // Only remembers the parts; no template is chosen here, because showStored repeats the choice
    // once the stored measurements are on the page.
    m_partText = form.jianchapart;
}

void MeasurementRecord::partsChanged(const QString &partText)
{
    m_partText = partText;
    // The parts text is stored before this check, so it is kept even when the page is gone or the
    // grid choice by parts is switched off.
    if (!m_page || !m_station.settings().read(measurementKeys().examPartsUseGrid))
        return;
    m_page->chooseForParts(partText, m_station.settings().read(measurementKeys().useWordMeasurement));
}

void MeasurementRecord::showStored(const StoredRecord &stored, const QString &imageFolder)
{
    if (!m_page)
        return;
    // With no image folder an empty path is passed instead of a bare "CeLiang.xml", so no file
    // relative to the working directory is read.
    const QString gridFile = imageFolder.isEmpty() ? QString() : QDir(imageFolder).filePath(QStringLiteral("CeLiang.xml"));
    const Status shown = m_page->showRecord(stored.measurementText, stored.measurementTemplate,
                                            stored.measurementRtf.toUtf8(), gridFile);
    // A read failure is only logged; the page keeps whatever showRecord left, and the template
    // choice below still runs.
    if (!shown)
        m_station.log().warning(logTitle, QStringLiteral("%1: 测量表格未能读取,保留原有图片和文本: %2")
                                              .arg(stored.form.csid, shown.error().logText()));
    // Repeats the automatic choice with the remembered parts, now that the stored grid and Word
    // table are on the page.
    partsChanged(m_partText);
}

QRect MeasurementRecord::cropFor(const QString &templateName) const
{
    TSystemParams &settings = m_station.settings();
    const MeasurementKeys &keys = measurementKeys();
    // Without a template no picture is written, so there is no crop frame to read.
    if (templateName.isEmpty() || !settings.read(keys.useGridJpgCut))
        return {};
    const Result<QRect> crop = readMeasurementCrop(settings, templateName);
    if (!crop) {
        m_station.log().warning(logTitle, templateName + QStringLiteral(": 裁剪区域无法读取,使用默认值: ") + crop.error().logText());
        // Any unreadable crop falls back to the keys' default rectangle rather than to no crop.
        return QRect(keys.cropLeft.fallback(), keys.cropTop.fallback(), keys.cropWidth.fallback(), keys.cropHeight.fallback());
    }
    // Width and height are raised to at least 1, so a stored 0 by 0 frame at (10, 20) becomes a 1
    // by 1 frame at (10, 20), never an empty one.
    return QRect(crop.value().topLeft(), QSize(std::max(crop.value().width(), 1), std::max(crop.value().height(), 1)));
}

void MeasurementRecord::readColumns(ColumnValues &columns)
{
    if (!m_page)
        return;
    columns.append({QStringLiteral("CeLiang_txt"), m_page->memo()->toPlainText()});
    columns.append({QStringLiteral("CEGridFileName_mod"), m_page->templateName()});
    columns.append({QStringLiteral("CeLiang_Rtf"), QString::fromUtf8(m_page->wordTableRtf())});
    // The grid is written as CSV only when a template is chosen and the page holds a grid; an
    // empty CSV adds no CeLiangGrid column at all.
    if (!m_page->templateName().isEmpty() && m_page->gridHeld()) {
        const QString csv = m_page->grid()->gridModel()->grid().toCsv();
        if (!csv.isEmpty())
            columns.append({QStringLiteral("CeLiangGrid"), csv});
    }
}

void MeasurementRecord::writeFiles(const ExamFolderGuard &guard)
{
    if (!m_page)
        return;
    const MeasurementFiles files =
        measurementFiles(m_page->grid()->gridModel()->grid(), m_page->gridHeld(), m_page->templateName(),
                         cropFor(m_page->templateName()), m_page->wordTableRtf());
    // A failed write is logged and the loop goes on; all writes come before any removal.
    for (const auto &[name, contents] : files.write) {
        if (Status written = guard.writeFile(name, contents); !written)
            m_station.log().error(logTitle, written.error().logText());
    }
    for (const QString &name : files.remove) {
        if (Status removed = guard.removeFile(name); !removed)
            m_station.log().error(logTitle, removed.error().logText());
    }
}

} // namespace sd
