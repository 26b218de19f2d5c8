/*
 * Builds the three-tab measurement page (plain memo, editable grid, rich-text Word table) and
 * keeps a record's measurements in step with the user. The template buttons load a grid or RTF
 * file from the folder through MeasurementTemplates. showRecord fills all three tabs from a stored
 * record, and user changes emit edited(). m_loading is raised around grid and record fills so that
 * the change signals they trigger are not taken as edits. measurementFiles turns the held grid,
 * chosen template, crop and Word RTF into the files a save writes or removes.
 */
#include "report/MeasurementPage.h"

#include "app/Messages.h"
#include "app/WidgetNames.h"
#include "report/GuardedPlainTextEdit.h"
#include "report/GuardedTextEdit.h"
#include "report/MeasurementGridView.h"
#include "report/MeasurementTemplates.h"
#include "report/rtf/RtfCodec.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace sd {

namespace {

const QString messageTitle = QStringLiteral("测量");

// Shared setup for both template lists; the minimum contents length sizes the box for twelve
// characters even while it is empty.
QComboBox *templateList(QWidget *parent, const QString &name, const QString &caption)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setMinimumContentsLength(12);
    return box;
}

} // namespace

MeasurementPage::MeasurementPage(const QString &folder, QWidget *parent)
    : QWidget(parent)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("MeasurementPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PC_CeLiang"));
    layout->addWidget(m_pages);

    auto *textPage = new QWidget;
    textPage->setObjectName(QStringLiteral("ts_ClText"));
    auto *textLayout = new QVBoxLayout(textPage);
    textLayout->setContentsMargins(2, 2, 2, 2);
    m_memo = new GuardedPlainTextEdit(textPage);
    m_memo->setObjectName(QStringLiteral("M_ClData"));
    m_memo->setAccessibleName(QStringLiteral("测量文本"));
    textLayout->addWidget(m_memo);
    m_pages->addTab(textPage, QStringLiteral("测量文本"));

    auto *gridPage = new QWidget;
    gridPage->setObjectName(QStringLiteral("ts_ClGrid"));
    auto *gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setContentsMargins(2, 2, 2, 2);
    m_gridBar = new QWidget(gridPage);
    m_gridBar->setObjectName(QStringLiteral("CeLiangBar"));
    auto *bar = new QHBoxLayout(m_gridBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_gridTemplates = templateList(m_gridBar, QStringLiteral("Cbx_CeLiang"), QStringLiteral("测量表格模板"));
    m_useGrid = namedButton(m_gridBar, QStringLiteral("Btn_UseGrid"), QStringLiteral("使用表格"));
    m_clearGrid = namedButton(m_gridBar, QStringLiteral("Btn_ClearGrid"), QStringLiteral("清空"));
    m_folderCheck = new QCheckBox(QStringLiteral("测量表格"), m_gridBar);
    m_folderCheck->setObjectName(QStringLiteral("Chk_CeLiangFolder"));
    bar->addWidget(m_gridTemplates, 1);
    bar->addWidget(m_useGrid);
    bar->addWidget(m_clearGrid);
    bar->addWidget(m_folderCheck);
    gridLayout->addWidget(m_gridBar);
    m_grid = new MeasurementGridView(gridPage);
    gridLayout->addWidget(m_grid, 1);
    m_pages->addTab(gridPage, QStringLiteral("测量表格"));

    auto *wordPage = new QWidget;
    wordPage->setObjectName(QStringLiteral("ts_ClWord"));
    auto *wordLayout = new QVBoxLayout(wordPage);
    wordLayout->setContentsMargins(2, 2, 2, 2);
    auto *wordBar = new QWidget(wordPage);
    wordBar->setObjectName(QStringLiteral("WordGridBar"));
    auto *wordRow = new QHBoxLayout(wordBar);
    wordRow->setContentsMargins(0, 0, 0, 0);
    m_wordLabel = new QLabel(QStringLiteral("表格模板"), wordBar);
    m_wordLabel->setObjectName(QStringLiteral("Lbl_WordGridMod"));
    m_wordLabel->setToolTip(QStringLiteral("双击打开测量表格目录"));
    m_wordLabel->installEventFilter(this);
    m_wordTemplates = templateList(wordBar, QStringLiteral("CBX_WordGridMod"), QStringLiteral("表格模板"));
    auto *useWord = namedButton(wordBar, QStringLiteral("Btn_UseWordGrid"), QStringLiteral("使用表格"));
    auto *clearWord = namedButton(wordBar, QStringLiteral("Btn_ClearWordGrid"), QStringLiteral("清空"));
    wordRow->addWidget(m_wordLabel);
    wordRow->addWidget(m_wordTemplates, 1);
    wordRow->addWidget(useWord);
    wordRow->addWidget(clearWord);
    wordLayout->addWidget(wordBar);
    m_word = new GuardedTextEdit(wordPage);
    m_word->setObjectName(QStringLiteral("re_Celiang"));
    m_word->setAccessibleName(QStringLiteral("Word表格"));
    m_word->viewport()->installEventFilter(this);
    wordLayout->addWidget(m_word, 1);
    m_pages->addTab(wordPage, QStringLiteral("Word表格"));

    // The template lists are read again whenever their page is shown: templates are
    // added in the folder while the station runs.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_pages->widget(index) == this->gridPage())
            reloadGridTemplates();
        else if (m_pages->widget(index) == this->wordPage())
            reloadWordTemplates();
    });
    // A failed load shows up as a warning through report; on success useGridTemplate emits edited
    // itself.
    connect(m_useGrid, &QPushButton::clicked, this, [this] { report(useGridTemplate(m_gridTemplates->currentText())); });
    connect(m_clearGrid, &QPushButton::clicked, this, [this] {
        clearGrid();
        Q_EMIT edited();
    });
    connect(m_folderCheck, &QCheckBox::clicked, this, [this] { Q_EMIT folderRequested(m_folder); });
    connect(useWord, &QPushButton::clicked, this, [this] { report(useWordTemplate(m_wordTemplates->currentText())); });
    connect(clearWord, &QPushButton::clicked, this, [this] {
        clearWordTable();
        Q_EMIT edited();
    });
    // m_loading keeps cell changes caused by a template or record load from counting as user
    // edits.
    connect(m_grid->gridModel(), &MeasurementGridModel::cellEdited, this, [this] {
        if (!m_loading)
            Q_EMIT edited();
    });
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            Q_EMIT edited();
    });
    connect(m_word, &QTextEdit::textChanged, this, [this] {
        if (!m_loading)
            Q_EMIT edited();
    });
    // Starts with a blank 12, 6 grid, the same size showRecord uses when a record has no stored
    // grid.
    m_grid->gridModel()->setGrid(MeasurementGrid(12, 6));
}

