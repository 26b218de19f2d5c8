/*
 * Shows one prepared report document in a preview window and turns the toolbar's edits into stored
 * report state, exports, uploads and print jobs. buildControls creates every control once, reading
 * the print settings that the constructor loaded first. setDocument then fills the positive-flag
 * and extra-field pickers from the document's row while m_loading is set, so their change handlers
 * do not write those values back, and shows the laid-out pages. Printing passes a widget-free
 * ReportPrintContext whose callbacks re-emit the window's signals. With the fee check on, "打印"
 * stays disabled until setPrintEnabled(true) is called from outside, and every hide disables it
 * again.
 */
#include "output/Trepform.h"

#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/RunLog.h"
#include "app/TLoginQX.h"
#include "app/TSystemParams.h"
#include "output/ReportPreview.h"
#include "output/ReportStateRepository.h"
#include "platform/DesktopOpener.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

namespace {

// The two values of each extra-field picker; extraFieldEdited and TB_PrintClick count only an
// exact match with yes as true.
const QString yes = QStringLiteral("是");
const QString no = QStringLiteral("否");

// Reads a stored bit: null gives false, numeric text gives non-zero (" 1 " is true, "0" is false),
// and anything else falls back to QVariant's own boolean conversion.
bool bitValue(const QVariant &value)
{
    if (value.isNull())
        return false;
    bool number = false;
    const int n = value.toString().trimmed().toInt(&number);
    return number ? n != 0 : value.toBool();
}

} // namespace

