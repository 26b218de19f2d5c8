/*
 * A dialog for the station's report formats and print options. The constructor reads PrintOptions
 * once to set the switches and the character-set group, fills the format list from the station
 * folder, and connects every control. Each switch is stored and saved when clicked; the
 * character-set group is saved only by its button. The format commands do nothing unless the
 * context allows editing formats. After setting a default or restoring, the list is refilled and
 * the selection is kept by name. Failures go to the run log, when one is given, and to a warning
 * box.
 */
#include "output/Tfixreportform.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/TSystemParams.h"
#include "output/PrintOptions.h"
#include "output/ReportFormats.h"
#include "platform/DesktopOpener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

namespace {

// The heading used for every run-log entry of this dialog.
const QString logTitle = QStringLiteral("修改报告格式");

// Sets the object name and accessible name and returns the same pointer, so a widget can be
// created and named in one expression.
template<typename W>
W *named(W *widget, const char *objectName, const QString &caption)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(caption);
    return widget;
}

} // namespace

Tfixreportform::Tfixreportform(Context context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("Tfixreportform"));
    setWindowTitle(QStringLiteral("修改报告单格式"));
    setAccessibleName(windowTitle());
    // Falls back to the system clock; a supplied clock fixes the name of the backup folder.
    if (!m_context.clock)
        m_context.clock = &QDateTime::currentDateTime;
    // The settings pointer is dereferenced without a check here and in every handler, so the
    // context must supply it.
    const PrintOptions options = PrintOptions::read(*m_context.settings);

    formatList = named(new QListWidget(this), "FileListBox1", QStringLiteral("报告格式"));
    defaultLabel = named(new QLabel(this), "Label_DefaultFormat", QStringLiteral("默认的报告格式:"));
    editButton = named(new QPushButton(QStringLiteral("修改报告单"), this), "Btn_EditReport", QStringLiteral("修改报告单"));
    setDefaultButton = named(new QPushButton(QStringLiteral("设为默认的报告格式"), this), "Btn_SetDefault",
                             QStringLiteral("设为默认的报告格式"));
    restoreButton = named(new QPushButton(QStringLiteral("恢复默认的报告格式"), this), "Btn_Restore",
                          QStringLiteral("恢复默认的报告格式"));
    // The buttons are disabled without permission, and each handler checks canEditFormats again.
    for (QPushButton *button : {editButton, setDefaultButton, restoreButton})
        button->setEnabled(m_context.canEditFormats);

    wordPrintCheck = named(new QCheckBox(QStringLiteral("启用 Word打印"), this), "CheckBox_WordPrint",
                           QStringLiteral("启用 Word打印"));
    wysiwygCheck = named(new QCheckBox(QStringLiteral("Wysiwyg(所见即所得)"), this), "CheckBox_Wysiwyg",
                         QStringLiteral("Wysiwyg(所见即所得)"));
    printDialogCheck = named(new QCheckBox(QStringLiteral("打印时显示打印对话框"), this), "CheckBox_ShowPrintDialog",
                             QStringLiteral("打印时显示打印对话框"));
    wordPrintCheck->setChecked(options.wordPrint);
    wysiwygCheck->setChecked(options.wysiwyg);
    printDialogCheck->setChecked(options.showPrintDialog);

    charsetGroup = named(new QGroupBox(QStringLiteral("强制使用字符集"), this), "GroupBox_Charset",
                         QStringLiteral("强制使用字符集"));
    charsetList = named(new QComboBox(charsetGroup), "ComboBox_Charset", QStringLiteral("字符集"));
    charsetList->addItems(PrintOptions::charsets());
    // indexOf returns -1 for a stored charset that is not listed, and std::max then selects the
    // first entry.
    charsetList->setCurrentIndex(std::max(0, int(PrintOptions::charsets().indexOf(options.fontCharset))));
    fontList = named(new QComboBox(charsetGroup), "ComboBox_Font", QStringLiteral("字体"));
    QStringList families = QFontDatabase::families();
    // The stored name ("宋体") is a template family and may have no font of that name here.
    if (!families.contains(options.fontName))
        families.prepend(options.fontName);
    fontList->addItems(families);
    fontList->setCurrentText(options.fontName);
    fontUsedCheck = named(new QCheckBox(QStringLiteral("开启强制字符集功能"), charsetGroup), "CheckBox_FontUsed",
                          QStringLiteral("开启强制字符集功能"));
    fontChangeCheck = named(new QCheckBox(QStringLiteral("字体随字符集改变"), charsetGroup), "CheckBox_FontChange",
                            QStringLiteral("字体随字符集改变"));
    fontUsedCheck->setChecked(options.fontUsed);
    fontChangeCheck->setChecked(options.fontChange);
    saveCharsetButton = named(new QPushButton(QStringLiteral("保存"), charsetGroup), "Btn_SaveCharset", QStringLiteral("保存"));

    auto groupLayout = new QGridLayout(charsetGroup);
    groupLayout->addWidget(new QLabel(QStringLiteral("字符集"), charsetGroup), 0, 0);
    groupLayout->addWidget(charsetList, 0, 1);
    groupLayout->addWidget(new QLabel(QStringLiteral("字体"), charsetGroup), 1, 0);
    groupLayout->addWidget(fontList, 1, 1);
    groupLayout->addWidget(fontUsedCheck, 2, 0, 1, 2);
    groupLayout->addWidget(fontChangeCheck, 3, 0, 1, 2);
    groupLayout->addWidget(saveCharsetButton, 4, 1, Qt::AlignRight);

    auto right = new QVBoxLayout;
    right->addWidget(editButton);
    right->addWidget(setDefaultButton);
    right->addWidget(restoreButton);
    right->addSpacing(12);
    right->addWidget(wordPrintCheck);
    right->addWidget(wysiwygCheck);
    right->addWidget(printDialogCheck);
    right->addWidget(charsetGroup);
    right->addStretch(1);
    auto left = new QVBoxLayout;
    left->addWidget(formatList, 1);
    left->addWidget(defaultLabel);
    auto layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // Runs after formatList and defaultLabel exist; nothing is selected yet, so no earlier choice
    // is restored.
    fillFormats();

    connect(editButton, &QPushButton::clicked, this, &Tfixreportform::Btn_EditReportClick);
    connect(setDefaultButton, &QPushButton::clicked, this, &Tfixreportform::Btn_SetDefaultClick);
    connect(restoreButton, &QPushButton::clicked, this, &Tfixreportform::Btn_RestoreClick);
    connect(saveCharsetButton, &QPushButton::clicked, this, &Tfixreportform::Btn_SaveCharsetClick);
    // Written on the user's click only (clicked, not toggled: setting the state above
    // writes nothing).
    connect(wordPrintCheck, &QCheckBox::clicked, this, [this] {
        // The signal is emitted with the box's state even if storing failed.
        storeSwitch(wordPrintCheck, printKeys().wordPrint);
        Q_EMIT wordPrintChanged(wordPrintCheck->isChecked());
    });
    connect(wysiwygCheck, &QCheckBox::clicked, this, [this] { storeSwitch(wysiwygCheck, printKeys().wysiwyg); });
    connect(printDialogCheck, &QCheckBox::clicked, this,
            [this] { storeSwitch(printDialogCheck, printKeys().showPrintDialog); });
}

