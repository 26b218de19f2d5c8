#pragma once

#include <QDateTime>
#include <QString>

#include <array>

namespace sd {

// The finished report as the HIS and the physical-examination system take it back
// (ReturnExamResult, ReturnExamResultToTiJian), in the order of the call's arguments.
struct ExamResult
{
    QString pacsPatientId;
    QString hisPatientId;
    QString hisItemId;
    QString csid;
    QString reportDoctor;
    QString examiningDoctor;
    QString findings;       // plain text of "超声表现"
    QString impression;     // plain text of "超声提示"
    QString imageDirectory; // serverImageDirectory()
    QString imageList;      // reportImageList()
    QString device;         // diagnostic device
    QDateTime now;

    // The folder as the hospital's systems reach it: the configured server root in its
    // Windows/UNC form ("\\\\pacs\\images") and the record's stored sub-path
    // ("\\cs\\2024\\03\\05\\0931224711"), one backslash between them. Never a local
    // mount point: the HIS reads the share itself.
    static QString serverImageDirectory(const QString &serverRoot, const QString &storedSubPath);
    // "rpt<N>.jpg" of the filled slots 1..6 in slot order, joined by ";"; empty when
    // none is filled.
    static QString reportImageList(const std::array<bool, 6> &filled);
    // The filled slots as the saved record's folder holds them ("rpt<N>.jpg" files).
    static std::array<bool, 6> filledSlots(const QString &imageFolder);
};

} // namespace sd