// The settings are read before buildControls because the controls take their visibility, font size
// and extra-field captions from m_settings; with WA_DeleteOnClose, close() also frees the window.
Trepform::Trepform(Context context, PrintSeams seams, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(std::move(context))
    , m_seams(std::move(seams))
{
    setObjectName(QStringLiteral("Trepform"));
    setAccessibleName(QStringLiteral("报告预览"));
    setWindowTitle(QStringLiteral("报告预览"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a settings source, m_settings keeps its default values.
    if (m_context.settings)
        m_settings = ReportPrintSettings::read(*m_context.settings);
    buildControls();
    resize(900, 1000);
}

Trepform::~Trepform() = default;

// Appends to the same toolbar layout that the labels and pickers use, so the toolbar's
// left-to-right order is the order of calls in buildControls.
QToolButton *Trepform::addButton(const QString &objectName, const QString &caption)
{
    QToolButton *button = ReportPreview::commandButton(m_toolBar, objectName, caption);
    m_toolBar->layout()->addWidget(button);
    return button;
}

void Trepform::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("TrepformToolBar"));
    auto *tools = new QHBoxLayout(m_toolBar);
    tools->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_toolBar);
    // Stretch 1 gives the preview all the height the toolbar does not need.
    m_preview = new ReportPreview(this);
    layout->addWidget(m_preview, 1);

    // The preview carries "缩小", "放大", "100%", "整页显示" and "页面宽度".
    connect(addButton(QStringLiteral("TB_MultiPage"), QStringLiteral("多页显示")), &QToolButton::clicked, m_preview,
            &ReportPreview::showMultiplePages);

    QToolButton *exportButton = addButton(QStringLiteral("TB_Export"), QStringLiteral("导出"));
    auto *exportMenu = new QMenu(exportButton);
    exportMenu->setObjectName(QStringLiteral("ExportMenu"));
    // One menu entry per export kind, named "N_Export_" plus the kind's extension; exportTo
    // reports its own failures, so the returned Status is dropped.
    for (ReportFileExport::Kind kind : ReportFileExport::kinds()) {
        QAction *action = exportMenu->addAction(ReportFileExport::caption(kind));
        action->setObjectName(QStringLiteral("N_Export_") + ReportFileExport::extension(kind));
        connect(action, &QAction::triggered, this, [this, kind] { (void)exportTo(kind); });
    }
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);

    // The hospital interfaces are not in this build: the upload commands stay hidden.
    m_upload = addButton(QStringLiteral("TB_Upload"), QStringLiteral("上传"));
    auto *uploadMenu = new QMenu(m_upload);
    uploadMenu->setObjectName(QStringLiteral("UploadMenu"));
    connect(uploadMenu->addAction(QStringLiteral("上传到 体检 系统")), &QAction::triggered, this,
            [this] { upload(false); });
    connect(uploadMenu->addAction(QStringLiteral("上传到 HIS 系统")), &QAction::triggered, this,
            [this] { upload(true); });
    m_upload->setMenu(uploadMenu);
    m_upload->setPopupMode(QToolButton::InstantPopup);
    // The menu and its two actions exist but the button is never shown.
    m_upload->setVisible(false);

    m_check = addButton(QStringLiteral("TB_Check"), QStringLiteral("验证"));
    // "验证" is shown only when the settings enable the fee check.
    m_check->setVisible(m_settings.feeCheck);
    connect(m_check, &QToolButton::clicked, this, &Trepform::TB_CheckClick);

    auto *sizeLabel = new QLabel(QStringLiteral("最终打印字号（重新预览生效）"), m_toolBar);
    sizeLabel->setObjectName(QStringLiteral("Lbl_FontSize"));
    tools->addWidget(sizeLabel);
    m_fontSize = new QSpinBox(m_toolBar);
    m_fontSize->setObjectName(QStringLiteral("SE_FontSize"));
    m_fontSize->setAccessibleName(QStringLiteral("字号"));
    // setValue clamps the stored size into 5..72 and runs before the valueChanged connection, so
    // the initial value is not stored back.
    m_fontSize->setRange(5, 72);
    m_fontSize->setValue(m_settings.reportFontSize);
    sizeLabel->setBuddy(m_fontSize);
    tools->addWidget(m_fontSize);
    connect(m_fontSize, &QSpinBox::valueChanged, this, &Trepform::fontSizeChanged);

    auto *positiveLabel = new QLabel(QStringLiteral("阳性标记"), m_toolBar);
    tools->addWidget(positiveLabel);
    m_positive = new QComboBox(m_toolBar);
    m_positive->setObjectName(QStringLiteral("Cbx_YinYangXing"));
    m_positive->setAccessibleName(QStringLiteral("阳性标记"));
    m_positive->addItems({QStringLiteral("阴性"), QStringLiteral("阳性")});
    positiveLabel->setBuddy(m_positive);
    tools->addWidget(m_positive);
    connect(m_positive, &QComboBox::currentTextChanged, this, &Trepform::positiveFlagEdited);

    // Two extra fields, each captioned from the settings and starting at "否". The default is set
    // before the connection, so it stores nothing; label and picker are shown only when that field
    // is in use.
    for (int i = 0; i < 2; ++i) {
        m_extraLabel[i] = new QLabel(m_settings.extraFieldCaption[i], m_toolBar);
        m_extraLabel[i]->setObjectName(QStringLiteral("Lbl_ExFieldBit%1").arg(i));
        tools->addWidget(m_extraLabel[i]);
        m_extra[i] = new QComboBox(m_toolBar);
        m_extra[i]->setObjectName(QStringLiteral("Cbx_ExFieldBit%1").arg(i));
        m_extra[i]->setAccessibleName(m_settings.extraFieldCaption[i]);
        m_extra[i]->addItems({yes, no});
        m_extra[i]->setCurrentText(no);
        m_extraLabel[i]->setBuddy(m_extra[i]);
        tools->addWidget(m_extra[i]);
        m_extraLabel[i]->setVisible(m_settings.useExtraField[i]);
        m_extra[i]->setVisible(m_settings.useExtraField[i]);
        connect(m_extra[i], &QComboBox::currentTextChanged, this, [this, i] { extraFieldEdited(i); });
    }

    m_print = addButton(QStringLiteral("TB_Print"), QStringLiteral("打印"));
    connect(m_print, &QToolButton::clicked, this, [this] { (void)TB_PrintClick(); });
    connect(addButton(QStringLiteral("TB_Close"), QStringLiteral("关闭")), &QToolButton::clicked, this,
            &Trepform::TB_CloseClick);
    tools->addStretch(1);

    // Double-clicks are caught on the viewport and on the page widget inside it, but only if the
    // preview has a scroll area named "PreviewArea"; eventFilter turns them into PreviewDblClick.
    if (auto *area = m_preview->findChild<QScrollArea *>(QStringLiteral("PreviewArea"))) {
        area->viewport()->installEventFilter(this);
        if (area->widget())
            area->widget()->installEventFilter(this);
    }
    // With the fee check on, "打印" waits for the fee program's confirmation.
    setPrintEnabled(!m_settings.feeCheck);
}

