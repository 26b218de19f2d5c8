#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QListWidget;

namespace sd {

// The pop-up of alternatives for a choice word: a caption-less pop-up window that stays
// on top, slightly translucent, and has the keyboard while it is open. Enter, a click on
// an entry, Esc or any other way of closing applies the highlighted entry through the
// apply function (the template window replaces the clicked word by it) and hides the
// pop-up; the keyboard then returns to the widget that had it before.
class TSelectForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int itemHeight = 22;

    explicit TSelectForm(QWidget *parent = nullptr);

    using ApplyFunction = std::function<void(const QString &alternative)>;
    void setApplyFunction(ApplyFunction apply) { m_apply = std::move(apply); }

    // Rebuilds the list from alternatives and sizes the pop-up for it; false (and the
    // pop-up stays hidden) when there is nothing to offer.
    bool rebuild(const QStringList &alternatives);
    // Shows the pop-up with its top-left corner at globalPosition, first entry highlighted;
    // closing it gives the keyboard back to returnFocus (default: the focus widget).
    void popupAt(const QPoint &globalPosition, QWidget *returnFocus = nullptr);

    QStringList entries() const;
    // Pop-up width for entries: 16 pixels per GBK byte of the longest entry after its
    // first byte, plus the frame.
    static int listWidthFor(const QStringList &entries);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyAndHide();

    QListWidget *m_list = nullptr;
    ApplyFunction m_apply;
    bool m_applied = false;
    QPointer<QWidget> m_returnFocus; // had the keyboard before the pop-up opened
};

} // namespace sd
