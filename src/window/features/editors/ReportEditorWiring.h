#pragma once

#include "records/RecordPart.h"

#include "records/CurrentExamination.h"
#include "records/PatientRecord.h"
#include "records/RecordLifecycle.h"
#include "report/ReportEditor.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

namespace sd {

class CapturePage;
class RecordLifecycle;
class TemplateFeature;
class Tmainform;

// Puts the two report editors into the main window and joins them to the record and
// the templates. The findings editor `r_t` ("超声表现") and the impression editor
// `r_bgts` ("超声提示") exist once: in the capture layout they sit on the tabs "所见" and
// "提示" of the lower page control of "新病人"; the tool button "报告页面" moves them to
// the page "填写报告" (caption "显示视频") and back. Saving and opening a record store
// and load both as RTF and plain text; every edit by the user marks the record edited.
class ReportEditorWiring : public QObject, public RecordPart
{
    Q_OBJECT

public:
    // capturePage: its tabs "所见"/"提示" host the editors; reportPage: the page
    // "填写报告"; switchAction: "报告页面" (may be null).
    ReportEditorWiring(CapturePage &capturePage, QWidget *reportPage, QAction *switchAction,
                       QObject *parent = nullptr);
    // The same, with the window's pages and tool button.
    static ReportEditorWiring *create(Tmainform &window);

    ReportEditor *findings() const { return m_findings; }
    ReportEditor *impression() const { return m_impression; }
    bool reportLayout() const { return m_reportLayout; }
    void setReportLayout(bool report);
    // "/config/报告编辑器" "RichWidth" (620): in either host both editors are this many
    // pixels wide (less when the host is narrower), centred, and fill its height less
    // the host's margin.
    int richWidth() const { return m_richWidth; }
    void setRichWidth(int pixels);
    QWidget *reportPage() const { return m_reportPage; }
    // The print-image boxes' place in the report layout (null before it is built).
    QWidget *printImagesHost() const { return m_printImagesHost; }
    // "/config/报告编辑器" "DeleteEnter" (false): a save first drops the trailing blank
    // lines of both editors (DropTrailingBlankLines).
    void setDropTrailingBlankLines(bool on) { m_dropTrailingBlankLines = on; }
    // What a save does to the editors before it reads them.
    void prepareForSave();

    // Fills the lifecycle's report-text hooks and marks examination edited on edits.
    void joinRecord(RecordLifecycle &lifecycle, CurrentExamination &examination);
    // Template insertion writes into the editors; RTF templates are read as RTF. After a
    // write the tab "所见" is shown; "正常部位" takes the parts from the record's form
    // (after joinRecord).
    void joinTemplates(TemplateFeature &templates);

    ReportTexts readTexts() const;
    // The record's report texts (RecordPart): a save first prepares the editors.
    using RecordPart::read;
    using RecordPart::show;
    int holds() const override { return Texts; }
    void read(ReportTexts &texts) override;
    void show(const ReportTexts &texts) override { showTexts(texts); }
    void showTexts(const ReportTexts &texts);

    // A report text kept in a text column as the RTF bytes: seven-bit text stays as it
    // is, any other character becomes its RTF Unicode escape.
    static QByteArray rtfBytes(const QString &text);

Q_SIGNALS:
    // The editors moved to the page "填写报告" (report true) or back to "新病人".
    void layoutChanged(bool report);

private:
    void placeEditors();
    void placePrintImages(bool report);

    QPointer<CapturePage> m_capturePage;
    QPointer<QWidget> m_reportPage;
    QPointer<QAction> m_switch;
    QPointer<ReportEditor> m_findings;
    QPointer<ReportEditor> m_impression;
    QPointer<QWidget> m_findingsHost;   // report page hosts
    QPointer<QWidget> m_impressionHost;
    QPointer<QWidget> m_printImagesHost; // the six print-image boxes in the report layout
    QPointer<CurrentExamination> m_examination;
    QPointer<RecordLifecycle> m_lifecycle;
    bool m_reportLayout = false;
    bool m_loading = false;
    bool m_dropTrailingBlankLines = false;
    int m_richWidth = 620;
};

} // namespace sd
