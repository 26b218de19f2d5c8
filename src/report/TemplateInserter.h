#pragma once

#include "report/ReportInsertion.h"
#include "report/TemplateRepository.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

namespace sd {

class TemplateSettings;

// What happens between a template and the report: the template window's two documents
// with the choice markup applied, the choice-group list and the last clicked choice,
// the impression-only flag, and writing into the report documents. Widget-free; the
// template window (`Tmodform`), the choice pop-up (`TSelectForm`) and the tree panel
// are thin forms over it. GUI thread only.
class TemplateInserter : public QObject
{
    Q_OBJECT

public:
    // Reads RTF into a document; false when the text is not RTF it can read.
    using RichTextReader = std::function<bool(const QString &rtf, QTextDocument *document)>;

    TemplateInserter(TemplateRepository *repository, TemplateSettings *settings, QObject *parent = nullptr);

    void setRepository(TemplateRepository *repository) { m_repository = repository; }
    void setRichTextReader(RichTextReader reader) { m_richTextReader = std::move(reader); }
    // The report editors' documents (`r_t`, `r_bgts`); observed, not owned.
    void setReportDocuments(QTextDocument *findings, QTextDocument *impression);

    // The template window's documents (owned here; the window's editors show them).
    QTextDocument *windowFindings() { return &m_windowFindings; }
    QTextDocument *windowImpression() { return &m_windowImpression; }

    // `InsertTemplate`: reads node zid and shows it in the template window; unless
    // "显示窗口" is on, writes it into the report at once. False when nothing was
    // inserted (no such node, a folder node, a failed read).
    bool insertTemplate(int zid);
    // Steps 3 to 5 of `InsertTemplate` for texts at hand: clears the window, the group
    // list and the last choice, loads both texts and applies the choice markup.
    void showTexts(const QString &findings, const QString &impression);

    // `InsertNormalPartTemplates`: collects the default templates of parts (in order)
    // and shows them in the window, which stays open. False when no part has one.
    bool insertNormalParts(const QStringList &parts);
    // The collected findings and impression texts of the parts' default templates, each
    // followed by CR LF.
    TemplateTexts normalPartTexts(const QStringList &parts);

    // `WriteTemplateToReport` ("写入报告&W"): the window's plain texts into the report
    // documents by the append and impression-only flags; then asks the window to close.
    void writeToReport();

    // A click at position of a window document: selects the choice word there (returned
    // as the cursor's selection; null when the click is outside choice text) and
    // remembers it as the last clicked choice.
    QTextCursor clickChoice(QTextDocument *document, int position);
    // The alternatives the pop-up offers for the last clicked choice.
    QStringList alternatives() const;
    // Puts the chosen alternative in place of the clicked choice word.
    void applyAlternative(const QString &alternative);

    const QStringList &choiceGroups() const { return m_choiceGroups; }
    QString lastChoice() const { return m_lastChoice; }

    // "仅使用诊断结论": a flag of the running program, off at start-up.
    bool impressionOnly() const { return m_impressionOnly; }
    void setImpressionOnly(bool on);

    // Template text starts with the RTF signature.
    static bool isRtf(const QString &text);

Q_SIGNALS:
    void windowShowRequested();
    void windowCloseRequested();
    // After a write: the report area switches to the findings view.
    void reportWritten();
    void impressionOnlyChanged(bool on);

private:
    void loadText(QTextDocument *document, const QString &text);

    TemplateRepository *m_repository = nullptr;
    TemplateSettings *m_settings = nullptr;
    RichTextReader m_richTextReader;
    QPointer<QTextDocument> m_reportFindings;
    QPointer<QTextDocument> m_reportImpression;
    QTextDocument m_windowFindings;
    QTextDocument m_windowImpression;
    QStringList m_choiceGroups;
    QString m_lastChoice;
    QTextCursor m_lastChoiceRun;
    bool m_impressionOnly = false;
};

} // namespace sd
