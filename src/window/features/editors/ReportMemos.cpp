/*
 * Builds the advice and critical-value memos on the capture page's "其它" tab and keeps them in step
 * with the record and the suggestion list. The constructor hides the page's placeholder, puts an
 * advice panel (caption, memo, editable suggestion combo) first in the page's box layout, and adds
 * the critical memo after it. joinRecord registers the object as a record part whose read and show
 * move both memos to and from the form's jianyi and ExFiedNvarchar0 columns. joinLayout moves the
 * advice panel between that tab and the report page, and the combo mirrors m_list, with each list
 * change reported through report.
 */
#include "window/features/editors/ReportMemos.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "window/CapturePage.h"
#include "window/features/editors/ReportEditorWiring.h"
#include "window/Tmainform.h"
#include "core/SoftAssert.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "report/GuardedPlainTextEdit.h"

#include <algorithm>

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QWidget>
#include <QTextCursor>

namespace sd {

namespace {

// The object name of the "其它" page inside the lower tab widget; its placeholder memo is found by
// the same name plus "_Memo".
const QString otherPageName = QStringLiteral("ts_QiTa");

// Double-clicks on the suggestion list (its line edit takes them when editable).
class DoubleClickFilter : public QObject
{
public:
    DoubleClickFilter(std::function<void()> doubleClicked, QObject *parent)
        : QObject(parent), m_doubleClicked(std::move(doubleClicked)) {}

protected:
    // Swallows every double-click (returns true, so the combo or line edit never handles it) and
    // runs the callback; all other events pass on unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_doubleClicked();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_doubleClicked;
};

// Mirrors the extra memo caption's visibility onto the critical-value memo.
class VisibilityFollower : public QObject
{
public:
    VisibilityFollower(QWidget *follower, QObject *parent) : QObject(parent), m_follower(follower) {}

protected:
    // Only ShowToParent and HideToParent are acted on, which are sent when the watched caption is
    // explicitly shown or hidden; the QPointer check makes the filter inert once the memo is
    // deleted.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) && m_follower)
            m_follower->setVisible(!static_cast<QWidget *>(watched)->isHidden());
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_follower;
};

// Creates a GuardedPlainTextEdit under parent with a lookup object name; the caption is used only
// as the accessible name, and the caller must put the edit into a layout.
QPlainTextEdit *memo(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *edit = new GuardedPlainTextEdit(parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(caption);
    return edit;
}

} // namespace

ReportMemos::ReportMemos(CapturePage &capturePage, Station &station, QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_capturePage(&capturePage)
    , m_list(station.filePath(QStringLiteral("建议.lst")))
{
    QWidget *page = capturePage.bottomPages->findChild<QWidget *>(otherPageName);
    // Without the "其它" page the constructor stops here, and the memos, combo and menu are not
    // built.
    SD_ASSERT(page, return);
    if (auto *placeholder = page->findChild<QWidget *>(otherPageName + QStringLiteral("_Memo")))
        placeholder->hide();
    // The page's existing box layout is reused so the advice panel and the critical memo sit
    // beside whatever it already holds.
    auto *row = qobject_cast<QBoxLayout *>(page->layout());
    if (!row)
        row = new QHBoxLayout(page);

    auto *advicePanel = new QWidget(page);
    advicePanel->setObjectName(QStringLiteral("JianYiPanel"));
    auto *column = new QVBoxLayout(advicePanel);
    column->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(QStringLiteral("建议"), advicePanel);
    caption->setObjectName(QStringLiteral("JianYiCaption"));
    column->addWidget(caption);
    m_advice = memo(advicePanel, QStringLiteral("R_JY_memo"), QStringLiteral("建议"));
    column->addWidget(m_advice, 1);
    m_suggestions = new QComboBox(advicePanel);
    m_suggestions->setObjectName(QStringLiteral("Cbx_itemJianYi"));
    m_suggestions->setAccessibleName(QStringLiteral("建议模板"));
    // Editable so a new suggestion can be typed for "增加"; NoInsert stops Enter from adding the
    // typed text, so combo entries come only from m_list.
    m_suggestions->setEditable(true);
    m_suggestions->setInsertPolicy(QComboBox::NoInsert);
    m_suggestions->setToolTip(QStringLiteral("双击 将选中的建议模板增加到报告"));
    column->addWidget(m_suggestions);
    row->insertWidget(0, advicePanel, 1);
    m_advicePanel = advicePanel;
    m_otherPage = page;

    m_critical = memo(page, QStringLiteral("Memo_Other1"), QStringLiteral(" 危机值"));
    row->addWidget(m_critical, 1);
    // The critical memo starts with the caption's current visibility, because the follower filter
    // only sees later show/hide events; the filter is parented to the memo and dies with it.
    if (QLabel *extraCaption = capturePage.extraMemoCaption) {
        m_critical->setVisible(!extraCaption->isHidden());
        extraCaption->installEventFilter(new VisibilityFollower(m_critical, m_critical));
    }

    // One filter, owned by the combo, serves both the combo and its line edit, since the editable
    // combo's line edit receives most clicks.
    auto *doubleClicks = new DoubleClickFilter([this] { appendSuggestion(); }, m_suggestions);
    m_suggestions->installEventFilter(doubleClicks);
    m_menu = new QMenu(m_suggestions);
    m_menu->setObjectName(QStringLiteral("Popu_JianYi"));
    // Each row gives an action's object name, caption and the member slot it triggers; the loop
    // below builds one menu action per row.
    const struct
    {
        const char *name;
        QString caption;
        void (ReportMemos::*command)();
    } items[] = {
        {"N_JianYiAdd", QStringLiteral("增加"), &ReportMemos::addSuggestion},
        {"N_JianYiDelete", QStringLiteral("删除"), &ReportMemos::removeSuggestion},
        {"N_JianYiSave", QStringLiteral("保存"), &ReportMemos::saveSuggestions},
    };
    for (const auto &item : items) {
        QAction *action = m_menu->addAction(item.caption);
        action->setObjectName(QString::fromLatin1(item.name));
        connect(action, &QAction::triggered, this, item.command);
    }
    // Both widgets get the custom menu, because the line edit covers most of the editable combo;
    // lineEdit() is null for a non-editable combo, hence the skip.
    for (QWidget *target : {static_cast<QWidget *>(m_suggestions), static_cast<QWidget *>(m_suggestions->lineEdit())}) {
        if (!target)
            continue;
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(target, &QWidget::customContextMenuRequested, this,
                [this, target](const QPoint &position) { m_menu->exec(target->mapToGlobal(position)); });
    }
    if (QLineEdit *line = m_suggestions->lineEdit())
        line->installEventFilter(doubleClicks);

    // The list is reloaded each time the "其它" page becomes current, comparing by widget rather
    // than by tab index.
    connect(capturePage.bottomPages, &QTabWidget::currentChanged, this, [this, page](int index) {
        if (m_capturePage && m_capturePage->bottomPages->widget(index) == page)
            reloadSuggestions();
    });
}

void ReportMemos::joinLayout(ReportEditorWiring &editors)
{
    // The connection is tied to editors as sender, so it ends when editors is destroyed and the
    // captured reference is never used after that.
    connect(&editors, &ReportEditorWiring::layoutChanged, this, [this, &editors](bool report) {
        QWidget *reportPage = editors.reportPage();
        auto *reportColumn = reportPage ? qobject_cast<QBoxLayout *>(reportPage->layout()) : nullptr;
        auto *otherRow = m_otherPage ? qobject_cast<QBoxLayout *>(m_otherPage->layout()) : nullptr;
        if (!m_advicePanel || !reportColumn || !otherRow)
            return;
        if (report) {
            otherRow->removeWidget(m_advicePanel);
            // Below the editors, above the print-image boxes when they are there.
            int index = reportColumn->count();
            if (QWidget *boxes = editors.printImagesHost())
                index = std::max(0, reportColumn->indexOf(boxes));
            reportColumn->insertWidget(index, m_advicePanel);
            m_advicePanel->setMaximumHeight(150);
            // Reloaded here because the "其它" tab's currentChanged does not fire while the panel is
            // on the report page.
            reloadSuggestions();
        } else {
            reportColumn->removeWidget(m_advicePanel);
            m_advicePanel->setMaximumHeight(QWIDGETSIZE_MAX);
            otherRow->insertWidget(0, m_advicePanel, 1);
        }
        // Inserting into another parent's layout reparents the panel, and reparenting hides a
        // widget, so it is shown again.
        m_advicePanel->show();
    });
}

ReportMemos *ReportMemos::create(Tmainform &window, Station &station)
{
    return new ReportMemos(*window.capturePage(), station, &window);
}

// textChanged also fires for setPlainText, so the handler checks m_loading to ignore loads done by
// show.
void ReportMemos::joinRecord(RecordLifecycle &lifecycle, CurrentExamination &examination)
{
    m_examination = &examination;
    lifecycle.addPart(this, this);
    for (QPlainTextEdit *edit : {m_advice, m_critical}) {
        connect(edit, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_loading && m_examination)
                m_examination->MarkEdited();
        });
    }
}

void ReportMemos::read(PatientRecord &form)
{
    form.jianyi = m_advice->toPlainText();
    form.ExFiedNvarchar0 = m_critical->toPlainText();
}

void ReportMemos::show(const PatientRecord &form)
{
    m_loading = true;
    m_advice->setPlainText(form.jianyi);
    m_critical->setPlainText(form.ExFiedNvarchar0);
    m_loading = false;
}

// A successful status is ignored; a failure is logged and shown as userText, a CRLF and the
// detail, over the advice memo's window.
void ReportMemos::report(const Status &status)
{
    if (status)
        return;
    m_station.log().error(QStringLiteral("建议模板"), status.error().logText());
    Messages::warning(status.error().userText() + QStringLiteral("\r\n") + status.error().detail,
                      QStringLiteral("建议模板"), m_advice ? m_advice->window() : nullptr);
}

void ReportMemos::reloadSuggestions()
{
    m_suggestions->clear();
    // The combo is refilled from whatever entries the list holds even when the reload failed, and
    // only then is the failure reported.
    const Status read = m_list.reload();
    m_suggestions->addItems(m_list.entries());
    report(read);
}

void ReportMemos::appendSuggestion()
{
    const QString text = m_suggestions->currentText();
    if (text.isEmpty())
        return;
    // A new last line: after a line break unless the memo is empty or already ends
    // with one.
    const QString current = m_advice->toPlainText();
    QTextCursor cursor = m_advice->textCursor();
    cursor.movePosition(QTextCursor::End);
    // Examples with chosen text "B": memo "A" becomes "A\nB", "A\n" becomes "A\nB", empty becomes
    // "B"; the caret is left after the inserted text.
    if (!current.isEmpty() && !current.endsWith(QLatin1Char('\n')))
        cursor.insertBlock();
    cursor.insertText(text);
    m_advice->setTextCursor(cursor);
}

void ReportMemos::addSuggestion()
{
    const QString text = m_suggestions->currentText();
    const Status added = m_list.add(text);
    // The combo gains the text only if the list now contains it and the combo has no exact,
    // case-sensitive match, so a rejected or duplicate add leaves the combo unchanged.
    if (m_suggestions->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0 && m_list.entries().contains(text))
        m_suggestions->addItem(text);
    report(added);
}

void ReportMemos::removeSuggestion()
{
    const QString text = m_suggestions->currentText();
    const Status removed = m_list.remove(text);
    const int index = m_suggestions->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The combo item is dropped only once the list no longer holds the text, so a failed remove
    // keeps the two in step.
    if (index >= 0 && !m_list.entries().contains(text))
        m_suggestions->removeItem(index);
    report(removed);
}

void ReportMemos::saveSuggestions()
{
    // Writes m_list to its file and reports the outcome.
    report(m_list.save());
}

} // namespace sd