void Tfixreportform::fillFormats()
{
    // A new ReportFormats is built on each call, so the list shows the folder as it is now.
    const ReportFormats formats(m_context.stationFolder);
    // The selection is taken before clear(), because clearing removes the current item.
    const QString selected = selectedName();
    formatList->clear();
    formatList->addItems(formats.names());
    // The match is exact; if the name is no longer listed, nothing is selected.
    const QList<QListWidgetItem *> again = formatList->findItems(selected, Qt::MatchExactly);
    if (!again.isEmpty())
        formatList->setCurrentItem(again.first());
    // The default comes from the settings. The label's text and accessible name are both updated.
    const QString text = QStringLiteral("默认的报告格式:") + ReportFormats::defaultFormat(*m_context.settings);
    defaultLabel->setText(text);
    defaultLabel->setAccessibleName(text);
}

QString Tfixreportform::selectedName() const
{
    const QListWidgetItem *item = formatList->currentItem();
    return item ? item->text() : QString();
}

void Tfixreportform::reportFailure(const QString &title, const QString &text, const QString &detail)
{
    // The log is optional; the warning box is always shown.
    if (m_context.log)
        m_context.log->error(logTitle, detail);
    Messages::warning(text, title, this);
}

void Tfixreportform::storeSwitch(QCheckBox *box, const BoolSetting &setting)
{
    // clicked fires after the state has toggled, so isChecked() is the value the user chose.
    const Status saved = PrintOptions::storeSwitch(*m_context.settings, setting, box->isChecked());
    if (!saved)
        reportFailure(windowTitle(), saved.error().userText(), saved.error().logText());
}