// A null document gives an empty row: the positive picker is cleared and both extra fields show
// "否". No pages are shown for it.
void Trepform::setDocument(std::shared_ptr<ReportDocument> document)
{
    m_document = std::move(document);
    const QVariantMap row = m_document ? m_document->row() : QVariantMap();
    m_loading = true;
    const QString flag = row.value(QStringLiteral("yinyangxing")).toString();
    // A stored flag that is not yet in the list is appended so it can be shown as it is.
    if (!flag.isEmpty() && m_positive->findText(flag) < 0)
        m_positive->addItem(flag);
    // An empty flag selects index -1, leaving the picker blank.
    m_positive->setCurrentIndex(flag.isEmpty() ? -1 : m_positive->findText(flag));
    for (int i = 0; i < 2; ++i) {
        QVariant value;
        // The key is matched without regard to case, so "exfieldbit0" counts for field 0; if
        // several keys match, the last one in the map's order wins.
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (it.key().compare(QStringLiteral("ExFieldBit%1").arg(i), Qt::CaseInsensitive) == 0)
                value = it.value();
        }
        m_extra[i]->setCurrentText(bitValue(value) ? yes : no);
    }
    m_loading = false;
    // Runs after m_loading is cleared.
    showPages();
}

const ReportLayout &Trepform::layout() const
{
    // A shared empty layout lets callers hold a reference even when no document is set.
    static const ReportLayout none;
    return m_document ? m_document->layout() : none;
}

void Trepform::showPages()
{
    if (!m_document)
        return;
    // On a layout failure the error is logged and shown, and the preview is not given a new
    // report.
    if (const Status &laid = m_document->layoutStatus(); !laid) {
        log(laid.error().logText());
        Messages::warning(laid.error().userText() + QStringLiteral("\r\n") + laid.error().detail,
                          QStringLiteral("报告预览"), this);
        return;
    }
    m_preview->setReport(m_document->layout());
}

void Trepform::setPrintEnabled(bool enabled)
{
    m_print->setEnabled(enabled);
}

bool Trepform::printEnabled() const
{
    return m_print->isEnabled();
}

void Trepform::setReportControlsEnabled(bool enabled)
{
    m_fontSize->setEnabled(enabled);
    m_positive->setEnabled(enabled);
    m_extra[0]->setEnabled(enabled);
    m_extra[1]->setEnabled(enabled);
}

void Trepform::log(const QString &text)
{
    if (m_context.log)
        m_context.log->add(QStringLiteral("打印预览"), text);
}

// The new size goes into m_settings and, when a settings source exists, into the stored settings;
// a store failure is only logged.
void Trepform::fontSizeChanged(int size)
{
    if (m_loading)
        return;
    m_settings.reportFontSize = size;
    if (m_context.settings) {
        if (Status stored = ReportPrintSettings::storeReportFontSize(*m_context.settings, size); !stored)
            log(stored.error().logText());
    }
    // "MemoSJ" takes the size at once; the report texts at the next preview.
    if (m_document && m_document->setFontSize(QStringLiteral("MemoSJ"), size)) {
        (void)m_document->layOut();
        showPages();
    }
}

