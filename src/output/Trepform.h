#pragma once

#include "core/Result.h"
#include "output/PrintSeams.h"
#include "output/ReportDocument.h"
#include "output/ReportFileExport.h"
#include "output/ReportLayout.h"
#include "output/ReportPrintJob.h"
#include "output/ReportPrintSettings.h"

#include <QWidget>

#include <functional>
#include <memory>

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
    // What the window works with; nothing is owned, all outlive it.
    struct Context
    {
        TSystemParams *settings = nullptr;
        RunLog *log = nullptr;
        const TLoginQX *user = nullptr;
        DbConnection *main = nullptr;
        DesktopOpener *desktop = nullptr;
        // The record's image folder when writing into it is allowed (the folder guard).
        std::function<Result<QString>()> writableFolder;
        // With the fee check on: whether the fee program has confirmed this record.
        std::function<bool()> feeConfirmed;
    };

    Trepform(Context context, PrintSeams seams, QWidget *parent = nullptr);
    ~Trepform() override;

    // Shows document (prepared by ReportDocumentBuilder): its pages, and its row's
    // positive flag and extra fields in the controls. Pages that could not be laid out
    // are said in a message; the window then shows none. The window keeps a share of
    // the document: "打印", "导出" and "字号" work on it, never reading the record again.
    void setDocument(std::shared_ptr<ReportDocument> document);
    // The document shown; null before setDocument().
    const std::shared_ptr<ReportDocument> &document() const { return m_document; }

    // The fee confirmation enables or disables "打印".
    void setPrintEnabled(bool enabled);
    bool printEnabled() const;
    // The preview's report controls ("字号", positive flag, extra fields).
    void setReportControlsEnabled(bool enabled);

    ReportPreview *preview() const { return m_preview; }
    // The pages shown (none before a document).
    const ReportLayout &layout() const;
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
    // "验证", or a fee request due: the fee program is asked to confirm the record.
    void feeCheckRequested();
    // The positive flag was stored from the preview's picker.
    void positiveFlagChanged(const QString &value);
    // Printing's occasions, in the print's order: before printing (hospital notices,
    // report state "1"), the uploads it asks for, after printing (hospital notices).
    // "上传" raises the first two as well.
    void aboutToPrint();
    void uploadsRequested();
    void printNoticesDue();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QToolButton *addButton(const QString &objectName, const QString &caption);
    void buildControls();
    void showPages();
    void fontSizeChanged(int size);
    void positiveFlagEdited(const QString &value);
    void extraFieldEdited(int index);
    void upload(bool toHis);
    ReportPrintContext printContext() const;
    void log(const QString &text);

    Context m_context;
    PrintSeams m_seams;
    ReportPrintSettings m_settings;
    std::shared_ptr<ReportDocument> m_document;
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
