/*
 * The "超声测量" dialog: a list of the measurement folder's Word-table entries beside an editor, with
 * buttons that add, save, remove and send tables. A click on an entry reads its file through
 * MeasurementTemplates, decodes the RTF with RtfCodec and shows a copy in the editor; saving
 * encodes the editor's document back to RTF. Adding, saving and removing first pass allowed(),
 * then reload the list and highlight the table again by its entry name. Failed steps reach the
 * user through report().
 */
#include "report/TCeliangForm.h"

#include "app/Messages.h"
#include "app/WidgetNames.h"
#include "report/GuardedTextEdit.h"
#include "report/MeasurementTemplates.h"
#include "report/rtf/RtfCodec.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace sd {

namespace {

const QString title = QStringLiteral("超声测量");

} // namespace

TCeliangForm::TCeliangForm(const QString &folder, QWidget *parent)
    : QDialog(parent)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("TCeliangForm"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("表格名称:"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Ed_TableName"));
    m_name->setAccessibleName(QStringLiteral("表格名称"));
    label->setBuddy(m_name);
    bar->addWidget(label);
    bar->addWidget(m_name, 1);
    QPushButton *add = namedButton(this, QStringLiteral("Btn_TableAdd"), QStringLiteral("增加"), bar);
    QPushButton *modify = namedButton(this, QStringLiteral("Btn_TableModify"), QStringLiteral("修改"), bar);
    QPushButton *remove = namedButton(this, QStringLiteral("Btn_TableDelete"), QStringLiteral("删除"), bar);
    m_editable = new QCheckBox(QStringLiteral("开启编辑表格功能"), this);
    m_editable->setObjectName(QStringLiteral("Chk_TableEdit"));
    bar->addWidget(m_editable);
    QPushButton *sendButton = namedButton(this, QStringLiteral("Btn_TableSend"), QStringLiteral("发送"), bar);
    layout->addLayout(bar);

    auto *splitter = new QSplitter(this);
    m_list = new QListWidget(splitter);
    m_list->setObjectName(QStringLiteral("LB_Tables"));
    m_list->setAccessibleName(QStringLiteral("测量表格"));
    splitter->addWidget(m_list);
    m_editor = new GuardedTextEdit(splitter);
    m_editor->setObjectName(QStringLiteral("re_Table"));
    m_editor->setAccessibleName(QStringLiteral("表格"));
    m_editor->setReadOnly(true);
    splitter->addWidget(m_editor);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    // The item text carries the list's leading space (" 心脏.rtf"); showTable trims it where it
    // needs the bare file name.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { report(showTable(item->text())); });
    connect(add, &QPushButton::clicked, this, &TCeliangForm::addTable);
    connect(modify, &QPushButton::clicked, this, &TCeliangForm::saveTable);
    connect(remove, &QPushButton::clicked, this, &TCeliangForm::removeTable);
    connect(m_editable, &QCheckBox::toggled, this, &TCeliangForm::setEditable);
    connect(sendButton, &QPushButton::clicked, this, &TCeliangForm::send);
    reloadTables();
    resize(900, 600);
    // Return in a cell or a name field must not press a button of the window.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
}

void TCeliangForm::report(const Status &status)
{
    // Only a failed status shows a message, with the user text and the detail on separate lines.
    if (!status)
        Messages::warning(status.error().userText() + QStringLiteral("\r\n") + status.error().detail, title, this);
}

bool TCeliangForm::allowed()
{
    // With no guard set every change is allowed; otherwise the guard's answer decides.
    return !m_guard || m_guard();
}

void TCeliangForm::reloadTables()
{
    // The highlighted entry is read before clear() so the same table can be highlighted again; it
    // is trimmed because select() puts the leading space back, e.g. " 心脏.rtf" to "心脏.rtf" and back
    // to " 心脏.rtf".
    const QString chosen = m_list->currentItem() ? m_list->currentItem()->text() : QString();
    m_list->clear();
    m_list->addItems(MeasurementTemplates::entries(m_folder, MeasurementTemplates::wordSuffix));
    select(chosen.trimmed());
}

void TCeliangForm::select(const QString &file)
{
    // Entries are matched exactly with one leading space; a name that is not listed leaves no
    // current item.
    const QList<QListWidgetItem *> found = m_list->findItems(QLatin1Char(' ') + file, Qt::MatchExactly);
    m_list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
}

Status TCeliangForm::showTable(const QString &entry)
{
    const Result<QByteArray> rtf = MeasurementTemplates::read(m_folder, entry);
    if (!rtf)
        return rtf.error();
    // The table is decoded into a local document, and the editor gets a clone parented to it, so
    // it keeps its own document after the local one is destroyed.
    QTextDocument document;
    if (Result<void> read = RtfCodec::toDocument(rtf.value(), &document); !read)
        return read.error();
    m_editor->setDocument(document.clone(m_editor));
    // Only the last suffix is dropped: " 心脏.rtf" gives "心脏".
    m_name->setText(QFileInfo(entry.trimmed()).completeBaseName());
    select(entry.trimmed());
    return {};
}

void TCeliangForm::addTable()
{
    if (m_name->text().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("测量表格名称为空!"), title, this);
        return;
    }
    if (!allowed())
        return;
    const Result<QString> added = MeasurementTemplates::addWordTable(m_folder, m_name->text());
    if (!added) {
        report(added.error());
        return;
    }
    reloadTables();
    // On success the added value is a path; its file name with the leading space forms the entry
    // name that showTable expects.
    report(showTable(QLatin1Char(' ') + QFileInfo(added.value()).fileName()));
}

void TCeliangForm::saveTable()
{
    if (m_name->text().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("表格名称为空,请输入表格名称!"), title, this);
        return;
    }
    if (!allowed())
        return;
    // The editor's whole document is encoded, whether or not editing is switched on.
    const Status saved = MeasurementTemplates::saveWordTable(m_folder, m_name->text(),
                                                             RtfCodec::fromDocument(*m_editor->document()).rtf);
    report(saved);
    if (saved) {
        reloadTables();
        select(MeasurementTemplates::withSuffix(m_name->text(), MeasurementTemplates::wordSuffix));
    }
}

void TCeliangForm::removeTable()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    if (!allowed())
        return;
    const Status removed = MeasurementTemplates::removeTemplate(m_folder, item->text());
    report(removed);
    if (!removed)
        return;
    // Clearing the name makes "修改" refuse with its warning until a new name is typed, instead of
    // writing the removed table again.
    m_editor->clear();
    m_name->clear();
    reloadTables();
    Messages::information(QStringLiteral("表格删除成功!"), title, this);
}

void TCeliangForm::setEditable(bool editable)
{
    // When the checkbox itself calls this, setChecked with the same value emits nothing; when code
    // calls it, toggled re-enters once and then stops.
    m_editable->setChecked(editable);
    m_editor->setReadOnly(!editable);
}

void TCeliangForm::send()
{
    // An empty editor sends nothing.
    if (m_editor->document()->isEmpty())
        return;
    // The fragment covers the whole document, so the table keeps its formatting.
    Q_EMIT sendRequested(QTextDocumentFragment(m_editor->document()));
}

} // namespace sd
