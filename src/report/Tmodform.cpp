/*
 * Runs the template window, a separate top-level window whose two editors show the inserter's
 * findings and impression documents, so edits land directly in those documents. The inserter opens
 * and closes the window through windowShowRequested and windowCloseRequested. Mouse events on
 * either editor's viewport pass through eventFilter: a left click goes to choiceClicked, which
 * asks the inserter for the choice run under the caret and pops up TSelectForm with its
 * alternatives. A picked alternative goes back to the inserter through applyAlternative. The "追加"
 * and "窗口置顶" boxes write through to TemplateSettings, and "追加" is also mirrored to the tab by
 * appendToggled.
 */
#include "report/Tmodform.h"

#include "report/ChoiceMarkup.h"
#include "report/GuardedTextEdit.h"
#include "report/TSelectForm.h"
#include "report/TemplateInserter.h"
#include "report/TemplateSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace sd {

namespace {

// Mouse tracking on the viewport makes MouseMove arrive without a button held, which the
// hand-cursor hit test in eventFilter needs.
QTextEdit *makeEditor(const QString &name, const QString &caption, QTextDocument *document, int width, QWidget *parent)
{
    auto *editor = new GuardedTextEdit(parent);
    editor->setObjectName(name);
    editor->setAccessibleName(caption);
    editor->setDocument(document);
    editor->setFixedWidth(width);
    editor->setLineWrapMode(QTextEdit::WidgetWidth);
    editor->viewport()->setMouseTracking(true);
    return editor;
}

} // namespace

// Qt::Window makes this a top-level window even when parent is set. The inserter is used without a
// null check while the settings may be null, in which case the width is 769 and both boxes start
// unchecked.
Tmodform::Tmodform(TemplateInserter *inserter, TemplateSettings *settings, int richWidth, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_inserter(inserter)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("Tmodform"));
    setAccessibleName(QStringLiteral("模板_写入报告"));
    if (m_settings && m_settings->onTop())
        setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("超声表现:"), this));
    m_findings = makeEditor(QStringLiteral("Rich_SJ"), QStringLiteral("超声表现"), inserter->windowFindings(), richWidth, this);
    layout->addWidget(m_findings, 3);
    layout->addWidget(new QLabel(QStringLiteral("超声提示:"), this));
    m_impression = makeEditor(QStringLiteral("Rich_TS"), QStringLiteral("超声提示"), inserter->windowImpression(), richWidth, this);
    layout->addWidget(m_impression, 2);

    auto *buttons = new QHBoxLayout();
    m_append = new QCheckBox(QStringLiteral("追加"), this);
    m_append->setObjectName(QStringLiteral("CB_ModAppend"));
    m_append->setChecked(m_settings && m_settings->appendMode());
    m_onTop = new QCheckBox(QStringLiteral("窗口置顶"), this);
    m_onTop->setObjectName(QStringLiteral("CB_OnTop"));
    m_onTop->setChecked(m_settings && m_settings->onTop());
    auto *write = new QPushButton(QStringLiteral("写入报告&W"), this);
    write->setObjectName(QStringLiteral("BTN_Write"));
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("BTN_Return"));
    auto *resetDc = new QPushButton(QStringLiteral("ResetDC"), this);
    resetDc->setObjectName(QStringLiteral("BTN_ResetDC"));
    buttons->addWidget(m_append);
    buttons->addWidget(m_onTop);
    buttons->addStretch();
    buttons->addWidget(resetDc);
    buttons->addWidget(write);
    buttons->addWidget(back);
    layout->addLayout(buttons);

    m_select = new TSelectForm(this);
    // Alternatives picked while the window is hidden are dropped.
    m_select->setApplyFunction([this](const QString &alternative) {
        // Only while the template window is on screen.
        if (isVisible())
            m_inserter->applyAlternative(alternative);
    });

    // Mouse events are delivered to the viewports, not to the QTextEdits, so the filter goes
    // there.
    m_findings->viewport()->installEventFilter(this);
    m_impression->viewport()->installEventFilter(this);
    connect(write, &QPushButton::clicked, this, [this] { BTN_WriteClick(); });
    connect(back, &QPushButton::clicked, this, [this] { BTN_ReturnClick(); });
    connect(m_append, &QCheckBox::toggled, this, [this](bool on) {
        if (m_settings)
            m_settings->setAppendMode(on);
        Q_EMIT appendToggled(on);
    });
    // Changing window flags hides a visible widget, so the window is shown again only if it was on
    // screen before the change.
    connect(m_onTop, &QCheckBox::toggled, this, [this](bool on) {
        if (m_settings)
            m_settings->setOnTop(on);
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown)
            show();
    });
    connect(m_inserter, &TemplateInserter::windowShowRequested, this, [this] { showForTemplate(); });
    connect(m_inserter, &TemplateInserter::windowCloseRequested, this, [this] { close(); });

    // Only the width is remembered; the height always starts at 560.
    resize(m_settings ? m_settings->windowWidth() : 769, 560);
    updateCaption();
}

