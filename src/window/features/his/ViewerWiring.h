#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace sd {

class CurrentExamination;
class DesktopOpener;
class RecordLifecycle;
class Station;
class Tdm;
class Tmainform;

// The viewers of the hospital's other systems in the "PACS" drop-down: the medical
// record (TB_ViewEmr, dictionary row named by "/config/emr" "emr_tag"), the laboratory
// results ("查看LIS检查结果", row "LIS": a program), the PACS images of the patient
// (TB_viewTrevolkAll, "Address_PatientID") and of this examination (TB_ViewTrevolkAccnu,
// "Address_AccNum"), the PACS4ALL case search and the windows "查看PACS影像" and
// "Merovant_PACS查看".
// Addresses open in the desktop's browser and only as http(s); values are
// percent-encoded; programs start with an argument list. A missing dictionary row or a
// look-up without a row does nothing (logged). GUI thread.
class ViewerWiring : public QObject
{
    Q_OBJECT

public:
    ViewerWiring(Station &station, Tdm &dm, Tmainform &window, CurrentExamination &examination,
                 RecordLifecycle *lifecycle, DesktopOpener *desktop, QString emrTag, QString merovakAddress,
                 QObject *parent = nullptr);

    void viewEmr();
    void viewLis();
    void viewAllImages();
    void viewExaminationImages();
    void viewPacs4All();
    // "Merovant_PACS查看": opens merovak_address + number.
    void viewMerovant(const QString &number);
    void showMerovantWindow();
    // "查看PACS影像".
    void showPacsWindow();

private:
    // The dictionary row's look-up for the shown record's HIS patient id; empty when
    // nothing is to be opened (already logged).
    QString lookUp(const QString &entryName, QString &target, const QString &inspectionFile);
    void openAddress(const QString &prefix, const QString &value);
    void log(const QString &text, bool failure = false);

    Station &m_station;
    Tdm &m_dm;
    Tmainform &m_window;
    CurrentExamination &m_examination;
    QPointer<RecordLifecycle> m_lifecycle;
    DesktopOpener *m_desktop = nullptr;
    QString m_emrTag;
    QString m_merovakAddress;
};

} // namespace sd
