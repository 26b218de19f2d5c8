/*
 * Builds the library dialog in code. m_file holds the last loaded or saved copy of the file, and
 * the memo holds the edited text. The save button's enabled state serves as the dirty flag: any
 * text change enables it, while reload or a successful save disables it, and settleUnsaved reads
 * it to decide whether to ask. Both exit and closeEvent pass through settleUnsaved. m_exiting
 * keeps the close that exit triggers from asking a second time.
 */
#include "report/PhraseLibraryEditor.h"

#include "app/Messages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

namespace {

const QString closeQuestion =
    QStringLiteral("当前词库尚存!\r保存退出，请按 是(Y)\r不保存退出，请按 是(N)");
const QString closeTitle = QStringLiteral("提示: 退出词库编辑器!");
const QString countPrefix = QStringLiteral("当前词库中词条总数为:  ");

} // namespace

Teditcikuform::Teditcikuform(const QString &path, QWidget *parent)
    : QDialog(parent)
    , m_file(path)
{
    setObjectName(QStringLiteral("Teditcikuform"));
    setWindowTitle(QStringLiteral("编辑智能词库"));
    auto *layout = new QVBoxLayout(this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setToolTip(QStringLiteral("编者辑词库，注意一个词条为一行，请不要太长以免显示不完整!"));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_memo, 1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lbl_Count"));
    layout->addWidget(m_count);

    auto *buttons = new QHBoxLayout;
    // The order of captions fixes the order of made, which the connects below index: 0 save, 1
    // refresh, 2 delete, 3 exit.
    const struct
    {
        const char *name;
        QString caption;
    } captions[] = {
        {"btn_Save", QStringLiteral("保存")},
        {"btn_Refresh", QStringLiteral("刷新")},
        {"btn_Delete", QStringLiteral("删除")},
        {"btn_Exit", QStringLiteral("退出")},
    };
    QList<QPushButton *> made;
    for (const auto &caption : captions) {
        auto *button = new QPushButton(caption.caption, this);
        button->setObjectName(QString::fromLatin1(caption.name));
        buttons->addWidget(button);
        made.append(button);
    }
    layout->addLayout(buttons);
    m_save = made.at(0);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(made.at(1), &QPushButton::clicked, this, &Teditcikuform::reload);
    connect(made.at(2), &QPushButton::clicked, this, &Teditcikuform::deleteSelection);
    connect(made.at(3), &QPushButton::clicked, this, &Teditcikuform::exit);
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        m_save->setEnabled(true);
        updateCount();
    });
    resize(520, 560);
    // reload runs last, once m_save and the label exist, because it disables the save button and
    // fills the count.
    reload();
}

int Teditcikuform::entryCount() const
{
    // Counts lines by passing the memo text through the same setText that save uses, so the count
    // matches what would be written.
    LineListFile counted;
    counted.setText(m_memo->toPlainText());
    return int(counted.lines().size());
}

QString Teditcikuform::countText() const
{
    return m_count->text();
}

void Teditcikuform::updateCount()
{
    m_count->setText(countPrefix + QString::number(entryCount()));
}

void Teditcikuform::reload()
{
    Result<LineListFile> loaded = LineListFile::load(m_file.path());
    if (loaded) {
        m_file = std::move(loaded).value();
    } else {
        // A library that does not exist yet starts empty and is made by "保存".
        m_file = LineListFile(m_file.path());
        // Any load error, including a missing file, falls back to an empty list under the same
        // path; only errors other than FileNotFound are shown.
        if (loaded.error().code != ErrorCode::FileNotFound)
            Messages::warning(loaded.error().userText() + QStringLiteral("\r\n") + loaded.error().detail,
                              QStringLiteral("提示"), this);
    }
    // Blocks textChanged while the memo is filled, so loading does not enable the save button;
    // updateCount is then called by hand.
    const QSignalBlocker quiet(m_memo);
    m_memo->setPlainText(m_file.lines().join(QLatin1Char('\n')));
    m_save->setEnabled(false);
    updateCount();
}

bool Teditcikuform::save()
{
    // Works on a copy so that m_file keeps the last written state if saving fails; m_file is
    // replaced only after success.
    LineListFile written = m_file;
    written.setText(m_memo->toPlainText());
    if (Status saved = written.save(); !saved) {
        // EncodingFailed gets its own request to edit the entry, followed by the error's detail;
        // other errors show their user text and detail.
        const QString text = saved.error().code == ErrorCode::EncodingFailed
                                 ? QStringLiteral("词库文件的编码无法保存下面这个词条，请修改后再保存：\r\n") + saved.error().detail
                                 : saved.error().userText() + QStringLiteral("\r\n") + saved.error().detail;
        Messages::warning(text, QStringLiteral("保存智能词库"), this);
        return false;
    }
    m_file = written;
    m_save->setEnabled(false);
    return true;
}

void Teditcikuform::deleteSelection()
{
    // Does nothing without a selection. A real removal fires textChanged, which enables saving.
    m_memo->textCursor().removeSelectedText();
}

bool Teditcikuform::settleUnsaved()
{
    // Nothing is unsaved, so the window may close without asking.
    if (!m_save->isEnabled())
        return true;
    Messages::Request request;
    request.text = closeQuestion;
    request.title = closeTitle;
    request.buttons = Messages::Yes | Messages::No;
    request.defaultButton = Messages::Yes;
    request.icon = Messages::Icon::Question;
    // Any answer other than Yes, including dismissing the box, closes without saving; only a
    // failed save keeps the window open.
    if (Messages::show(request, this) != Messages::Yes)
        return true;
    return save();
}

void Teditcikuform::exit()
{
    if (!settleUnsaved())
        return;
    // Set around close() so that the closeEvent it sends skips the question already answered here.
    m_exiting = true;
    close();
    m_exiting = false;
}

void Teditcikuform::closeEvent(QCloseEvent *event)
{
    // A close from the title bar or elsewhere asks here; ignoring the event keeps the dialog open.
    if (!m_exiting && !settleUnsaved()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace sd
