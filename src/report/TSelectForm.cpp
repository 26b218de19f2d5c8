#include "report/TSelectForm.h"

#include "core/GbkCodec.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace sd {

TSelectForm::TSelectForm(QWidget *parent)
    // A pop-up, not a tool window: the window system does not hand a new tool window the
    // keyboard (without a window manager never), so Return went to the template editor
    // and replaced the choice word with a line break. A pop-up takes the keyboard while
    // it is open, with or without a window manager.
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TSelectForm"));
    setAccessibleName(QStringLiteral("选择"));
    setWindowOpacity(240.0 / 255.0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setAccessibleName(QStringLiteral("可选词条"));
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_list->setCurrentItem(item);
        applyAndHide();
    });
    connect(m_list, &QListWidget::itemActivated, this, [this] { applyAndHide(); });
}

bool TSelectForm::rebuild(const QStringList &alternatives)
{
    m_list->clear();
    for (const QString &alternative : alternatives) {
        auto *item = new QListWidgetItem(alternative, m_list);
        item->setSizeHint(QSize(0, itemHeight));
    }
    if (alternatives.isEmpty()) {
        m_applied = true; // nothing to apply: closing leaves the text as it is
        hide();
        return false;
    }
    const int listWidth = listWidthFor(alternatives);
    m_list->setFixedSize(listWidth, int(alternatives.size()) * itemHeight + 5);
    setFixedSize(listWidth + 6, int(alternatives.size()) * itemHeight + 50);
    return true;
}

void TSelectForm::popupAt(const QPoint &globalPosition, QWidget *returnFocus)
{
    if (m_list->count() == 0)
        return;
    m_applied = false;
    m_returnFocus = returnFocus ? returnFocus : QApplication::focusWidget();
    move(globalPosition);
    show();
    raise();
    activateWindow();
    m_list->setFocus(Qt::PopupFocusReason);
    m_list->setCurrentRow(0);
}

QStringList TSelectForm::entries() const
{
    QStringList result;
    for (int row = 0; row < m_list->count(); ++row)
        result.append(m_list->item(row)->text());
    return result;
}

int TSelectForm::listWidthFor(const QStringList &entries)
{
    qsizetype longest = 0;
    for (const QString &entry : entries)
        longest = std::max(longest, GbkCodec::encode(entry).size() - 1);
    return 16 * int(std::max<qsizetype>(longest, 1)) + 2;
}

void TSelectForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        applyAndHide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSelectForm::hideEvent(QHideEvent *event)
{
    // Closing the pop-up in any way applies the highlighted entry.
    if (!m_applied)
        applyAndHide();
    QWidget::hideEvent(event);
    // The keyboard goes back to the editor the pop-up was opened from.
    if (QWidget *editor = m_returnFocus.data(); editor && editor->isVisible()) {
        editor->activateWindow();
        editor->setFocus(Qt::PopupFocusReason);
    }
}

void TSelectForm::applyAndHide()
{
    if (m_applied)
        return;
    m_applied = true;
    const QListWidgetItem *item = m_list->currentItem();
    if (item && m_apply)
        m_apply(item->text());
    hide();
}

} // namespace sd
