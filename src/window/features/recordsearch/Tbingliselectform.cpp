/*
 * A modal record search dialog: a tool bar, a result grid over RecordSearchModel, a preview of the
 * selected record's findings and images, and a criteria panel. Search turns the ticked criteria
 * into a RecordSearchCondition for the main connection's SQL dialect, has the model read rows
 * through m_repository, and fills the count and fee labels. Open, delete, upload, download and
 * release first re-read the selected row, so a record deleted elsewhere is reported instead of
 * acted on. Features outside the dialog are reached through the caller's hooks; an empty hook
 * disables its command or makes it do nothing.
 */
#include "window/features/recordsearch/Tbingliselectform.h"

#include "app/DbConnection.h"
#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/SqlDialect.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/WidgetNames.h"
#include "core/StoredPath.h"
#include "output/TReportPreViewForm.h"
#include "platform/DesktopOpener.h"
#include "records/RecordKeys.h"
#include "records/RecordRepository.h"
#include "records/SpreadsheetExport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

namespace {

const QString searchTitle = QStringLiteral("病案管理");
// Relative to the program folder; printList and designList both resolve it there.
const QString listTemplate = QStringLiteral("reportformat/病案管理-病人列表.fr3");
// The list print reads the rows with every column; beyond this many it asks first.
constexpr int listPrintAskRows = 5000;
// Rows read at a time while exporting or printing (the grid reads smaller pages).
constexpr int bulkPageRows = 5000;

// Each criterion is a named, captioned check box; a search uses its input only while the box is
// ticked.
QCheckBox *criterionBox(QWidget *parent, const QString &name, const QString &caption)
{
    auto box = new QCheckBox(caption, parent);
    nameWidget(box, name, caption);
    return box;
}

// NoInsert keeps typed text out of the item list, so an editable picker can hold a search value
// without adding it as an item.
QComboBox *picker(QWidget *parent, const QString &name, const QString &caption, bool editable)
{
    auto combo = new QComboBox(parent);
    nameWidget(combo, name, caption);
    combo->setEditable(editable);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QLineEdit *edit(QWidget *parent, const QString &name, const QString &caption)
{
    auto line = new QLineEdit(parent);
    nameWidget(line, name, caption);
    return line;
}

// Trims the text and skips empty or already listed values, so a name that comes back twice appears
// once; findText matches exactly and case-sensitively by default.
void addOnce(QComboBox *combo, const QString &text)
{
    const QString value = text.trimmed();
    if (!value.isEmpty() && combo->findText(value) < 0)
        combo->addItem(value);
}

// An unticked box gives no criterion; a ticked box with empty text still gives a present, empty
// value.
std::optional<QString> ticked(const QCheckBox *box, const QString &value)
{
    if (!box->isChecked())
        return std::nullopt;
    return value;
}

} // namespace

// The repository gets the "sql" subfolder of the program folder, or an empty path when no folder
// is known. fillPickLists writes into widgets that buildWindow creates, so it must run after it.
Tbingliselectform::Tbingliselectform(Context context, Hooks hooks, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
    , m_hooks(std::move(hooks))
    , m_repository(*m_context.main,
                   m_context.programFolder.isEmpty() ? QString() : QDir(m_context.programFolder).filePath(QStringLiteral("sql")))
{
    setObjectName(QStringLiteral("bingliselectform"));
    setWindowTitle(searchTitle);
    setAccessibleName(searchTitle);
    buildWindow();
    fillPickLists();
    // Read errors signalled by the model are logged and shown with this dialog as parent.
    connect(&m_model, &RecordSearchModel::readFailed, this,
            [this](const Error &error) { reportFailure(error, searchTitle); });
}

Tbingliselectform::~Tbingliselectform() = default;

// Lays out three areas: the tool bar; a horizontal splitter holding the grid with the preview
// pages on the left and the criteria on the right; and the status bar.
void Tbingliselectform::buildWindow()
{
    auto root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);

    // The tool bar.
    auto tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each tool-bar command is a named action connected to a lambda. The returned action is kept
    // only where its enabled state is changed later.
    auto addAction = [&](const QString &name, const QString &caption, auto slot) {
        QAction *action = namedAction(this, name, caption);
        tools->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    addAction(QStringLiteral("TB_Open"), QStringLiteral("打开"), [this] { openSelected(); });
    // Kept so that fillPickLists can enable it from the user's DelRecord right.
    m_deleteAction = addAction(QStringLiteral("TB_Delete"), QStringLiteral("删除"), [this] { deleteSelected(); });
    addAction(QStringLiteral("TB_Return"), QStringLiteral("返回"), [this] { reject(); });
    addAction(QStringLiteral("TB_Query"), QStringLiteral("查询"), [this] { Search(); });
    QAction *batch = namedAction(this, QStringLiteral("TB_BatchExport"), QStringLiteral("批量导出"));
    batch->setVisible(false);
    tools->addAction(batch);
    auto stationPanel = new QWidget(tools);
    stationPanel->setObjectName(QStringLiteral("StationPanel"));
    auto stationLayout = new QHBoxLayout(stationPanel);
    stationLayout->setContentsMargins(6, 0, 6, 0);
    stationLayout->addWidget(new QLabel(QStringLiteral("请选择要查询的不同站点"), stationPanel));
    // Editable. stationsToggled sets its text directly, and criteria passes on whatever text the
    // picker holds.
    m_station = picker(stationPanel, QStringLiteral("CB_Station"), QStringLiteral("站点"), true);
    m_station->setMinimumWidth(140);
    stationLayout->addWidget(m_station);
    m_allStations = criterionBox(stationPanel, QStringLiteral("CHK_AllStations"), QStringLiteral("所有站点"));
    stationLayout->addWidget(m_allStations);
    tools->addWidget(stationPanel);
    addAction(QStringLiteral("TB_Excel"), QStringLiteral("导出到Excel"), [this] { exportToFile(); });
    // A click on the button runs printList; its drop-down arrow (MenuButtonPopup) offers
    // designList.
    auto printButton = new QToolButton(tools);
    QAction *print = namedAction(this, QStringLiteral("TB_PrintList"), QStringLiteral("打印报表"));
    connect(print, &QAction::triggered, this, [this] { printList(); });
    printButton->setDefaultAction(print);
    auto printMenu = new QMenu(printButton);
    QAction *design = namedAction(this, QStringLiteral("N_DesignList"), QStringLiteral("设计报表"));
    connect(design, &QAction::triggered, this, [this] { designList(); });
    printMenu->addAction(design);
    printButton->setMenu(printMenu);
    printButton->setPopupMode(QToolButton::MenuButtonPopup);
    tools->addWidget(printButton);
    root->addWidget(tools);

    auto splitter = new QSplitter(Qt::Horizontal, this);
    root->addWidget(splitter, 1);

    // Centre: the grid, the two pages and the labels.
    auto centre = new QWidget(splitter);
    auto centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    auto vertical = new QSplitter(Qt::Vertical, centre);
    m_grid = new QTableView(vertical);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("查询结果"));
    m_grid->setModel(&m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 0 stays in the model but is not shown in the grid.
    m_grid->setColumnHidden(0, true);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Header clicks are ignored until a search has run. The sort itself is left to the model, and
    // a failed sort is reported.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!m_model.isSearched())
            return;
        if (Status sorted = m_model.sortByColumn(column); !sorted)
            reportFailure(sorted.error(), searchTitle);
    });
    // Both a click and a change of the current row preview the row, so moving with the keyboard
    // previews too, and clicking the current row previews it again.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) { previewRow(index.row()); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    previewRow(current.row());
            });
    // A double-click opens the row, like the tool bar's 打开.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { openSelected(); });

    m_gridMenu = new QMenu(m_grid);
    m_gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_uploadAction = namedAction(m_gridMenu, QStringLiteral("N_UploadImages"), QStringLiteral("上传图像"));
    m_downloadAction = namedAction(m_gridMenu, QStringLiteral("N_DownloadImages"), QStringLiteral("下载图像"));
    m_gridMenu->addAction(m_uploadAction);
    m_gridMenu->addAction(m_downloadAction);
    m_gridMenu->addSeparator();
    QMenu *limitMenu = m_gridMenu->addMenu(QStringLiteral("解除限制"));
    limitMenu->setObjectName(QStringLiteral("N_ReleaseLimitMenu"));
    m_releaseAction = namedAction(limitMenu, QStringLiteral("N_ReleaseLimit"),
                                  QStringLiteral("解除超过报告发布后,超过指定时间无法修改的限制!"));
    limitMenu->addAction(m_releaseAction);
    connect(m_uploadAction, &QAction::triggered, this, [this] { uploadImages(); });
    connect(m_downloadAction, &QAction::triggered, this, [this] { downloadImages(); });
    connect(m_releaseAction, &QAction::triggered, this, [this] { releaseLimit(); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The right is read each time the menu opens.
        m_releaseAction->setEnabled(m_hooks.releaseLimit && RightsGuard::allows(m_context.station->user(), Right::SysSetup));
        // Upload and download are enabled only when the caller supplied those hooks, which happens
        // when file transfer is available.
        m_uploadAction->setEnabled(bool(m_hooks.upload));
        m_downloadAction->setEnabled(bool(m_hooks.download));
        // The request gives the point in viewport coordinates, so it is mapped to global
        // coordinates through the viewport.
        m_gridMenu->popup(m_grid->viewport()->mapToGlobal(at));
    });

    m_pages = new QTabWidget(vertical);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_text = new QPlainTextEdit(m_pages);
    nameWidget(m_text, QStringLiteral("Memo_suojian"), QStringLiteral("检查所见"));
    m_text->setReadOnly(true);
    m_pages->addTab(m_text, QStringLiteral("检查所见"));
    auto picturePage = new QWidget(m_pages);
    picturePage->setObjectName(QStringLiteral("PicturePage"));
    auto pictureLayout = new QHBoxLayout(picturePage);
    auto boxes = new QGridLayout;
    // Six fixed report-image slots in a grid of 2 rows by 3 columns. For example, index 4 lands on
    // row 1, column 1. previewRow fills slot i from rpt(i+1).jpg.
    for (int index = 0; index < 6; ++index) {
        auto group = new QGroupBox(QStringLiteral("图片[ %1 ]").arg(index + 1), picturePage);
        group->setObjectName(QStringLiteral("GB_Rpt%1").arg(index + 1));
        auto layout = new QVBoxLayout(group);
        auto image = new QLabel(group);
        nameWidget(image, QStringLiteral("Img_Rpt%1").arg(index + 1), QStringLiteral("图片[ %1 ]").arg(index + 1));
        image->setFixedSize(120, 90);
        image->setScaledContents(true);
        layout->addWidget(image);
        boxes->addWidget(group, index / 3, index % 3);
        m_reportImages.append(image);
    }
    pictureLayout->addLayout(boxes);
    auto right = new QVBoxLayout;
    m_bigPicture = new QLabel(picturePage);
    nameWidget(m_bigPicture, QStringLiteral("Img_Preview"), QStringLiteral("预览"));
    m_bigPicture->setMinimumSize(320, 240);
    m_bigPicture->setAlignment(Qt::AlignCenter);
    right->addWidget(m_bigPicture, 1);
    auto stripScroll = new QScrollArea(picturePage);
    stripScroll->setObjectName(QStringLiteral("ThumbStrip"));
    stripScroll->setFixedHeight(92);
    stripScroll->setWidgetResizable(true);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip = new QWidget(stripScroll);
    m_stripLayout = new QHBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(2, 0, 2, 0);
    m_stripLayout->setSpacing(2);
    // This trailing stretch must stay the last item: clearPictures removes every item except one,
    // and previewRow inserts each thumbnail at count()-1.
    m_stripLayout->addStretch(1);
    stripScroll->setWidget(m_strip);
    right->addWidget(stripScroll);
    pictureLayout->addLayout(right, 1);
    m_pages->addTab(picturePage, QStringLiteral("检查图片"));
    vertical->addWidget(m_grid);
    vertical->addWidget(m_pages);
    // The grid gets three parts of the height and the pages get two.
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 2);
    centreLayout->addWidget(vertical, 1);
    auto labels = new QHBoxLayout;
    m_countLabel = new QLabel(centre);
    nameWidget(m_countLabel, QStringLiteral("L_Count"), QStringLiteral("记录数"));
    m_feeLabel = new QLabel(centre);
    nameWidget(m_feeLabel, QStringLiteral("L_Fee"), QStringLiteral("收费"));
    labels->addWidget(m_countLabel);
    labels->addStretch(1);
    labels->addWidget(m_feeLabel);
    centreLayout->addLayout(labels);
    splitter->addWidget(centre);

    splitter->addWidget(buildCriteria());
    // The centre gets four parts of the width and the criteria get one.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    root->addWidget(m_status);

    // Connected after buildCriteria, which creates m_department; picking a department refills the
    // requesting-doctor list.
    connect(m_allStations, &QCheckBox::toggled, this, [this](bool all) { stationsToggled(all); });
    connect(m_department, &QComboBox::currentTextChanged, this, [this](const QString &text) { refillRequestingDoctors(text); });
}

