/*
 * Carries template texts from the repository into the template window's two documents and from
 * there into the report. insertTemplate and insertNormalParts fetch texts and pass them to
 * showTexts, which resets the choice state, loads each text (through the RTF reader when set, else
 * as plain text) and applies the choice markup to both documents into one group list. clickChoice
 * remembers the clicked choice run, which alternatives and applyAlternative then work on;
 * writeToReport copies the window's plain texts out by the append and impression-only flags.
 */
#include "report/TemplateInserter.h"

#include "report/ChoiceMarkup.h"
#include "report/TemplateSettings.h"

namespace sd {

TemplateInserter::TemplateInserter(TemplateRepository *repository, TemplateSettings *settings, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
    , m_settings(settings)
{
}

void TemplateInserter::setReportDocuments(QTextDocument *findings, QTextDocument *impression)
{
    m_reportFindings = findings;
    m_reportImpression = impression;
}

bool TemplateInserter::insertTemplate(int zid)
{
    if (!m_repository)
        return false;
    // A bad id or a lost connection inserts nothing.
    const Result<TemplateTexts> texts = m_repository->texts(zid);
    if (!texts.ok() || texts.value().isEmpty())
        return false;
    // The window is asked to show in every case; with "显示窗口" off (or no settings) the texts go
    // into the report at once.
    showTexts(texts.value().findings, texts.value().impression);
    if (!m_settings || !m_settings->showWindow())
        writeToReport();
    return true;
}

void TemplateInserter::showTexts(const QString &findings, const QString &impression)
{
    Q_EMIT windowShowRequested();
    m_choiceGroups.clear();
    m_lastChoice.clear();
    // A null cursor makes applyAlternative do nothing until the next click on the new texts.
    m_lastChoiceRun = QTextCursor();
    loadText(&m_windowFindings, findings);
    loadText(&m_windowImpression, impression);
    // Both documents add to one group list, so alternatives are found for a word from either text.
    ChoiceMarkup::apply(&m_windowFindings, &m_choiceGroups);
    ChoiceMarkup::apply(&m_windowImpression, &m_choiceGroups);
}

TemplateTexts TemplateInserter::normalPartTexts(const QStringList &parts)
{
    TemplateTexts collected;
    if (!m_repository)
        return collected;
    const QString lineEnd = QStringLiteral("\r\n");
    for (const QString &part : parts) {
        const Result<int> zid = m_repository->defaultTemplate(part);
        // A part with no default (-1) or a failed read is skipped; the remaining parts still
        // count.
        if (!zid.ok() || zid.value() < 0)
            continue;
        const Result<TemplateTexts> texts = m_repository->texts(zid.value());
        if (!texts.ok())
            continue;
        // Each part adds CR LF even when its text is empty; two parts give "A\r\nB\r\n".
        collected.findings += texts.value().findings + lineEnd;
        collected.impression += texts.value().impression + lineEnd;
    }
    return collected;
}

bool TemplateInserter::insertNormalParts(const QStringList &parts)
{
    const TemplateTexts collected = normalPartTexts(parts);
    // Only the findings decide: parts with impressions but no findings count as nothing.
    if (collected.findings.trimmed().isEmpty())
        return false;
    showTexts(collected.findings, collected.impression);
    return true;
}

void TemplateInserter::writeToReport()
{
    ReportInsertionMode mode;
    mode.impressionOnly = m_impressionOnly;
    // Without settings the report is not appended to.
    mode.append = m_settings && m_settings->appendMode();
    ReportInsertion::write(m_reportFindings, m_reportImpression, m_windowFindings.toPlainText(),
                           m_windowImpression.toPlainText(), mode);
    Q_EMIT windowCloseRequested();
    Q_EMIT reportWritten();
}

QTextCursor TemplateInserter::clickChoice(QTextDocument *document, int position)
{
    const QTextCursor run = ChoiceMarkup::choiceRunAt(document, position);
    // Outside choice text the last choice stays as it was.
    if (run.isNull())
        return run;
    m_lastChoiceRun = run;
    m_lastChoice = run.selectedText();
    return run;
}

QStringList TemplateInserter::alternatives() const
{
    return ChoiceMarkup::alternativesFor(m_choiceGroups, m_lastChoice);
}

void TemplateInserter::applyAlternative(const QString &alternative)
{
    if (m_lastChoiceRun.isNull() || !m_lastChoiceRun.hasSelection())
        return;
    const int start = m_lastChoiceRun.selectionStart();
    ChoiceMarkup::replaceChoice(m_lastChoiceRun, alternative);
    // Select the new word, so a second choice replaces it in turn.
    m_lastChoiceRun.setPosition(start);
    // For example, start 10 and alternative "中度" select 10 to 12.
    m_lastChoiceRun.setPosition(start + int(alternative.size()), QTextCursor::KeepAnchor);
    m_lastChoice = alternative;
}

void TemplateInserter::setImpressionOnly(bool on)
{
    if (m_impressionOnly == on)
        return;
    m_impressionOnly = on;
    Q_EMIT impressionOnlyChanged(on);
}

bool TemplateInserter::isRtf(const QString &text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

void TemplateInserter::loadText(QTextDocument *document, const QString &text)
{
    document->clear();
    if (isRtf(text) && m_richTextReader && m_richTextReader(text, document))
        return;
    // Cleared again because the reader may have filled part of the document before it failed.
    document->clear();
    QTextCursor cursor(document);
    cursor.insertText(ReportInsertion::normaliseLineEnds(text));
}

} // namespace sd
