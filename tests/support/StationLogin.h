#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>

namespace sd::test {

// Answers the login window the whole station is about to show: user number 1 with the
// given password, then "确定". Call before starting the station.
inline void answerLogin(QObject *context, const QString &password)
{
    QTimer::singleShot(0, context, [=] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        if (auto numbers = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox_UserNumber")))
            numbers->setCurrentText(QStringLiteral("1"));
        dialog->findChild<QLineEdit *>(QStringLiteral("Edit_Password"))->setText(password);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Button_Ok")), Qt::LeftButton);
    });
}

// The pictures under a folder and its sub-folders.
inline int picturesIn(const QString &folder)
{
    int count = 0;
    QDirIterator it(folder, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace sd::test