// Each criterion row puts its check box in column 0 and its input in column 1. The row counter is
// shared by the helper lambdas.
QWidget *Tbingliselectform::buildCriteria()
{
    auto scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("CriteriaScroll"));
    scroll->setWidgetResizable(true);
    auto panel = new QWidget(scroll);
    auto layout = new QVBoxLayout(panel);
    auto group = new QGroupBox(QStringLiteral("查询条件"), panel);
    group->setObjectName(QStringLiteral("GB_Criteria"));
    auto grid = new QGridLayout(group);
    int row = 0;
    auto addRow = [&](QCheckBox *box, QWidget *input) {
        grid->addWidget(box, row, 0);
        if (input)
            grid->addWidget(input, row, 1);
        ++row;
    };
    // Names are built as CHK_, E_ or CB_ plus the stem. The input's accessible caption is the
    // trimmed caption, without the spaces used for alignment.
    auto addEdit = [&](QCheckBox *&box, QLineEdit *&line, const QString &name, const QString &caption) {
        box = criterionBox(group, QStringLiteral("CHK_") + name, caption);
        line = edit(group, QStringLiteral("E_") + name, caption.trimmed());
        addRow(box, line);
    };
    auto addPicker = [&](QCheckBox *&box, QComboBox *&combo, const QString &name, const QString &caption, bool editable) {
        box = criterionBox(group, QStringLiteral("CHK_") + name, caption);
        combo = picker(group, QStringLiteral("CB_") + name, caption.trimmed(), editable);
        addRow(box, combo);
    };
    addEdit(m_patientIdBox, m_patientId, QStringLiteral("PatientId"), QStringLiteral("PatientID"));
    addEdit(m_csidBox, m_csid, QStringLiteral("Csid"), QStringLiteral("超 声 号:"));
    addEdit(m_nameBox, m_name, QStringLiteral("Name"), QStringLiteral("姓    名:"));
    addPicker(m_sexBox, m_sex, QStringLiteral("Sex"), QStringLiteral("性    别:"), false);
    // Sex, department, source and positive are fixed lists; the doctor, parts, clinical and
    // conclusion pickers accept free text.
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_ageBox = criterionBox(group, QStringLiteral("CHK_Age"), QStringLiteral("年    龄: "));
    auto ages = new QWidget(group);
    auto agesLayout = new QHBoxLayout(ages);
    agesLayout->setContentsMargins(0, 0, 0, 0);
    m_ageFrom = new QSpinBox(ages);
    nameWidget(m_ageFrom, QStringLiteral("SE_AgeFrom"), QStringLiteral("年龄从"));
    // "From" runs 0–99 and "to" runs 0–100, starting at 0 and 100, so the default range covers
    // every age the spin boxes allow.
    m_ageFrom->setRange(0, 99);
    m_ageTo = new QSpinBox(ages);
    nameWidget(m_ageTo, QStringLiteral("SE_AgeTo"), QStringLiteral("年龄到"));
    m_ageTo->setRange(0, 100);
    m_ageTo->setValue(100);
    agesLayout->addWidget(m_ageFrom);
    agesLayout->addWidget(new QLabel(QStringLiteral("-"), ages));
    agesLayout->addWidget(m_ageTo);
    addRow(m_ageBox, ages);
    addPicker(m_departmentBox, m_department, QStringLiteral("Department"), QStringLiteral("送检科室: "), false);
    addPicker(m_sourceBox, m_source, QStringLiteral("Source"), QStringLiteral("病人来源: "), false);
    addEdit(m_bedBox, m_bed, QStringLiteral("Bed"), QStringLiteral("床    号: "));
    addEdit(m_numberBox, m_number, QStringLiteral("Number"), QStringLiteral("门/住 号: "));
    addEdit(m_permitBox, m_permit, QStringLiteral("Permit"), QStringLiteral("准生证号"));
    addEdit(m_checkupBox, m_checkup, QStringLiteral("Checkup"), QStringLiteral("体检号"));
    addEdit(m_addressBox, m_address, QStringLiteral("Address"), QStringLiteral("地   址"));
    addPicker(m_requestingBox, m_requesting, QStringLiteral("Requesting"), QStringLiteral("申请医生: "), true);
    addPicker(m_examiningBox, m_examining, QStringLiteral("Examining"), QStringLiteral("检查医生: "), true);
    addPicker(m_reportingBox, m_reporting, QStringLiteral("Reporting"), QStringLiteral("报告医生: "), true);
    addPicker(m_consultingBox, m_consulting, QStringLiteral("Consulting"), QStringLiteral("会诊医生: "), true);
    addPicker(m_partsBox, m_parts, QStringLiteral("Parts"), QStringLiteral("检查部位"), true);
    addPicker(m_clinicalBox, m_clinical, QStringLiteral("Clinical"), QStringLiteral("临床诊断: (模糊查询)"), true);
    addPicker(m_conclusionBox, m_conclusion, QStringLiteral("Conclusion"), QStringLiteral("诊断结论: (模糊查询)"), true);
    // Preset organ words for the fuzzy conclusion search. Index -1 leaves the text empty until a
    // word is chosen or typed.
    m_conclusion->addItems({QStringLiteral("肝"), QStringLiteral("胆"), QStringLiteral("胰"), QStringLiteral("脾"),
                            QStringLiteral("肾"), QStringLiteral("甲状腺"), QStringLiteral("乳腺"), QStringLiteral("子宫"),
                            QStringLiteral("卵巢"), QStringLiteral("前列腺")});
    m_conclusion->setCurrentIndex(-1);
    m_scannedBox = criterionBox(group, QStringLiteral("CHK_Scanned"), QStringLiteral("申请单"));
    auto scanGroup = new QGroupBox(QStringLiteral("扫描状态"), group);
    scanGroup->setObjectName(QStringLiteral("RG_Scanned"));
    auto scanLayout = new QHBoxLayout(scanGroup);
    m_scanned = new QRadioButton(QStringLiteral("已扫描"), scanGroup);
    nameWidget(m_scanned, QStringLiteral("RB_Scanned"), QStringLiteral("已扫描"));
    m_notScanned = new QRadioButton(QStringLiteral("未扫描"), scanGroup);
    nameWidget(m_notScanned, QStringLiteral("RB_NotScanned"), QStringLiteral("未扫描"));
    // With the scan box ticked, criteria sends formScanned = true for 已扫描 and false for 未扫描.
    m_scanned->setChecked(true);
    scanLayout->addWidget(m_scanned);
    scanLayout->addWidget(m_notScanned);
    addRow(m_scannedBox, scanGroup);
    m_dateBox = criterionBox(group, QStringLiteral("CHK_Date"), QStringLiteral("检查日期: "));
    // The only criterion box ticked at start; fillPickLists sets its dates from the
    // recordSearchDays setting.
    m_dateBox->setChecked(true);
    auto dates = new QWidget(group);
    auto datesLayout = new QGridLayout(dates);
    datesLayout->setContentsMargins(0, 0, 0, 0);
    m_dateFrom = new QDateEdit(dates);
    nameWidget(m_dateFrom, QStringLiteral("DT_From"), QStringLiteral("开始日期"));
    m_dateTo = new QDateEdit(dates);
    nameWidget(m_dateTo, QStringLiteral("DT_To"), QStringLiteral("结束日期"));
    // The times default to the whole day: 00:00:00 on the first date through 23:59:59 on the last.
    m_timeFrom = new QTimeEdit(QTime(0, 0, 0), dates);
    nameWidget(m_timeFrom, QStringLiteral("TM_From"), QStringLiteral("开始时间"));
    m_timeTo = new QTimeEdit(QTime(23, 59, 59), dates);
    nameWidget(m_timeTo, QStringLiteral("TM_To"), QStringLiteral("结束时间"));
    for (QDateEdit *date : {m_dateFrom, m_dateTo}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    for (QTimeEdit *time : {m_timeFrom, m_timeTo})
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    datesLayout->addWidget(m_dateFrom, 0, 0);
    datesLayout->addWidget(m_timeFrom, 0, 1);
    datesLayout->addWidget(m_dateTo, 1, 0);
    datesLayout->addWidget(m_timeTo, 1, 1);
    addRow(m_dateBox, dates);
    // Follow-up has no input; criteria passes its tick state in every case.
    m_followUp = criterionBox(group, QStringLiteral("CHK_FollowUp"), QStringLiteral("随访"));
    addRow(m_followUp, nullptr);
    addPicker(m_positiveBox, m_positive, QStringLiteral("Positive"), QStringLiteral("阴/阳性: "), false);
    m_positive->addItems({QStringLiteral("阳性"), QStringLiteral("阴性")});
    layout->addWidget(group);

    // Names the buttons name_0, name_1 and so on in caption order, so the at(0), at(1) and at(2)
    // picks below match the caption lists.
    auto radioGroup = [&](const QString &name, const QString &caption, const QStringList &captions,
                          QList<QRadioButton *> &buttons) {
        auto box = new QGroupBox(caption, panel);
        box->setObjectName(name);
        auto boxLayout = new QHBoxLayout(box);
        for (const QString &text : captions) {
            auto button = new QRadioButton(text, box);
            nameWidget(button, name + QLatin1Char('_') + QString::number(buttons.size()), text);
            boxLayout->addWidget(button);
            buttons.append(button);
        }
        layout->addWidget(box);
    };
    QList<QRadioButton *> order, relation, printState;
    radioGroup(QStringLiteral("RG_Order"), QStringLiteral("排序"), {QStringLiteral("升序"), QStringLiteral("降序")}, order);
    radioGroup(QStringLiteral("RG_Relation"), QStringLiteral("条件关系"), {QStringLiteral("或者"), QStringLiteral("并且")}, relation);
    radioGroup(QStringLiteral("RG_Print"), QStringLiteral("打印"),
               {QStringLiteral("已打印"), QStringLiteral("未打印"), QStringLiteral("全部")}, printState);
    m_ascending = order.at(0);
    m_descending = order.at(1);
    m_or = relation.at(0);
    m_and = relation.at(1);
    m_printed = printState.at(0);
    m_notPrinted = printState.at(1);
    m_printAll = printState.at(2);
    // Defaults: descending order, criteria joined with AND, and both printed and unprinted
    // records.
    m_descending->setChecked(true);
    m_and->setChecked(true);
    m_printAll->setChecked(true);

    auto buttons = new QHBoxLayout;
    QPushButton *clear = namedButton(panel, QStringLiteral("Btn_Clear"), QStringLiteral("清除查询条件"), buttons);
    QPushButton *query = namedButton(panel, QStringLiteral("Btn_Query"), QStringLiteral("查询"), buttons);
    connect(clear, &QPushButton::clicked, this, [this] { clearCriteria(); });
    connect(query, &QPushButton::clicked, this, [this] { Search(); });
    layout->addLayout(buttons);
    layout->addStretch(1);
    scroll->setWidget(panel);
    scroll->setMinimumWidth(panel->sizeHint().width() + 24);
    return scroll;
}

