#pragma once

#include "core/Result.h"
#include "output/ReportFileExport.h"
#include "output/ReportLayout.h"
#include "output/ReportPrintJob.h"
#include "output/ReportPrintSettings.h"
#include "output/ReportRecords.h"
#include "output/ReportTemplate.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QSpinBox;
class QToolButton;

namespace sd {

class DbConnection;
class DesktopOpener;
class ReportPreview;
class RunLog;
class TSystemParams;
struct TLoginQX;

// The report preview window "报告预览": the laid-out report of one examination with the
// zoom commands, "导出", "上传" (hidden until the hospital interfaces come), "验证"
// (fee check), the report font size "字号", the positive flag "阳性标记", the two
// optional extra fields, "打印" and "关闭". Created per preview and freed when closed
// (Qt::WA_DeleteOnClose). GUI thread; what it is given outlives it.
class Trepform : public QWidget
{
    Q_OBJECT

public:
    struct Context
    {
        TSystemParams *settings = nullptr;
        RunLog *log = nullptr;
        const TLoginQX *user = nullptr;
        DbConnection *main = nullptr;
        DesktopOpener *desktop = nullptr;
    };

    struct Hooks
    {
        std::function<Result<QString>()> writableFolder; // the record's image folder (folder guard)
        PrinterFactory printerFactory = &defaultPrinter;
        std::function<bool(QPrinter &)> printDialog;      // default: the system's printer dialog
        std::function<bool()> feeConfirmed;
        std::function<void()> sendFeeRequest;             // "验证" and showing with the fee check on
        std::function<void(const QString &)> positiveFlagChanged; // copied to the main window
        // The export file; suggested is a full path. Default: a save dialog. Empty: cancelled.
        std::function<QString(const QString &suggested, const QString &filter)> chooseExportFile;
        ReportRecords::RtfConverter rtfConverter;         // RTF columns of the record
        std::function<void()> noticesBeforePrint;
        std::function<void()> requestUploads;
        std::function<void()> noticesAfterPrint;
    };

    struct Record
    {
        qlonglong id = 0;
        QString csid;
        QString imageFolder;
        QString templateFile; // full path of the report format file
        QString reportTitle;
    };

    Trepform(Context context, Hooks hooks, QWidget *parent = nullptr);
    ~Trepform() override;

    // Reads the record's row and the template, fills the template's objects and lays the
    // report out. A missing record or unreadable template is an error; nothing is shown.
    Status load(const Record &record);

    // The fee confirmation enables or disables "打印".
    void setPrintEnabled(bool enabled);
    bool printEnabled() const;
    // The preview's report controls ("字号", positive flag, extra fields).
    void setReportControlsEnabled(bool enabled);

    ReportPreview *preview() const { return m_preview; }
    const ReportLayout &layout() const { return m_layout; }
    const ReportTemplate &filledTemplate() const { return m_template; }
    const Record &record() const { return m_record; }
    const ReportPrintSettings &printSettings() const { return m_settings; }
    QComboBox *positiveFlagBox() const { return m_positive; }
    QComboBox *extraFieldBox(int index) const { return m_extra[index]; }
    QSpinBox *fontSizeBox() const { return m_fontSize; }
    QToolButton *printButton() const { return m_print; }

    static QString exportFilter(ReportFileExport::Kind kind);

public Q_SLOTS:
    // "打印"; on success the window closes itself after printed() was emitted.
    ReportPrintJob::Outcome TB_PrintClick();
    // "关闭".
    void TB_CloseClick();
    // "验证".
    void TB_CheckClick();
    // "导出" entries; needs B_inAndOut.
    Status exportTo(ReportFileExport::Kind kind);
    // The double-click on the page.
    void PreviewDblClick();

Q_SIGNALS:
    // The report was printed: the main window disables "保存", locks the report controls
    // (with B_DisablReportAfterPrint) and opens the new-record window when set.
    void printed();
    // "关闭" was clicked (before the window closes).
    void closeClicked();
    // The window was hidden or closed (the fee confirmation ends).
    void hiddenOrClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QToolButton *addButton(const QString &objectName, const QString &caption);
    void buildControls();
    void relayout();
    void fontSizeChanged(int size);
    void positiveFlagEdited(const QString &value);
    void extraFieldEdited(int index);
    void upload(bool toHis);
    ReportPrintContext printContext() const;
    void log(const QString &text);

    Context m_context;
    Hooks m_hooks;
    Record m_record;
    ReportPrintSettings m_settings;
    ReportTemplate m_template;
    ReportRecords m_data;
    ReportLayout m_layout;
    bool m_loading = false;

    QWidget *m_toolBar = nullptr;
    ReportPreview *m_preview = nullptr;
    QToolButton *m_print = nullptr;
    QToolButton *m_check = nullptr;
    QToolButton *m_upload = nullptr;
    QSpinBox *m_fontSize = nullptr;
    QComboBox *m_positive = nullptr;
    QLabel *m_extraLabel[2] = {nullptr, nullptr};
    QComboBox *m_extra[2] = {nullptr, nullptr};
};

} // namespace sd