// These page lookups go by tab index, so they rely on the constructor adding the tabs in the order
// text, grid, Word.
QWidget *MeasurementPage::textPage() const
{
    return m_pages->widget(0);
}

QWidget *MeasurementPage::gridPage() const
{
    return m_pages->widget(1);
}

QWidget *MeasurementPage::wordPage() const
{
    return m_pages->widget(2);
}

// Success shows nothing; a failure shows the error's user text with its detail on a second line.
void MeasurementPage::report(const Status &status)
{
    if (!status)
        Messages::warning(status.error().userText() + QStringLiteral("\r\n") + status.error().detail, messageTitle, this);
}

bool MeasurementPage::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click is consumed (true) whether the folder exists or not.
    if (watched == m_wordLabel && event->type() == QEvent::MouseButtonDblClick) {
        if (!QFileInfo(m_folder).isDir())
            Messages::warning(QStringLiteral("目录") + m_folder + QStringLiteral("不存在"), messageTitle, this);
        else
            Q_EMIT folderRequested(m_folder);
        return true;
    }
    // A mouse press in the Word table counts as an edit of the record.
    if (watched == m_word->viewport() && event->type() == QEvent::MouseButtonPress && m_word->isEnabled()
        && !m_word->isReadOnly())
        Q_EMIT edited();
    // The press is passed on, so the editor still handles the click normally.
    return QWidget::eventFilter(watched, event);
}

void MeasurementPage::reloadGridTemplates()
{
    // Keeps the choice across the reload; if the chosen file has gone, findText gives -1 and no
    // entry is selected.
    const QString chosen = m_gridTemplates->currentText();
    m_gridTemplates->clear();
    m_gridTemplates->addItems(MeasurementTemplates::entries(m_folder, MeasurementTemplates::gridSuffix));
    m_gridTemplates->setCurrentIndex(m_gridTemplates->findText(chosen));
}