// Sets the default date range and fills the pickers from the database. A failed list read is only
// logged and leaves that picker empty.
void Tbingliselectform::fillPickLists()
{
    Station &station = *m_context.station;
    const QDate today = QDate::currentDate();
    // With the default of 30, the range starts 30 days before today and ends today; the time edits
    // stretch it to whole days.
    const int days = station.settings().read(recordKeys().recordSearchDays).valueOr(30);
    m_dateFrom->setDate(today.addDays(-days));
    m_dateTo->setDate(today);

    RecordRepository records(*m_context.main);
    if (Result<QStringList> departments = records.departments())
        for (const QString &department : departments.value())
            addOnce(m_department, department);
    else
        station.log().error(searchTitle, departments.error().logText());
    // -1 leaves no department chosen, so the department criterion starts empty.
    m_department->setCurrentIndex(-1);
    // One user list fills the examining, reporting and consulting pickers; requesting doctors are
    // loaded per department instead.
    if (Result<QStringList> doctors = records.userNames()) {
        for (const QString &doctor : doctors.value()) {
            addOnce(m_examining, doctor);
            addOnce(m_reporting, doctor);
            addOnce(m_consulting, doctor);
        }
    } else {
        station.log().error(searchTitle, doctors.error().logText());
    }
    for (QComboBox *combo : {m_examining, m_reporting, m_consulting, m_requesting, m_parts, m_clinical})
        combo->setCurrentIndex(-1);

    // Without the DelRecord right, delete is shown disabled; deleteSelected checks the right again
    // when it runs.
    m_deleteAction->setEnabled(RightsGuard::allows(station.user(), Right::DelRecord));

    // The station names come from the room-filter setting split by RecordSearchCriteria; criteria
    // passes the same split as stationSet on each search.
    for (const QString &name : RecordSearchCriteria::splitStations(station.settings().read(stationKeys().roomFilter)))
        m_station->addItem(name);
    // Starts with all stations selected; stationsToggled writes the matching text into the picker.
    m_allStations->setChecked(true);
    stationsToggled(true);

    // The 病人来源 dictionary entry is a '|'-separated list with empty parts skipped. Without a lookup
    // function the list stays empty.
    const QString sources = m_context.dictionary ? m_context.dictionary(QStringLiteral("病人来源")) : QString();
    for (const QString &source : sources.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        addOnce(m_source, source);
    m_source->setCurrentIndex(-1);
}

// Runs on every change of the department text. The list is cleared first, so an empty department
// leaves no requesting doctors; a failed read is logged and also shown as a warning.
void Tbingliselectform::refillRequestingDoctors(const QString &department)
{
    m_requesting->clear();
    if (department.trimmed().isEmpty())
        return;
    Result<QStringList> doctors = RecordRepository(*m_context.main).requestingDoctors(department);
    if (!doctors) {
        m_context.station->log().error(searchTitle, doctors.error().logText());
        Messages::warning(QStringLiteral("sqdocqry has freed"), searchTitle, this);
        return;
    }
    for (const QString &doctor : doctors.value())
        addOnce(m_requesting, doctor);
    m_requesting->setCurrentIndex(-1);
}

// Ticking 所有站点 shows the all-stations marker, and unticking it shows this station's room name.
// Only the text changes, so the user can still edit it.
void Tbingliselectform::stationsToggled(bool all)
{
    m_station->setCurrentText(all ? RecordSearchCriteria::allStations() : m_context.station->roomName());
}

// Each optional field is set only while its box is ticked. Station, stationSet, followUp,
// printState, orRelation and ascending are set on every call.
RecordSearchCriteria Tbingliselectform::criteria() const
{
    RecordSearchCriteria criteria;
    criteria.patientId = ticked(m_patientIdBox, m_patientId->text().trimmed());
    criteria.csid = ticked(m_csidBox, m_csid->text().trimmed());
    criteria.name = ticked(m_nameBox, m_name->text().trimmed());
    criteria.sex = ticked(m_sexBox, m_sex->currentText());
    if (m_ageBox->isChecked())
        criteria.ageRange = QPair<int, int>(m_ageFrom->value(), m_ageTo->value());
    criteria.department = ticked(m_departmentBox, m_department->currentText());
    criteria.patientSource = ticked(m_sourceBox, m_source->currentText());
    criteria.bed = ticked(m_bedBox, m_bed->text().trimmed());
    criteria.inpatientNumber = ticked(m_numberBox, m_number->text().trimmed());
    criteria.birthPermit = ticked(m_permitBox, m_permit->text().trimmed());
    criteria.checkupNumber = ticked(m_checkupBox, m_checkup->text().trimmed());
    criteria.address = ticked(m_addressBox, m_address->text().trimmed());
    criteria.requestingDoctor = ticked(m_requestingBox, m_requesting->currentText().trimmed());
    criteria.examiningDoctor = ticked(m_examiningBox, m_examining->currentText().trimmed());
    criteria.reportingDoctor = ticked(m_reportingBox, m_reporting->currentText().trimmed());
    criteria.consultingDoctor = ticked(m_consultingBox, m_consulting->currentText().trimmed());
    criteria.station = m_station->currentText().trimmed();
    criteria.stationSet = RecordSearchCriteria::splitStations(m_context.station->settings().read(stationKeys().roomFilter));
    criteria.examinedParts = ticked(m_partsBox, m_parts->currentText().trimmed());
    criteria.clinicalDiagnosis = ticked(m_clinicalBox, m_clinical->currentText().trimmed());
    criteria.conclusion = ticked(m_conclusionBox, m_conclusion->currentText());
    if (m_scannedBox->isChecked())
        criteria.formScanned = m_scanned->isChecked();
    // Each bound joins a date edit with a time edit; with the default times the range runs from
    // the first date at 00:00:00 to the last date at 23:59:59.
    if (m_dateBox->isChecked())
        criteria.reportDates = QPair<QDateTime, QDateTime>(QDateTime(m_dateFrom->date(), m_timeFrom->time()),
                                                           QDateTime(m_dateTo->date(), m_timeTo->time()));
    criteria.followUp = m_followUp->isChecked();
    // Exactly one print radio button is checked, so anything other than 已打印 or 未打印 means All.
    criteria.printState = m_printed->isChecked()      ? RecordSearchCriteria::PrintState::Printed
                          : m_notPrinted->isChecked() ? RecordSearchCriteria::PrintState::NotPrinted
                                                      : RecordSearchCriteria::PrintState::All;
    criteria.positive = ticked(m_positiveBox, m_positive->currentText());
    criteria.orRelation = m_or->isChecked();
    criteria.ascending = m_ascending->isChecked();
    return criteria;
}

// Logs the error under the given title, then shows the user text with the detail on the next line,
// with this dialog as parent.
void Tbingliselectform::reportFailure(const Error &error, const QString &title)
{
    m_context.station->log().error(title, error.logText());
    Messages::critical(error.userText() + QStringLiteral("\r\n") + error.detail, title, this);
}

// Status, pictures and findings text are cleared before the condition is built, so a rejected
// condition leaves an empty preview. An invalid condition produces only a warning showing its
// detail. A failed read clears both labels. The fee total is read with the same condition after
// the rows; if that read fails, only the fee label is cleared and the search still counts as done.
bool Tbingliselectform::Search()
{
    m_status->clearMessage();
    clearPictures();
    m_text->clear();
    Result<RecordSearchCondition> condition = buildSearchCondition(criteria(), SqlDialect(m_context.main->provider()));
    if (!condition) {
        Messages::warning(condition.error().detail, searchTitle, this);
        return false;
    }
    // The wait cursor is restored right after the model call, whether or not it succeeded.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Status searched = m_model.search(m_repository, condition.value(), m_ascending->isChecked());
    QApplication::restoreOverrideCursor();
    if (!searched) {
        m_countLabel->clear();
        m_feeLabel->clear();
        reportFailure(searched.error(), searchTitle);
        return false;
    }
    m_countLabel->setText(m_model.countText());
    Result<QString> fees = m_repository.feeTotal(condition.value());
    if (!fees) {
        m_feeLabel->clear();
        reportFailure(fees.error(), searchTitle);
    } else {
        m_feeLabel->setText(QStringLiteral("共计收费: ￥") + fees.value() + QStringLiteral(" 元"));
    }
    // Selecting row 0 fires currentRowChanged, which previews the first record.
    if (m_model.rowCount() > 0)
        m_grid->selectRow(0);
    return true;
}

// Unticks the listed boxes only. The inputs keep their text, so ticking a box again reuses its old
// value.
void Tbingliselectform::clearCriteria()
{
    for (QCheckBox *box : {m_csidBox, m_nameBox, m_sexBox, m_ageBox, m_departmentBox, m_sourceBox, m_bedBox, m_numberBox,
                           m_requestingBox, m_reportingBox, m_examiningBox, m_consultingBox, m_clinicalBox, m_conclusionBox,
                           m_dateBox})
        box->setChecked(false);
}

// Falls back to row 0 when the grid has no current index but rows exist, and to -1 when it is
// empty. Callers then accept only an id from m_model.id that is above 0.
int Tbingliselectform::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        return current.row();
    return m_model.rowCount() > 0 ? 0 : -1;
}