void Tmodform::setAppendChecked(bool on)
{
    const QSignalBlocker blocker(m_append);
    m_append->setChecked(on);
}

// Wrap is turned back on because BTN_WriteClick switched it off.
void Tmodform::showForTemplate()
{
    m_findings->setLineWrapMode(QTextEdit::WidgetWidth);
    m_impression->setLineWrapMode(QTextEdit::WidgetWidth);
    if (!isVisible())
        show();
}

void Tmodform::choiceClicked(QTextEdit *editor, const QPoint &viewportPosition)
{
    const QTextCursor caret = editor->cursorForPosition(viewportPosition);
    // clickChoice returns a null cursor when the click is not on a choice word, and then nothing
    // is selected.
    const QTextCursor run = m_inserter->clickChoice(editor->document(), caret.position());
    if (run.isNull())
        return;
    editor->setTextCursor(run);
    if (m_inserter->lastChoice().isEmpty() || m_inserter->choiceGroups().isEmpty())
        return;
    // The pop-up opens only when rebuild reports true. It is placed below the caret's line, with
    // viewport coordinates mapped to global ones.
    if (m_select->rebuild(m_inserter->alternatives()))
        m_select->popupAt(editor->viewport()->mapToGlobal(editor->cursorRect(caret).bottomLeft()), editor);
}

bool Tmodform::eventFilter(QObject *watched, QEvent *event)
{
    // Objects other than the two viewports fall through with a null editor and are passed on
    // untouched.
    QTextEdit *editor = watched == m_findings->viewport() ? m_findings
                        : watched == m_impression->viewport() ? m_impression
                                                              : nullptr;
    if (editor && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Acts on the left-button release, after the text edit has handled the click.
        if (mouse->button() == Qt::LeftButton)
            choiceClicked(editor, mouse->position().toPoint());
    } else if (editor && event->type() == QEvent::MouseMove) {
        // A hand over choice words: a hit test on the text instead of reading screen pixels.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int position = editor->cursorForPosition(mouse->position().toPoint()).position();
        const bool overChoice = !ChoiceMarkup::choiceRunAt(editor->document(), position).isNull();
        editor->viewport()->setCursor(overChoice ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
    // Never consumes the event, so the editors keep their own clicking and selection.
    return QWidget::eventFilter(watched, event);
}

void Tmodform::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateCaption();
}

void Tmodform::hideEvent(QHideEvent *event)
{
    // The pop-up closes on every hide, including minimising.
    m_select->hide();
    // A spontaneous hide comes from the window system (the window was minimised): the
    // template stays for when it is restored. Closing or hiding by the program clears it.
    if (!event->spontaneous()) {
        storeWidth();
        m_findings->clear();
        m_impression->clear();
    }
    QWidget::hideEvent(event);
}

void Tmodform::BTN_WriteClick()
{
    // Wrap goes off for the write, and the current width is stored before the inserter writes the
    // report.
    m_findings->setLineWrapMode(QTextEdit::NoWrap);
    m_impression->setLineWrapMode(QTextEdit::NoWrap);
    storeWidth();
    m_inserter->writeToReport();
}

void Tmodform::BTN_ReturnClick()
{
    close();
}

void Tmodform::updateCaption()
{
    // For example, a 769 by 560 window reads "模板_写入报告   w:769h:560".
    setWindowTitle(QStringLiteral("模板_写入报告   w:%1h:%2").arg(width()).arg(height()));
}

void Tmodform::storeWidth()
{
    // The setting is written only when the width changed.
    if (m_settings && m_settings->windowWidth() != width())
        m_settings->setWindowWidth(width());
}

} // namespace sd