void MeasurementPage::reloadWordTemplates()
{
    const QString chosen = m_wordTemplates->currentText();
    m_wordTemplates->clear();
    m_wordTemplates->addItems(MeasurementTemplates::entries(m_folder, MeasurementTemplates::wordSuffix));
    m_wordTemplates->setCurrentIndex(m_wordTemplates->findText(chosen));
}

// The checks run in order: the entry must name a plain existing file, the trimmed name must pass
// the grid-name rule, and the file must load. Any failure returns before the grid or the choice
// changes.
Status MeasurementPage::useGridTemplate(const QString &entry)
{
    const Result<QString> path = MeasurementTemplates::path(m_folder, entry);
    if (!path)
        return path.error();
    if (Status named = MeasurementTemplates::checkGridTemplateName(entry.trimmed()); !named)
        return named;
    Result<MeasurementGrid> grid = MeasurementGrid::load(path.value());
    if (!grid)
        return grid.error();
    m_loading = true;
    m_grid->gridModel()->setGrid(grid.value());
    m_loading = false;
    m_templateName = entry.trimmed();
    m_gridHeld = true;
    // Listed entries carry a leading space, so the name is looked up with one. A template not yet
    // in the list, because the list was not reloaded, is appended so the selection can show it.
    if (m_gridTemplates->findText(QLatin1Char(' ') + m_templateName) < 0)
        m_gridTemplates->addItem(QLatin1Char(' ') + m_templateName);
    m_gridTemplates->setCurrentIndex(m_gridTemplates->findText(QLatin1Char(' ') + m_templateName));
    Q_EMIT edited();
    // A ".jpg" with the template's base name in the same folder is announced, e.g. "心脏.tab" gives
    // "心脏.jpg".
    const QString picture = MeasurementTemplates::normalValuesPicture(m_folder, entry);
    if (!picture.isEmpty())
        Q_EMIT normalValuesRequested(picture);
    return {};
}

// Clearing a copy of the current grid keeps the sheet size. m_gridHeld stays true with no template
// name. After this, isEmpty() is false, and measurementFiles removes CeLiang.jpg because no
// template is chosen.
void MeasurementPage::clearGrid()
{
    MeasurementGrid grid = m_grid->gridModel()->grid();
    grid.clear();
    m_loading = true;
    m_grid->gridModel()->setGrid(grid);
    m_loading = false;
    m_templateName.clear();
    m_gridHeld = true;
    m_gridTemplates->setCurrentIndex(-1);
}

// The RTF is parsed into a local document first, so a read or parse failure leaves the editor
// untouched.
Status MeasurementPage::useWordTemplate(const QString &entry)
{
    const Result<QByteArray> rtf = MeasurementTemplates::read(m_folder, entry);
    if (!rtf)
        return rtf.error();
    QTextDocument document;
    if (Result<void> read = RtfCodec::toDocument(rtf.value(), &document); !read)
        return read.error();
    // The editor gets a new document cloned from the parsed one, so the contentsChanged connection
    // has to be made again on it.
    m_word->setDocument(document.clone(m_word));
    connect(m_word->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_loading)
            Q_EMIT edited();
    });
    // Unlike the grid page, a Word entry missing from the list is not added; findText then gives
    // -1 and nothing is chosen.
    m_wordTemplates->setCurrentIndex(m_wordTemplates->findText(QLatin1Char(' ') + entry.trimmed()));
    Q_EMIT edited();
    return {};
}

void MeasurementPage::clearWordTable()
{
    m_word->clear();
    m_wordTemplates->setCurrentIndex(-1);
}

int MeasurementPage::gridChanges() const
{
    return m_grid->gridModel()->changeCount();
}

bool MeasurementPage::isEmpty() const
{
    // All four must hold. A record with a stored grid, a used template or a single unsaved cell
    // edit already counts as non-empty.
    return m_templateName.isEmpty() && !m_gridHeld && gridChanges() == 0 && wordTableEmpty();
}