// These getters read back what the labels, the status bar and the findings page currently show.
QString Tbingliselectform::feeText() const
{
    return m_feeLabel->text();
}

QString Tbingliselectform::countText() const
{
    return m_countLabel->text();
}

QString Tbingliselectform::statusText() const
{
    return m_status->currentMessage();
}

QString Tbingliselectform::pageText() const
{
    return m_text->toPlainText();
}

int Tbingliselectform::thumbnailCount() const
{
    return int(m_thumbnails.size());
}

// Reduces a stored image path to its sub-path under the server image root. A path that cannot be
// reduced gives an empty string, which the upload and download hooks then receive.
QString Tbingliselectform::imageSubPath(const QString &stored) const
{
    Result<QString> subPath = StoredPath::recordSubPath(stored, m_context.serverImageRoot);
    return subPath ? subPath.value() : QString();
}

// Re-roots the sub-path under the local image root as a native path. A parse error is passed
// through unchanged.
Result<QString> Tbingliselectform::imageFolder(const QString &stored) const
{
    Result<QString> subPath = StoredPath::recordSubPath(stored, m_context.serverImageRoot);
    if (!subPath)
        return subPath.error();
    return StoredPath::toNative(m_context.localImageRoot, subPath.value());
}

// Drops the thumbnails and every strip item except the trailing stretch, empties the six slots and
// the large picture, and resets the picture's file property.
void Tbingliselectform::clearPictures()
{
    m_thumbnails.clear();
    while (m_stripLayout->count() > 1) {
        // takeAt(0) always removes from the front, so the stretch added last is the one item left.
        // The widget and then its layout item are deleted.
        QLayoutItem *item = m_stripLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (QLabel *image : m_reportImages)
        image->clear();
    m_bigPicture->clear();
    m_bigPicture->setProperty("file", QString());
}

// Ignores rows without a positive id. A deleted record shows a status message and an empty page,
// and a record with no image path stops after the text. Otherwise rpt1–rpt6.jpg fill the six
// slots, every c*.jpg becomes a thumbnail, and the first thumbnail is shown large.
void Tbingliselectform::previewRow(int row)
{
    const qlonglong id = m_model.id(row);
    if (id <= 0)
        return;
    m_status->clearMessage();
    clearPictures();
    Result<SearchPreview> read = m_repository.preview(id);
    if (!read) {
        reportFailure(read.error(), searchTitle);
        return;
    }
    const SearchPreview &preview = read.value();
    if (!preview.exists) {
        m_text->clear();
        m_status->showMessage(QStringLiteral("该记录已被删除"));
        return;
    }
    m_text->setPlainText(preview.pageText());
    if (preview.imagePath.isEmpty())
        return;
    Result<QString> folder = imageFolder(preview.imagePath);
    // The message names the local folder when it could be worked out, and otherwise the stored
    // path as read.
    const QString shown = folder ? folder.value() : preview.imagePath;
    if (!folder || !QFileInfo(folder.value()).isDir()) {
        m_status->showMessage(QStringLiteral(" 路径") + QDir::toNativeSeparators(shown) + QStringLiteral("不存在!"));
        return;
    }
    QDir dir(folder.value());
    // One listing sorted by name serves both passes; names are compared case-insensitively, so
    // RPT1.JPG fills slot 1.
    const QStringList files = dir.entryList({QStringLiteral("*")}, QDir::Files, QDir::Name);
    for (int index = 0; index < 6; ++index) {
        const QString wanted = QStringLiteral("rpt%1.jpg").arg(index + 1);
        for (const QString &file : files) {
            if (file.compare(wanted, Qt::CaseInsensitive) == 0) {
                m_reportImages.at(index)->setPixmap(QPixmap(dir.filePath(file)));
                break;
            }
        }
    }
    QStringList captures;
    for (const QString &file : files) {
        // Capture files start with "c" and end in ".jpg", in either case. For example, c001.jpg
        // and C002.JPG both match, while rpt1.jpg does not.
        if (file.startsWith(QLatin1Char('c'), Qt::CaseInsensitive) && file.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive))
            captures.append(file);
    }
    for (const QString &file : captures) {
        QImageReader reader(dir.filePath(file));
        // Decoding at thumbnail size keeps full images out of the strip. A file that fails to read
        // still gets a button, with an empty icon.
        reader.setScaledSize(QSize(90, 68));
        const QImage image = reader.read();
        auto button = new QToolButton(m_strip);
        // The index is the thumbnail's position in m_thumbnails and names the button Thumb<index>,
        // the name showThumbnail looks it up by.
        const int index = int(m_thumbnails.size());
        button->setObjectName(QStringLiteral("Thumb%1").arg(index));
        button->setAccessibleName(file);
        button->setFixedSize(90, 68);
        button->setIconSize(QSize(90, 68));
        button->setAutoRaise(true);
        button->setProperty("file", dir.filePath(file));
        const QPixmap pixmap = QPixmap::fromImage(image);
        button->setIcon(pixmap);
        m_thumbnails.append(pixmap);
        connect(button, &QToolButton::clicked, this, [this, index] { showThumbnail(index); });
        // Inserted before the trailing stretch, so the buttons stay left-aligned in name order.
        m_stripLayout->insertWidget(m_stripLayout->count() - 1, button);
    }
    if (!m_thumbnails.isEmpty())
        showThumbnail(0);
}

