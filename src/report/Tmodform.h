#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QTextEdit;

namespace sd {

class TemplateInserter;
class TemplateSettings;
class TSelectForm;

// The template window ("模板_写入报告"): the inserted template's findings and impression
// with their choice words, the pop-up of alternatives on a click, "写入报告&W" and
// "返回". A thin form over TemplateInserter; created once and reused.
class Tmodform : public QWidget
{
    Q_OBJECT

public:
    // richWidth: "/config/报告编辑器" "RichWidth", the width of both editors.
    Tmodform(TemplateInserter *inserter, TemplateSettings *settings, int richWidth, QWidget *parent = nullptr);

    QTextEdit *findingsEditor() const { return m_findings; }
    QTextEdit *impressionEditor() const { return m_impression; }
    TSelectForm *selectForm() const { return m_select; }
    // Keeps the "追加" box in step with the one on the tab.
    void setAppendChecked(bool on);

    // Shows the window (if hidden) with word-wrap on, as the inserter asks.
    void showForTemplate();
    // A left-button press at a point of editor's viewport: selects the choice word
    // there and opens the pop-up of its alternatives.
    void choiceClicked(QTextEdit *editor, const QPoint &viewportPosition);

Q_SIGNALS:
    void appendToggled(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void BTN_WriteClick();
    void BTN_ReturnClick();
    void updateCaption();
    void storeWidth();

    TemplateInserter *m_inserter = nullptr;
    TemplateSettings *m_settings = nullptr;
    QTextEdit *m_findings = nullptr;
    QTextEdit *m_impression = nullptr;
    QCheckBox *m_append = nullptr;
    QCheckBox *m_onTop = nullptr;
    TSelectForm *m_select = nullptr;
};

} // namespace sd
