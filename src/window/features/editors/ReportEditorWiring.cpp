#include "window/features/editors/ReportEditorWiring.h"

#include "capture/PrintImageBox.h"

#include "window/CapturePage.h"
#include "window/CommandRegistry.h"
#include "window/Tmainform.h"
#include "capture/PrintImageBox.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "report/ReportEditor.h"
#include "report/rtf/RtfReader.h"
#include "report/TemplateFeature.h"
#include "report/TemplateInserter.h"
#include "report/TemplateTreePanel.h"
#include "report/EditorKeys.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTextDocument>

namespace sd {

namespace {

// Puts editor into the page's layout in place of the page's read-only placeholder:
// richWidth pixels wide at most, centred between two stretches of a row of its own,
// as high as the layout allows.
void hostOnPage(QWidget *page, const QString &pageName, ReportEditor *editor, int richWidth)
{
    if (!page)
        return;
    if (auto *placeholder = page->findChild<QWidget *>(pageName + QStringLiteral("_Memo")))
        placeholder->hide();
    editor->setMaximumWidth(richWidth > 0 ? richWidth : QWIDGETSIZE_MAX);
    editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *box = qobject_cast<QBoxLayout *>(page->layout());
    if (!box) {
        editor->setParent(page);
        editor->show();
        return;
    }
    const QString rowName = editor->objectName() + QStringLiteral("_Row");
    auto *row = page->findChild<QHBoxLayout *>(rowName);
    if (!row) {
        row = new QHBoxLayout;
        row->setObjectName(rowName);
        row->addStretch(1);
        row->addStretch(1);
        box->addLayout(row, 1);
    }
    // The editor takes the room up to its width; what is left goes to the stretches.
    row->insertWidget(1, editor, 1000);
    editor->show();
}

// One row of the page "填写报告": the vertical caption beside a host for an editor.
QWidget *reportRow(QWidget *page, QBoxLayout *column, const QString &verticalCaption, const QString &hostName)
{
    auto *row = new QHBoxLayout;
    auto *caption = new QLabel(QString(verticalCaption).replace(QLatin1Char('\r'), QLatin1Char('\n')), page);
    caption->setObjectName(hostName + QStringLiteral("_Caption"));
    caption->setAccessibleName(QString(verticalCaption).remove(QLatin1Char('\r')));
    caption->setAlignment(Qt::AlignCenter);
    row->addWidget(caption);
    auto *host = new QWidget(page);
    host->setObjectName(hostName);
    auto *hostLayout = new QHBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(host, 1);
    column->addLayout(row, 1);
    return host;
}

QWidget *bottomPage(CapturePage *capturePage, const QString &name)
{
    return capturePage ? capturePage->bottomPages->findChild<QWidget *>(name) : nullptr;
}

} // namespace

ReportEditorWiring::ReportEditorWiring(CapturePage &capturePage, QWidget *reportPage, QAction *switchAction,
                                       QObject *parent)
    : QObject(parent)
    , m_capturePage(&capturePage)
    , m_reportPage(reportPage)
    , m_switch(switchAction)
{
    m_findings = new ReportEditor(ReportEditor::Role::Findings, &capturePage);
    m_impression = new ReportEditor(ReportEditor::Role::Impression, &capturePage);
    if (m_reportPage) {
        auto *column = qobject_cast<QBoxLayout *>(m_reportPage->layout());
        if (!column)
            column = new QVBoxLayout(m_reportPage);
        m_findingsHost = reportRow(m_reportPage, column, QStringLiteral("超\r声\r表\r现"), QStringLiteral("ReportFindingsHost"));
        m_impressionHost = reportRow(m_reportPage, column, QStringLiteral("超\r声\r提\r示"), QStringLiteral("ReportImpressionHost"));
        // The print-image boxes in a row below the editors, so that pictures can still be
        // dropped on them while the report is written.
        m_printImagesHost = new QWidget(m_reportPage);
        m_printImagesHost->setObjectName(QStringLiteral("ReportPrintImagesHost"));
        m_printImagesHost->setFixedHeight(130);
        auto *boxes = new QHBoxLayout(m_printImagesHost);
        boxes->setContentsMargins(0, 4, 0, 0);
        column->addWidget(m_printImagesHost);
    }
    placeEditors();
    if (m_switch) {
        connect(m_switch, &QAction::triggered, this, [this] { setReportLayout(!m_reportLayout); });
    }
}

ReportEditorWiring *ReportEditorWiring::create(Tmainform &window)
{
    QWidget *reportPage = window.reportPage();
    // "报告页面" works while a record is shown.
    QAction *action = window.commands().declare(QStringLiteral("TB_ReportPage"), QStringLiteral("报告页面"), Rules::recordOpen());
    auto *wiring = new ReportEditorWiring(*window.capturePage(), reportPage, action, &window);
    wiring->setRichWidth(window.startupSettings().value(editorKeys().richWidth));
    wiring->setDropTrailingBlankLines(window.startupSettings().value(editorKeys().deleteEnter));
    return wiring;
}

void ReportEditorWiring::setRichWidth(int pixels)
{
    m_richWidth = pixels;
    placeEditors();
}

void ReportEditorWiring::setReportLayout(bool report)
{
    if (report && !m_reportPage)
        return;
    m_reportLayout = report;
    placeEditors();
    if (m_switch)
        m_switch->setText(report ? QStringLiteral("显示视频") : QStringLiteral("报告页面"));
    if (m_reportPage) {
        if (auto *pages = qobject_cast<QTabWidget *>(m_reportPage->parentWidget() ? m_reportPage->parentWidget()->parentWidget()
                                                                                  : nullptr))
            pages->setCurrentWidget(report ? m_reportPage.data() : static_cast<QWidget *>(m_capturePage.data()));
    }
    Q_EMIT layoutChanged(report);
}

void ReportEditorWiring::placeEditors()
{
    if (m_reportLayout && m_findingsHost && m_impressionHost) {
        hostOnPage(m_findingsHost, QString(), m_findings, m_richWidth);
        hostOnPage(m_impressionHost, QString(), m_impression, m_richWidth);
        placePrintImages(true);
        return;
    }
    placePrintImages(false);
    hostOnPage(bottomPage(m_capturePage, QStringLiteral("ts_SuoJian")), QStringLiteral("ts_SuoJian"), m_findings, m_richWidth);
    hostOnPage(bottomPage(m_capturePage, QStringLiteral("ts_TiShi")), QStringLiteral("ts_TiShi"), m_impression, m_richWidth);
}

void ReportEditorWiring::placePrintImages(bool report)
{
    if (!m_capturePage || !m_printImagesHost)
        return;
    for (PrintImageBox *box : m_capturePage->printImages) {
        if (!box)
            continue;
        if (report) {
            m_printImagesHost->layout()->addWidget(box);
        } else if (box->parentWidget() != m_capturePage) {
            m_printImagesHost->layout()->removeWidget(box);
            box->setParent(m_capturePage);
        }
        box->show();
    }
    if (!report)
        m_capturePage->relayout();
}

QByteArray ReportEditorWiring::rtfBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit < 0x80) {
            bytes += char(unit);
        } else {
            // RTF numbers Unicode units as signed 16-bit values; "?" stands in for
            // readers that skip one character after the escape (\uc1).
            bytes += "\\u" + QByteArray::number(int(qint16(unit))) + '?';
        }
    }
    return bytes;
}