void Trepform::positiveFlagEdited(const QString &value)
{
    // Without a main connection nothing is stored and no signal is sent; without a document an
    // empty csid is passed.
    if (m_loading || !m_context.main)
        return;
    if (Status stored = ReportStateRepository(*m_context.main).setPositiveFlag(m_document ? m_document->csid() : QString(), value); !stored) {
        log(stored.error().logText());
        Messages::warning(stored.error().userText(), QStringLiteral("阳性标记"), this);
        return;
    }
    // Emitted only after the flag was stored.
    Q_EMIT positiveFlagChanged(value);
}

void Trepform::extraFieldEdited(int index)
{
    if (m_loading || !m_context.main)
        return;
    // Stored as true only when the picker reads "是". A failed store is logged and shown under the
    // field's caption, and no signal follows.
    const bool value = m_extra[index]->currentText() == yes;
    if (Status stored = ReportStateRepository(*m_context.main).setExtraField(m_document ? m_document->csid() : QString(), index, value); !stored) {
        log(stored.error().logText());
        Messages::warning(stored.error().userText(), m_settings.extraFieldCaption[index], this);
    }
}

ReportPrintContext Trepform::printContext() const
{
    ReportPrintContext context;
    context.main = m_context.main;
    context.log = m_context.log;
    context.user = m_context.user;
    if (m_document) {
        context.id = m_document->id();
        context.csid = m_document->csid();
    }
    context.settings = m_settings;
    context.writableFolder = m_context.writableFolder;
    context.seams = m_seams;
    // The default print dialog needs a parent, and the callbacks emit signals, so the const method
    // uses a mutable pointer to the window.
    Trepform *self = const_cast<Trepform *>(this);
    // Seams without a print dialog get a modal QPrintDialog; accepting it means print.
    if (!context.seams.printDialog) {
        context.seams.printDialog = [self](QPrinter &printer) {
            QPrintDialog dialog(&printer, self);
            return dialog.exec() == QDialog::Accepted;
        };
    }
    context.feeConfirmed = m_context.feeConfirmed;
    // The job is widget-free: its occasions become the window's signals.
    const QPointer<Trepform> window(self);
    context.noticesBeforePrint = [window] {
        if (window)
            Q_EMIT window->aboutToPrint();
    };
    context.requestUploads = [window] {
        if (window)
            Q_EMIT window->uploadsRequested();
    };
    context.noticesAfterPrint = [window] {
        if (window)
            Q_EMIT window->printNoticesDue();
    };
    return context;
}

ReportPrintJob::Outcome Trepform::TB_PrintClick()
{
    ReportPrintChoices choices;
    choices.positiveFlag = m_positive->currentText();
    // Extra fields that are not in use keep ReportPrintChoices' own default.
    for (int i = 0; i < 2; ++i) {
        if (m_settings.useExtraField[i])
            choices.extraField[i] = m_extra[i]->currentText() == yes;
    }
    const ReportPrintJob::Outcome outcome = ReportPrintJob::print(printContext(), layout(), choices, this);
    // printed() is emitted before close(), so its receivers run while the window is still open;
    // any other outcome leaves the window open.
    if (outcome == ReportPrintJob::Outcome::Printed) {
        Q_EMIT printed();
        close();
    }
    return outcome;
}

void Trepform::TB_CloseClick()
{
    Q_EMIT closeClicked();
    close();
}

void Trepform::TB_CheckClick()
{
    // Print stays disabled until the fee program's answer re-enables it through setPrintEnabled.
    setPrintEnabled(false);
    Q_EMIT feeCheckRequested();
}

// A kind with caption "X" and extension "pdf" gives "X (*.pdf)".
QString Trepform::exportFilter(ReportFileExport::Kind kind)
{
    return ReportFileExport::caption(kind) + QStringLiteral(" (*.") + ReportFileExport::extension(kind)
           + QLatin1Char(')');
}