// Finds the button by its name and reads the full file again, applying the image's orientation
// metadata. It scales the image to the picture label's size, never below 320×240, keeping the
// aspect ratio.
void Tbingliselectform::showThumbnail(int index)
{
    QToolButton *button = m_strip->findChild<QToolButton *>(QStringLiteral("Thumb%1").arg(index));
    if (!button)
        return;
    const QString file = button->property("file").toString();
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const QSize area = m_bigPicture->size().expandedTo(QSize(320, 240));
    m_bigPicture->setPixmap(QPixmap::fromImage(image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Records which file is shown; clearPictures resets it.
    m_bigPicture->setProperty("file", file);
}

// Re-reads the selected record from the database rather than trusting the grid row, so each action
// gets current data, and a record deleted since the search produces a warning and nullopt. Read
// errors are reported here, so callers only check for a value.
std::optional<SearchPreview> Tbingliselectform::selectedRow()
{
    const int row = currentRow();
    const qlonglong id = m_model.id(row);
    if (id <= 0)
        return std::nullopt;
    Result<SearchPreview> read = m_repository.preview(id);
    if (!read) {
        reportFailure(read.error(), searchTitle);
        return std::nullopt;
    }
    if (!read.value().exists) {
        Messages::warning(QStringLiteral("该记录已被删除,请重新查询!"), searchTitle, this);
        return std::nullopt;
    }
    return read.value();
}

// Does nothing before a search and warns on an empty result. The dialog closes with accept only
// when the open hook reports success; otherwise it stays open with its selection.
bool Tbingliselectform::openSelected()
{
    if (!m_model.isSearched())
        return false;
    if (m_model.rowCount() == 0) {
        Messages::warning(QStringLiteral("没有数据可打开!"), searchTitle, this);
        return false;
    }
    const std::optional<SearchPreview> row = selectedRow();
    if (!row || !m_hooks.open)
        return false;
    if (!m_hooks.open(*row))
        return false;
    clearPictures();
    accept();
    return true;
}

// The right is checked before anything else. The row index is taken before selectedRow, so the
// same grid row is removed after the delete.
bool Tbingliselectform::deleteSelected()
{
    Station &station = *m_context.station;
    if (!RightsGuard::require(station.user(), Right::DelRecord, this))
        return false;
    if (!m_model.isSearched() || m_model.rowCount() == 0)
        return false;
    const int row = currentRow();
    const std::optional<SearchPreview> record = selectedRow();
    if (!record)
        return false;
    Messages::Request ask;
    ask.text = QStringLiteral("真的要删除〖") + record->name + QStringLiteral("〗吗!");
    ask.title = QStringLiteral("删除病人记录!");
    ask.buttons = Messages::Yes | Messages::No;
    ask.defaultButton = Messages::No;
    ask.icon = Messages::Icon::Warning;
    if (Messages::show(ask, this) != Messages::Yes)
        return false;
    // The repository gets the main window's open record id (0 when there is none or no hook) and
    // this user as lock owner. In the refused cases it returns an outcome instead of deleting.
    const qlonglong shown = m_hooks.shownRecordId ? m_hooks.shownRecordId() : 0;
    Result<SearchDeleteOutcome> deleted =
        m_repository.deleteRecord(record->id, shown, LockOwner{station.user().name, station.user().number});
    if (!deleted) {
        reportFailure(deleted.error(), QStringLiteral("删除病人记录!"));
        return false;
    }
    switch (deleted.value()) {
    case SearchDeleteOutcome::Deleted:
        break;
    case SearchDeleteOutcome::Missing:
        Messages::warning(QStringLiteral("该记录已被删除,请重新查询!"), searchTitle, this);
        return false;
    case SearchDeleteOutcome::Shown:
        Messages::warning(QStringLiteral("该病人正在本机主窗口中打开,不能删除!"), searchTitle, this);
        return false;
    case SearchDeleteOutcome::Locked:
        Messages::warning(QStringLiteral("该病人被其它用户打开,不能删除!"), searchTitle, this);
        return false;
    // The record carries a room mark. Its lock text is shown when it can be read and is non-empty;
    // otherwise a generic message is shown.
    case SearchDeleteOutcome::Marked: {
        Result<QString> lock = RecordRepository(*m_context.main).GetLockInfo(record->csid);
        Messages::warning(lock && !lock.value().isEmpty() ? lock.value()
                                                          : QStringLiteral("该病人正在采集或书写报告,不能删除!"),
                          searchTitle, this);
        return false;
    }
    }
    station.log().add(searchTitle, QStringLiteral("删除病人记录: id=%1 csid=%2").arg(record->id).arg(record->csid));
    // Only the loaded row is dropped and the search is not re-run. The fee total is re-read with
    // the model's condition, and the label keeps its old text if that read fails.
    m_model.removeLoadedRow(row);
    m_countLabel->setText(m_model.countText());
    if (Result<QString> fees = m_repository.feeTotal(m_model.condition()))
        m_feeLabel->setText(QStringLiteral("共计收费: ￥") + fees.value() + QStringLiteral(" 元"));
    clearPictures();
    m_text->clear();
    return true;
}

// A missing right, no search, an empty file name and every "no" answer return Cancelled; otherwise
// a missing .xls writer, a failed row read or the writer's own error is returned.
Status Tbingliselectform::exportToFile()
{
    Station &station = *m_context.station;
    if (!RightsGuard::require(station.user(), Right::inAndOut, this))
        return makeError(ErrorCode::Cancelled);
    if (!m_model.isSearched())
        return makeError(ErrorCode::Cancelled);
    // A chooseExportFile hook replaces the file dialog. The dialog skips its own overwrite prompt
    // because the question below asks instead.
    QString path = m_hooks.chooseExportFile ? m_hooks.chooseExportFile(this) : [this] {
        QString filter = QStringLiteral("Excel文件(*.xls)");
        return QFileDialog::getSaveFileName(this, QStringLiteral("导出到Excel"), QString(),
                                            QStringLiteral("Excel文件(*.xls);;Excel 2007文件(*.xlsx)"), &filter,
                                            QFileDialog::DontConfirmOverwrite);
    }();
    if (path.isEmpty())
        return makeError(ErrorCode::Cancelled);
    // A name without .xls or .xlsx gets .xls appended: "list" becomes "list.xls", while
    // "list.XLSX" is kept as it is.
    if (!path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xls");
    const SpreadsheetExport::Format format = SpreadsheetExport::formatOf(path);
    // Without an .xls writer the export stops before any row is read.
    if (format == SpreadsheetExport::Format::Xls && !SpreadsheetExport::canWriteXls()) {
        Messages::warning(QStringLiteral("无法调用Excel！"), searchTitle, this);
        return makeError(ErrorCode::ExportFailed, QStringLiteral("no LibreOffice for .xls"));
    }
    // The total is clamped to INT_MAX before the format check. The user may go on past the
    // format's limit, and rowsWritten then decides how many rows are written.
    if (SpreadsheetExport::exceedsFormat(int(qMin<qlonglong>(m_model.total(), INT_MAX)), format)
        && !Messages::question(QStringLiteral("需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？"), QStringLiteral("询问"),
                               false, this))
        return makeError(ErrorCode::Cancelled);
    if (QFileInfo::exists(path)) {
        if (!Messages::question(QStringLiteral("该文件已经存在，要覆盖吗？"), QStringLiteral("询问"), false, this))
            return makeError(ErrorCode::Cancelled);
    }
    const int rows = SpreadsheetExport::rowsWritten(int(qMin<qlonglong>(m_model.total(), INT_MAX)), format);
    const QModelIndex position = m_grid->currentIndex();
    // The bar spans rows*2: the first half counts rows read into the model and the second half
    // counts rows written. For 1000 rows, reading ends at 1000 and writing moves the bar to 2000.
    QProgressDialog progress(QStringLiteral("正在导出..."), QStringLiteral("取消"), 0, rows * 2, this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(searchTitle);
    progress.setMinimumDuration(300);
    progress.setWindowModality(Qt::WindowModal);
    // The rows not yet in the grid are read first, in large pages.
    while (m_model.rowCount() < rows) {
        // Each pass asks for up to bulkPageRows more rows but never beyond rows. For example, with
        // 3 loaded of 12000 it loads to 5003, then 10003, then 12000.
        if (!m_model.loadRows(qMin<qlonglong>(rows, m_model.rowCount() + bulkPageRows), bulkPageRows))
            return makeError(ErrorCode::ExportFailed, QStringLiteral("the rows could not be read"));
        progress.setValue(m_model.rowCount());
        if (progress.wasCanceled())
            return makeError(ErrorCode::Cancelled);
        // Stops once the model holds every row of the result, even if that is fewer than rows.
        if (m_model.rowCount() >= m_model.total())
            break;
    }
    SpreadsheetExport::Options options;
    options.sheetName = searchTitle;
    options.maxRows = rows;
    // The bar moves every 500 rows and at the last row. Returning false after a cancel tells the
    // writer to stop.
    options.progress = [&progress, rows](int done, int) {
        if (done % 500 == 0 || done == rows)
            progress.setValue(rows + done);
        return !progress.wasCanceled();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Status written = SpreadsheetExport::write(RecordSearchSheet(m_model), path, options);
    QApplication::restoreOverrideCursor();
    progress.reset();
    // The current cell taken before the export is set again.
    if (position.isValid())
        m_grid->setCurrentIndex(position);
    if (!written) {
        // A user cancel is returned without a message or a log entry.
        if (written.error().code != ErrorCode::Cancelled) {
            station.log().error(searchTitle, written.error().logText());
            Messages::warning(written.error().userText(), searchTitle, this);
        }
        return written;
    }
    station.log().add(searchTitle, QStringLiteral("导出到Excel: %1 (%2)").arg(path).arg(rows));
    m_status->showMessage(QStringLiteral("已导出%1条记录到 ").arg(rows) + QDir::toNativeSeparators(path));
    return {};
}

// Reads every matching row with all columns in one query. The rows are ordered by the grid's sort
// column when one was clicked, and otherwise by id in the direction of the 排序 radios, so the
// printout follows the grid. Above listPrintAskRows rows the user is asked first.
void Tbingliselectform::printList()
{
    if (!m_model.isSearched() || m_model.total() == 0) {
        Messages::warning(QStringLiteral("没有数据可打印!"), searchTitle, this);
        return;
    }
    if (m_model.total() > listPrintAskRows
        && !Messages::question(QStringLiteral("共%1条记录,打印列表需要较长时间,是否继续？").arg(m_model.total()),
                               QStringLiteral("询问"), true, this))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<QList<QVariantMap>> rows = m_repository.listRows(m_model.condition(), m_model.sortColumn() < 0 ? QStringLiteral("id")
                                                                                 : QString::fromLatin1(searchColumns().at(m_model.sortColumn()).field),
                                                           m_model.sortColumn() < 0 ? m_ascending->isChecked() : m_model.sortAscending());
    QApplication::restoreOverrideCursor();
    if (!rows) {
        reportFailure(rows.error(), searchTitle);
        return;
    }
    const QString file = QDir(m_context.programFolder).filePath(listTemplate);
    // A showList hook replaces the built-in preview and gets the same template path and rows.
    if (m_hooks.showList) {
        m_hooks.showList(file, rows.value(), this);
        return;
    }
    TReportPreViewForm preview(this);
    if (Status loaded = preview.loadReport(file, rows.value()); !loaded) {
        reportFailure(loaded.error(), searchTitle);
        return;
    }
    preview.exec();
}

// Opens the list template through the desktop opener for editing. A missing file or a missing
// opener gives a warning, and a failed open is reported.
void Tbingliselectform::designList()
{
    const QString file = QDir(m_context.programFolder).filePath(listTemplate);
    if (!QFileInfo::exists(file)) {
        Messages::warning(QStringLiteral("报表文件不存在: ") + QDir::toNativeSeparators(file), searchTitle, this);
        return;
    }
    if (!m_context.desktop) {
        Messages::warning(QStringLiteral("无法打开报表文件: ") + QDir::toNativeSeparators(file), searchTitle, this);
        return;
    }
    if (Status opened = m_context.desktop->openFile(file); !opened)
        reportFailure(opened.error(), searchTitle);
}

// Passes the record's image sub-path to the upload hook. Success only means the request was made,
// as the status text says.
void Tbingliselectform::uploadImages()
{
    const std::optional<SearchPreview> row = selectedRow();
    if (!row || !m_hooks.upload)
        return;
    const Status sent = m_hooks.upload(row->id, imageSubPath(row->imagePath));
    if (!sent) {
        reportFailure(sent.error(), QStringLiteral("上传图像"));
        return;
    }
    m_status->showMessage(QStringLiteral("已请求上传图像: ") + row->csid);
}

// Passes the image sub-path to the download hook. As with upload, success only means the request
// was made.
void Tbingliselectform::downloadImages()
{
    const std::optional<SearchPreview> row = selectedRow();
    if (!row || !m_hooks.download)
        return;
    const Status sent = m_hooks.download(imageSubPath(row->imagePath));
    if (!sent) {
        reportFailure(sent.error(), QStringLiteral("下载图像"));
        return;
    }
    m_status->showMessage(QStringLiteral("已请求下载图像: ") + row->csid);
}

void Tbingliselectform::releaseLimit()
{
    // The right is checked again when the command runs, not only when the menu opened.
    if (!RightsGuard::require(m_context.station->user(), Right::SysSetup, this))
        return;
    // With no rows there is nothing to select, so the release is abandoned with a warning.
    if (!m_model.isSearched() || m_model.rowCount() == 0) {
        Messages::warning(QStringLiteral("记录数为0,无法定位要更改的记录,放弃操作"), searchTitle, this);
        return;
    }
    const std::optional<SearchPreview> row = selectedRow();
    if (!row || !m_hooks.releaseLimit)
        return;
    m_hooks.releaseLimit(row->csid, this);
}

} // namespace sd