ReportTexts ReportEditorWiring::readTexts() const
{
    ReportTexts texts;
    if (m_findings) {
        texts.findingsRtf = QString::fromLatin1(m_findings->rtf());
        texts.findingsPlain = m_findings->plainText();
    }
    if (m_impression) {
        texts.conclusionRtf = QString::fromLatin1(m_impression->rtf());
        texts.conclusionPlain = m_impression->plainText();
    }
    return texts;
}

void ReportEditorWiring::prepareForSave()
{
    if (!m_dropTrailingBlankLines)
        return;
    // Part of saving, not an edit of the user: the record stays saved.
    m_loading = true;
    for (ReportEditor *editor : {m_findings.data(), m_impression.data()}) {
        if (editor)
            editor->dropTrailingBlankLines();
    }
    m_loading = false;
}

void ReportEditorWiring::showTexts(const ReportTexts &texts)
{
    m_loading = true;
    // Older rows may hold only the plain text; the RTF column wins when it is filled.
    const auto load = [](ReportEditor *editor, const QString &rtf, const QString &plain) {
        if (!editor)
            return;
        if (!rtf.trimmed().isEmpty())
            (void)editor->setRtf(rtfBytes(rtf));
        else
            (void)editor->setRtf(plain.toUtf8());
    };
    load(m_findings, texts.findingsRtf, texts.findingsPlain);
    load(m_impression, texts.conclusionRtf, texts.conclusionPlain);
    m_loading = false;
}

void ReportEditorWiring::joinRecord(RecordLifecycle &lifecycle, CurrentExamination &examination)
{
    m_examination = &examination;
    m_lifecycle = &lifecycle;
    lifecycle.addPart(this, this);
    for (ReportEditor *editor : {m_findings.data(), m_impression.data()}) {
        if (!editor)
            continue;
        connect(editor, &QTextEdit::textChanged, this, [this] {
            if (!m_loading && m_examination)
                m_examination->MarkEdited();
        });
    }
}

void ReportEditorWiring::read(ReportTexts &texts)
{
    // Trailing blank lines go before the texts are read (a change of the editors).
    prepareForSave();
    texts = readTexts();
}

void ReportEditorWiring::joinTemplates(TemplateFeature &templates)
{
    // After "写入报告" the report area shows the findings: the tab "所见" below the capture
    // page (the report page holds both editors at once).
    connect(&templates, &TemplateFeature::reportWritten, this, [this] {
        if (!m_capturePage)
            return;
        if (QWidget *findingsPage = bottomPage(m_capturePage, QStringLiteral("ts_SuoJian")))
            m_capturePage->bottomPages->setCurrentWidget(findingsPage);
    });
    // "正常部位" lists the parts entered for the record on the patient panel.
    if (templates.panel()) {
        templates.panel()->setPartTextSource([this] {
            return m_lifecycle ? m_lifecycle->readForm().jianchapart : QString();
        });
    }
    templates.setReportDocuments(m_findings ? m_findings->document() : nullptr,
                                 m_impression ? m_impression->document() : nullptr);
    templates.inserter()->setRichTextReader([](const QString &rtf, QTextDocument *document) {
        return RtfReader::read(rtfBytes(rtf), document).ok();
    });
}

} // namespace sd