// Does nothing when something is present or the part text is blank. A load failure is shown as a
// warning and returns empty, without switching page.
QString MeasurementPage::chooseForParts(const QString &partText, bool useWord)
{
    if (!isEmpty() || partText.trimmed().isEmpty())
        return {};
    const QString suffix = useWord ? MeasurementTemplates::wordSuffix : MeasurementTemplates::gridSuffix;
    const QString entry =
        MeasurementTemplates::chooseForParts(partText, MeasurementTemplates::entries(m_folder, suffix), suffix);
    if (entry.isEmpty())
        return {};
    const Status used = useWord ? useWordTemplate(entry) : useGridTemplate(entry);
    if (!used) {
        report(used);
        return {};
    }
    m_pages->setCurrentWidget(useWord ? wordPage() : gridPage());
    return entry;
}

// The whole fill runs under m_loading, so nothing here emits edited(). An unparsable RTF just
// leaves the Word table empty. A grid file that fails to load is returned, and a blank 12, 6 grid
// is shown with m_gridHeld false.
Status MeasurementPage::showRecord(const QString &text, const QString &templateName, const QByteArray &rtf,
                                   const QString &gridFile)
{
    m_loading = true;
    m_memo->setPlainText(text);
    m_templateName = templateName.trimmed();
    // A template that is not in the list gives -1, so no entry is shown as chosen even though
    // m_templateName keeps the name.
    m_gridTemplates->setCurrentIndex(m_templateName.isEmpty() ? -1 : m_gridTemplates->findText(QLatin1Char(' ') + m_templateName));
    m_wordTemplates->setCurrentIndex(-1);
    QTextDocument document;
    if (!rtf.isEmpty())
        (void)RtfCodec::toDocument(rtf, &document);
    m_word->setDocument(document.clone(m_word));
    connect(m_word->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_loading)
            Q_EMIT edited();
    });
    Status status;
    m_gridHeld = false;
    MeasurementGrid grid(12, 6);
    if (!gridFile.isEmpty() && QFileInfo::exists(gridFile)) {
        Result<MeasurementGrid> stored = MeasurementGrid::load(gridFile);
        if (stored) {
            grid = stored.value();
            m_gridHeld = true;
        } else {
            status = stored.error();
        }
    }
    m_grid->gridModel()->setGrid(grid);
    m_loading = false;
    return status;
}

QByteArray MeasurementPage::wordTableRtf() const
{
    // An empty editor gives an empty array, which measurementFiles turns into removing
    // CeLiangWord.rtf.
    return wordTableEmpty() ? QByteArray() : RtfCodec::fromDocument(*m_word->document()).rtf;
}

bool MeasurementPage::wordTableEmpty() const
{
    return m_word->document()->isEmpty();
}

// Example: template "心脏.tab", held grid, null crop, rendered picture W by H. The JPEG then covers
// x from 0 to W-1, and y from headerBand down to the bottom.
MeasurementFiles measurementFiles(const MeasurementGrid &grid, bool gridHeld, const QString &templateName,
                                  const QRect &crop, const QByteArray &wordRtf)
{
    MeasurementFiles files;
    if (templateName.trimmed().isEmpty()) {
        files.remove.append(QStringLiteral("CeLiang.jpg"));
    } else if (gridHeld) {
        files.gridCsv = grid.toCsv();
        files.write.append({QStringLiteral("CeLiang.txt"), files.gridCsv.toUtf8()});
        files.write.append({QStringLiteral("CeLiang.xml"), grid.toXml()});
        const QImage picture = grid.render();
        const QRect area = crop.isNull() ? QRect(0, MeasurementGrid::headerBand, picture.width(),
                                                 picture.height() - MeasurementGrid::headerBand)
                                         : crop;
        const QImage cut = MeasurementGrid::crop(picture, area);
        // When the cut gives no image, the old CeLiang.jpg is removed rather than left beside the
        // new text and XML.
        if (!cut.isNull()) {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            // JPEG at quality 90, written to memory; the caller writes the bytes under the file
            // name.
            cut.save(&buffer, "JPG", 90);
            files.write.append({QStringLiteral("CeLiang.jpg"), jpeg});
        } else {
            files.remove.append(QStringLiteral("CeLiang.jpg"));
        }
    }
    if (wordRtf.isEmpty())
        files.remove.append(QStringLiteral("CeLiangWord.rtf"));
    else
        files.write.append({QStringLiteral("CeLiangWord.rtf"), wordRtf});
    return files;
}

} // namespace sd