void Tfixreportform::Btn_EditReportClick()
{
    // The slot is public and can run whatever the button's state, so the permission is checked
    // again.
    if (!m_context.canEditFormats)
        return;
    const QString name = selectedName();
    // With no selection, it returns without any message.
    if (name.isEmpty())
        return;
    const Result<QString> file = ReportFormats(m_context.stationFolder).path(name);
    if (!file) {
        reportFailure(windowTitle(), file.error().userText(), file.error().logText());
        return;
    }
    // Without a desktop opener, it returns silently after the path has been checked.
    if (!m_context.desktop)
        return;
    // The warning adds the file path to the error so the user sees which file failed to open.
    if (Status opened = m_context.desktop->openFile(file.value()); !opened)
        reportFailure(windowTitle(), opened.error().userText() + QStringLiteral("\r\n") + file.value(), opened.error().logText());
    else if (m_context.log)
        m_context.log->add(logTitle, QStringLiteral("opened for editing: ") + file.value());
}

void Tfixreportform::Btn_SetDefaultClick()
{
    if (!m_context.canEditFormats)
        return;
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // On failure, the list and label are left as they were.
    const Status stored = ReportFormats(m_context.stationFolder).setDefaultFormat(*m_context.settings, name);
    if (!stored) {
        reportFailure(QStringLiteral("默认的报告格式"), stored.error().userText(), stored.error().logText());
        return;
    }
    // Refilled so the label shows the new default before the confirmation and the signal.
    fillFormats();
    Messages::information(QStringLiteral("设置:") + name + QStringLiteral(" 为默认的报告格式成功!"),
                          QStringLiteral("默认的报告格式"), this);
    Q_EMIT defaultFormatChosen(name);
}

void Tfixreportform::Btn_RestoreClick()
{
    if (!m_context.canEditFormats)
        return;
    // The backup folder is named by the clock in yyyyMMddhhmmss form, under reportformat-backup in
    // the station folder.
    const QString backup = QDir(m_context.stationFolder)
                               .filePath(QStringLiteral("reportformat-backup/")
                                         + m_context.clock().toString(QStringLiteral("yyyyMMddhhmmss")));
    const QString question = QStringLiteral("将随程序安装的报告格式文件恢复到报告格式目录。\r\n"
                                            "被修改过的文件先备份到:\r\n")
                             + backup + QStringLiteral("\r\n其它报告格式文件不受影响。是否继续?");
    // Declining the question leaves all files unchanged.
    if (!Messages::question(question, QStringLiteral("恢复默认的报告格式"), true, this))
        return;
    QStringList restored;
    // restoreShipped reports the names of the restored files through the restored list.
    const Status done = ReportFormats(m_context.stationFolder).restoreShipped(backup, &restored);
    // Refilled whether or not the restore succeeded, so the list matches the folder after the
    // attempt.
    fillFormats();
    if (!done) {
        reportFailure(QStringLiteral("恢复默认的报告格式"), done.error().userText() + QStringLiteral("\r\n") + done.error().detail,
                      done.error().logText());
        return;
    }
    if (m_context.log)
        m_context.log->add(logTitle, QStringLiteral("restored: ") + restored.join(QStringLiteral(", ")));
    // An empty restored list means no file needed restoring, and a different message is shown.
    Messages::information(restored.isEmpty() ? QStringLiteral("报告格式文件都是默认的，无需恢复。")
                                              : QStringLiteral("已恢复默认的报告格式:\r\n") + restored.join(QStringLiteral("\r\n")),
                          QStringLiteral("恢复默认的报告格式"), this);
}

void Tfixreportform::Btn_SaveCharsetClick()
{
    // The current stored options are read first and only the four character-set fields are
    // replaced, so the other options keep their stored values.
    PrintOptions options = PrintOptions::read(*m_context.settings);
    options.fontCharset = charsetList->currentText();
    options.fontName = fontList->currentText();
    options.fontUsed = fontUsedCheck->isChecked();
    options.fontChange = fontChangeCheck->isChecked();
    const Status saved = options.storeCharset(*m_context.settings);
    if (!saved)
        reportFailure(charsetGroup->title(), saved.error().userText(), saved.error().logText());
}

} // namespace sd