// The checks run in order: the inAndOut right (a default TLoginQX stands in when no user is set),
// then the document, then the file choice. Cancelling the dialog returns Cancelled without a
// message.
Status Trepform::exportTo(ReportFileExport::Kind kind)
{
    static const TLoginQX nobody;
    if (!RightsGuard::require(m_context.user ? *m_context.user : nobody, Right::inAndOut, this))
        return makeError(ErrorCode::ReportPrintRefused, QStringLiteral("B_inAndOut"));
    if (!m_document)
        return makeError(ErrorCode::ReportEmpty, ReportFileExport::caption(kind));
    const QString base = m_document->exportBaseName();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The file is suggested in the user's documents folder, named by the document's base name and
    // the kind's extension.
    const QString suggested = QDir(folder).filePath(base + QLatin1Char('.') + ReportFileExport::extension(kind));
    QString chosen;
    if (m_seams.chooseExportFile)
        chosen = m_seams.chooseExportFile(suggested, exportFilter(kind));
    else
        chosen = QFileDialog::getSaveFileName(this, ReportFileExport::caption(kind), suggested, exportFilter(kind));
    if (chosen.isEmpty())
        return makeError(ErrorCode::Cancelled);
    const Result<QStringList> written = m_document->exportTo(kind, chosen);
    if (!written) {
        log(written.error().logText());
        Messages::warning(written.error().userText() + QStringLiteral("\r\n") + written.error().detail,
                          ReportFileExport::caption(kind), this);
        return written.error();
    }
    // On success the log line lists every file the export wrote, joined by ';'.
    log(ReportFileExport::caption(kind) + QLatin1Char(':') + written.value().join(QLatin1Char(';')));
    return {};
}

// Emits the same first two occasions as printing. The report image (index 0) is written only when
// the writable-folder callback exists and yields a folder. Image and marking failures are only
// logged, and the window then shows the success text and closes.
void Trepform::upload(bool toHis)
{
    // The hospital notices and uploads are hooks until the interfaces come; the report
    // image and the report state are made here as the commands describe.
    Q_EMIT aboutToPrint();
    if (m_context.writableFolder) {
        const Result<QString> folder = m_context.writableFolder();
        if (folder) {
            const Result<QString> image = ReportPrintJob::exportReportImage(
                layout(), ReportPrintJob::reportImageFolder(folder.value(), m_settings.useOutImageDir), 0,
                m_context.log, this);
            if (!image)
                log(image.error().logText());
        }
    }
    Q_EMIT uploadsRequested();
    if (m_context.main && m_document) {
        if (Status marked = ReportStateRepository(*m_context.main).MarkReportPrinted(m_document->id()); !marked)
            log(marked.error().logText());
    }
    Messages::information(toHis ? QStringLiteral("上传到HIS系统成功，稍后即可在体检系统中检索到此病案!")
                                : QStringLiteral("上传到体检系统成功，稍后即可在体检系统中检索到此病案!"),
                          QStringLiteral("提示"), this);
    close();
}

// Only a user with B_EditReportOnPrintView may open the report's template; without a document the
// template path is empty.
void Trepform::PreviewDblClick()
{
    if (!m_context.user || !m_context.user->B_EditReportOnPrintView) {
        Messages::information(QStringLiteral("非管理员用户，没有权限打印前编辑报告!"), QStringLiteral("提示"), this);
        return;
    }
    const QString templateFile = m_document ? m_document->templateFile() : QString();
    if (!m_context.desktop) {
        log(QStringLiteral("no desktop opener for ") + templateFile);
        return;
    }
    if (Status opened = m_context.desktop->openFile(templateFile); !opened) {
        log(opened.error().logText());
        Messages::warning(opened.error().userText(), QStringLiteral("报告预览"), this);
    }
}

bool Trepform::eventFilter(QObject *watched, QEvent *event)
{
    // Every double-click on a watched object is consumed; other events go to QWidget's handling.
    if (event->type() == QEvent::MouseButtonDblClick) {
        PreviewDblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Closing also hides the window, so this runs on close too. Print is disabled again under the fee
// check, so a confirmation never carries over to the next showing.
void Trepform::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    setPrintEnabled(!m_settings.feeCheck);
    Q_EMIT hiddenOrClosed();
}

} // namespace sd
