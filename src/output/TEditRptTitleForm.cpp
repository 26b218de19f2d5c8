/*
 * A dialog that shows the title list file in a plain-text editor and, on OK, passes the whole text
 * to ReportTitles::writeList. The memo is filled once, in the constructor. The dialog accepts only
 * after a successful write, so an accepted dialog means the list was saved and reloaded.
 */
#include "output/TEditRptTitleForm.h"

#include "app/Messages.h"
#include "output/ReportTitles.h"
#include "report/GuardedPlainTextEdit.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

TEditRptTitleForm::TEditRptTitleForm(ReportTitles &titles, QWidget *parent)
    : QDialog(parent)
    , m_titles(titles)
{
    setObjectName(QStringLiteral("TEditRptTitleForm"));
    setWindowTitle(QStringLiteral("编辑报告单标题"));
    setAccessibleName(windowTitle());
    resize(420, 320);

    memo = new GuardedPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setAccessibleName(QStringLiteral("报告单标题"));
    // Without a file, fileLines() is empty and the memo starts blank.
    memo->setPlainText(titles.fileLines().join(QLatin1Char('\n')));

    okButton = new QPushButton(QStringLiteral("确定&C"), this);
    okButton->setObjectName(QStringLiteral("BitBtn_Ok"));
    okButton->setAccessibleName(QStringLiteral("确定"));
    cancelButton = new QPushButton(QStringLiteral("取消&C"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn_Cancel"));
    cancelButton->setAccessibleName(QStringLiteral("取消"));

    auto buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(memo, 1);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &TEditRptTitleForm::BitBtn_OkClick);
    // Cancel rejects the dialog without writing anything.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditRptTitleForm::BitBtn_OkClick()
{
    const Status written = m_titles.writeList(memo->toPlainText());
    // On failure, the error text and its detail are shown and the dialog stays open for another
    // try.
    if (!written) {
        Messages::warning(written.error().userText() + QStringLiteral("\r\n") + written.error().detail,
                          windowTitle(), this);
        return;
    }
    accept();
}

} // namespace sd
