#pragma once

#include "core/Result.h"
#include "search/RecordSearchModel.h"
#include "search/RecordSearchRepository.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTableView;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class QAction;

namespace sd {

class Station;
class DesktopOpener;

// "病案管理": past examinations of the department found by any combination of
// criteria, previewed without opening (text page and pictures), and opened in the main
// window, deleted, exported, printed as a list, sent to or fetched from the server, or
// released from the edit time limit. The grid reads the shown columns a page at a time;
// a row's texts and pictures are read when it is clicked. What touches the main window
// and the other features comes through Hooks. GUI thread.
class Tbingliselectform : public QDialog
{
    Q_OBJECT

public:
    struct Context
    {
        Station *station = nullptr;
        DbConnection *main = nullptr;
        QString localImageRoot;
        QString serverImageRoot;
        QString programFolder; // "sql", "reportformat"
        std::function<QString(const QString &name)> dictionary;
        DesktopOpener *desktop = nullptr;
    };

    struct Hooks
    {
        // Opens the row's record in the main window (lock check, marks, today's list);
        // true when it was opened (the window then closes).
        std::function<bool(const SearchPreview &row)> open;
        // The record shown in the main window (never deleted from here), 0 for none.
        std::function<qlonglong()> shownRecordId;
        // The file-transfer commands for a stored image sub-path; null when the feature
        // is absent (the menu entries are then disabled).
        std::function<Status(qlonglong id, const QString &subPath)> upload;
        std::function<Status(const QString &subPath)> download;
        // Releases the edit time limit of the printed report csid (says the outcome);
        // null when the report states feature is absent.
        std::function<bool(const QString &csid, QWidget *parent)> releaseLimit;
        // The export file chooser; returns "" on cancel. The default is a save dialog.
        std::function<QString(QWidget *parent)> chooseExportFile;
        // Shows the list preview modally; the default shows the report engine's preview.
        std::function<void(const QString &templateFile, const QList<QVariantMap> &rows, QWidget *parent)> showList;
    };

    Tbingliselectform(Context context, Hooks hooks, QWidget *parent = nullptr);
    ~Tbingliselectform() override;

    // The criteria as the controls hold them.
    RecordSearchCriteria criteria() const;

    // The commands (the tool bar, the criteria group and the grid's menu call these).
    bool Search();
    void clearCriteria();
    void previewRow(int row);
    bool openSelected();
    bool deleteSelected();
    Status exportToFile();
    void printList();
    void designList();
    void uploadImages();
    void downloadImages();
    void releaseLimit();

    RecordSearchModel &model() { return m_model; }
    QTableView *grid() const { return m_grid; }
    int currentRow() const;
    // The fee label's text, "共计收费: ￥… 元".
    QString feeText() const;
    QString countText() const;
    QString statusText() const;
    QString pageText() const;
    int thumbnailCount() const;

private:
    void buildWindow();
    QWidget *buildCriteria();
    void fillPickLists();
    void refillRequestingDoctors(const QString &department);
    void stationsToggled(bool all);
    void showThumbnail(int index);
    void clearPictures();
    void reportFailure(const Error &error, const QString &title);
    QString imageSubPath(const QString &stored) const;
    Result<QString> imageFolder(const QString &stored) const;
    std::optional<SearchPreview> selectedRow();

    Context m_context;
    Hooks m_hooks;
    RecordSearchRepository m_repository;
    RecordSearchModel m_model;

    QTableView *m_grid = nullptr;
    QTabWidget *m_pages = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QList<QLabel *> m_reportImages;
    QLabel *m_bigPicture = nullptr;
    QWidget *m_strip = nullptr;
    QHBoxLayout *m_stripLayout = nullptr;
    QList<QPixmap> m_thumbnails;
    QLabel *m_countLabel = nullptr;
    QLabel *m_feeLabel = nullptr;
    QStatusBar *m_status = nullptr;
    QMenu *m_gridMenu = nullptr;
    QAction *m_releaseAction = nullptr;
    QAction *m_uploadAction = nullptr;
    QAction *m_downloadAction = nullptr;
    QAction *m_deleteAction = nullptr;

    // Station picker.
    QComboBox *m_station = nullptr;
    QCheckBox *m_allStations = nullptr;
    // Criteria: the box and its input.
    QCheckBox *m_patientIdBox = nullptr;
    QLineEdit *m_patientId = nullptr;
    QCheckBox *m_csidBox = nullptr;
    QLineEdit *m_csid = nullptr;
    QCheckBox *m_nameBox = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_sexBox = nullptr;
    QComboBox *m_sex = nullptr;
    QCheckBox *m_ageBox = nullptr;
    QSpinBox *m_ageFrom = nullptr;
    QSpinBox *m_ageTo = nullptr;
    QCheckBox *m_departmentBox = nullptr;
    QComboBox *m_department = nullptr;
    QCheckBox *m_sourceBox = nullptr;
    QComboBox *m_source = nullptr;
    QCheckBox *m_bedBox = nullptr;
    QLineEdit *m_bed = nullptr;
    QCheckBox *m_numberBox = nullptr;
    QLineEdit *m_number = nullptr;
    QCheckBox *m_permitBox = nullptr;
    QLineEdit *m_permit = nullptr;
    QCheckBox *m_checkupBox = nullptr;
    QLineEdit *m_checkup = nullptr;
    QCheckBox *m_addressBox = nullptr;
    QLineEdit *m_address = nullptr;
    QCheckBox *m_requestingBox = nullptr;
    QComboBox *m_requesting = nullptr;
    QCheckBox *m_examiningBox = nullptr;
    QComboBox *m_examining = nullptr;
    QCheckBox *m_reportingBox = nullptr;
    QComboBox *m_reporting = nullptr;
    QCheckBox *m_consultingBox = nullptr;
    QComboBox *m_consulting = nullptr;
    QCheckBox *m_partsBox = nullptr;
    QComboBox *m_parts = nullptr;
    QCheckBox *m_clinicalBox = nullptr;
    QComboBox *m_clinical = nullptr;
    QCheckBox *m_conclusionBox = nullptr;
    QComboBox *m_conclusion = nullptr;
    QCheckBox *m_scannedBox = nullptr;
    QRadioButton *m_scanned = nullptr;
    QRadioButton *m_notScanned = nullptr;
    QCheckBox *m_dateBox = nullptr;
    QDateEdit *m_dateFrom = nullptr;
    QDateEdit *m_dateTo = nullptr;
    QTimeEdit *m_timeFrom = nullptr;
    QTimeEdit *m_timeTo = nullptr;
    QCheckBox *m_followUp = nullptr;
    QRadioButton *m_printed = nullptr;
    QRadioButton *m_notPrinted = nullptr;
    QRadioButton *m_printAll = nullptr;
    QCheckBox *m_positiveBox = nullptr;
    QComboBox *m_positive = nullptr;
    QRadioButton *m_ascending = nullptr;
    QRadioButton *m_descending = nullptr;
    QRadioButton *m_or = nullptr;
    QRadioButton *m_and = nullptr;
};

} // namespace sd
