/*
 * Builds the measurement feature once the main window exists. attach puts a MeasurementPage into
 * the capture page's "ts_CeLiangPage" host and a MeasurementItemsTab into the right panel's
 * measurement tab; the tab is backed by a MeasurementCatalogue on the main database connection. It
 * then joins a MeasurementRecord to the record lifecycle and declares the commands. The table
 * library, the grid template editor and the normal-values window are created on first use, kept in
 * QPointer fields, and reloaded and raised each time they are opened. windowClosing detaches the
 * catalogue from the items tab before destroying it.
 */
#include "window/features/measurements/MeasurementsFeature.h"

#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/RunLog.h"
#include "app/SettingDeclarations.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "platform/DesktopOpener.h"
#include "records/RecordLifecycle.h"
#include "report/MeasurementCatalogue.h"
#include "report/MeasurementGridView.h"
#include "report/MeasurementItemsTab.h"
#include "report/MeasurementKeys.h"
#include "report/MeasurementPage.h"
#include "report/MeasurementTemplates.h"
#include "report/ReportEditor.h"
#include "report/TCLGridEdit.h"
#include "report/TCeliangForm.h"
#include "window/CapturePage.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/ReportControls.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "window/features/editors/ReportEditorCommands.h"
#include "window/features/measurements/MeasurementRecord.h"
#include "window/features/measurements/TCLnormalForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace sd {

namespace {

const QString pageName = QStringLiteral("ts_CeLiangPage");

} // namespace

MeasurementsFeature::MeasurementsFeature() = default;
MeasurementsFeature::~MeasurementsFeature() = default;

void MeasurementsFeature::declareSettings(SettingsRegistry &registry) const
{
    // Registers the measurement setting keys, which MeasurementRecord and the page read later.
    registry.add(measurementKeys());
}

void MeasurementsFeature::showNormalValues(const QString &picture, QWidget *owner)
{
    // Created once, with owner as parent, and reused for every picture request after that.
    if (!m_normalValues)
        m_normalValues = new TCLnormalForm(owner);
    // An unreadable picture gives a warning and the window stays hidden; showPicture leaves the
    // previous picture in place.
    if (!m_normalValues->showPicture(picture)) {
        Messages::warning(QStringLiteral("文件") + picture + QStringLiteral("不存在或不是图片"), QStringLiteral("正常测量值"), owner);
        return;
    }
    m_normalValues->show();
    m_normalValues->raise();
}

void MeasurementsFeature::attach(FeatureContext &context)
{
    Station &station = context.station;
    Tmainform &window = context.window;
    // The tab's visibility is set before the host check, so it applies even when the measurement
    // page cannot be built.
    window.rightPanel()->setTabShown(RightPanel::Measurement, window.startupSettings().value(measurementKeys().useTab));
    CapturePage *capturePage = window.capturePage();
    QWidget *host = capturePage ? capturePage->bottomPages->findChild<QWidget *>(pageName) : nullptr;
    // Without the host page, nothing below is attached: no page, no record part, no commands.
    if (!host)
        return;
    const QString folder = MeasurementTemplates::folder(station.folder());
    // A folder that cannot be created is only warned about; the templates are then loaded from a
    // folder that may not exist.
    if (!QDir().mkpath(folder))
        station.log().warning(name(), folder + QStringLiteral(": 无法创建测量目录"));

    // The page "测量": its placeholder memo gives way to the measurement pages.
    if (auto *placeholder = host->findChild<QWidget *>(pageName + QStringLiteral("_Memo")))
        placeholder->hide();
    auto *row = qobject_cast<QBoxLayout *>(host->layout());
    if (!row)
        row = new QHBoxLayout(host);
    m_page = new MeasurementPage(folder, host);
    // Stretch factor 1 lets the measurement page take the free width of the host row.
    row->addWidget(m_page, 1);
    m_page->reloadGridTemplates();
    m_page->reloadWordTemplates();

    // The right-hand tab "测量" over the shared items of the examination database.
    QWidget *tab = window.rightPanel()->page(RightPanel::Measurement);
    QLayout *tabLayout = tab->layout();
    if (!tabLayout) {
        tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
    }
    m_items = new MeasurementItemsTab(tab);
    tabLayout->addWidget(m_items);
    // The catalogue is owned here while the items tab only gets a raw pointer, which is why
    // windowClosing clears that pointer first.
    m_catalogue = std::make_unique<MeasurementCatalogue>(context.dm.mainconnect());
    m_items->setCatalogue(m_catalogue.get());
    m_items->setEditGuard(RightsGuard::checker(station, Right::EnableEditMod, &window));
    RightPanel *panel = window.rightPanel();
    // Each switch to the measurement tab reloads the groups and the grid templates, so changes
    // made elsewhere show up.
    QObject::connect(panel->tabs, &QTabWidget::currentChanged, m_items, [this, panel, tab](int index) {
        if (panel->tabs->widget(index) == tab && m_items) {
            m_items->reloadGroups();
            if (m_page)
                m_page->reloadGridTemplates();
        }
    });
    // With the connection closed, the groups stay empty until the tab is next selected.
    if (context.dm.mainconnect().isOpen())
        m_items->reloadGroups();
    // Held as a QPointer because the lambdas below may run after the bottom tab widget is gone.
    QPointer<QTabWidget> bottomPages = capturePage->bottomPages;
    QObject::connect(m_items, &MeasurementItemsTab::confirmed, m_page,
                     [this, bottomPages, host](const QList<QPair<QString, QString>> &values) {
                         QPlainTextEdit *memo = m_page->memo();
                         memo->setPlainText(appendMeasurementLine(memo->toPlainText(), values));
                         if (bottomPages)
                             bottomPages->setCurrentWidget(host);
                         m_page->pages()->setCurrentWidget(m_page->textPage());
                     });
    // Showing the host bottom page also reloads the grid templates.
    QObject::connect(bottomPages, &QTabWidget::currentChanged, m_page, [this, bottomPages, host](int index) {
        if (bottomPages && bottomPages->widget(index) == host)
            m_page->reloadGridTemplates();
    });

    // The record's share.
    m_record = new MeasurementRecord(*m_page, station, m_page);
    // Without a RecordLifecycle the record is still provided to other features but takes no part
    // in saving or showing.
    if (RecordLifecycle *lifecycle = context.find<RecordLifecycle>())
        m_record->join(*lifecycle, context.examination);
    context.provide(m_record.data());

    // The print lock closes the measurement controls; the Word table is not one of them.
    window.reportControls().add({m_page->grid(), m_page->memo(), m_items->editor(), m_items->groups(),
                                 m_items->okButton(), m_page->gridBar()});

    // Pictures and the folder.
    QPointer<QWidget> owner(&window);
    QObject::connect(m_page, &MeasurementPage::normalValuesRequested, m_page,
                     [this, owner](const QString &picture) { showNormalValues(picture, owner); });
    DesktopOpener *desktop = context.services.desktop;
    RunLog *log = &station.log();
    // With no desktop service a folder request does nothing; a failed open is logged, not shown to
    // the user.
    QObject::connect(m_page, &MeasurementPage::folderRequested, m_page, [desktop, log](const QString &path) {
        if (!desktop)
            return;
        if (Status opened = desktop->openFile(path); !opened)
            log->error(QStringLiteral("测量"), opened.error().logText());
    });

    // Commands: "测量" and "测量表格" open the table library; "测量表格维护" the grid
    // templates' maintenance; the neck vessels' picture.
    CommandRegistry &commands = context.commands();
    QPointer<ReportEditorCommands> editorCommands = context.find<ReportEditorCommands>();
    const std::function<bool()> editGuard = RightsGuard::checker(station, Right::EnableEditMod, &window);
    // Shared by "TB_CeLiang" and "N_CeLiangGrid", so both open the same single library window.
    const auto openLibrary = [this, owner, folder, editGuard, editorCommands] {
        if (!m_library) {
            m_library = new TCeliangForm(folder, owner);
            m_library->setEditGuard(editGuard);
            // "发送": the table goes into the editor the user writes in, at its caret.
            QObject::connect(m_library, &TCeliangForm::sendRequested, m_library,
                             [editorCommands](const QTextDocumentFragment &table) {
                                 // A send is dropped when no editor is current or the current one
                                 // is read-only.
                                 ReportEditor *editor = editorCommands ? editorCommands->currentEditor() : nullptr;
                                 if (!editor || editor->isReadOnly())
                                     return;
                                 // The table goes in at the caret; putting the cursor back leaves
                                 // the caret after the inserted table.
                                 QTextCursor cursor = editor->textCursor();
                                 cursor.insertFragment(table);
                                 editor->setTextCursor(cursor);
                                 editor->setFocus();
                             });
        }
        m_library->reloadTables();
        m_library->show();
        m_library->raise();
    };
    commands.declare(QStringLiteral("TB_CeLiang"), QStringLiteral("测量"), Rules::always(), m_page);
    commands.onTriggered(QStringLiteral("TB_CeLiang"), m_page, openLibrary);
    // The three auxiliary-menu entries are added only when the window has menus.
    if (MainMenus *menus = window.menus()) {
        menus->auxiliaryMenu->addAction(
            commands.declare(QStringLiteral("N_CeLiangGrid"), QStringLiteral("测量表格"), Rules::always(), m_page));
        menus->auxiliaryMenu->addAction(commands.declare(QStringLiteral("N_CLGridEdit"), QStringLiteral("测量表格维护"),
                                                         Rules::always(), m_page));
        menus->auxiliaryMenu->addAction(commands.declare(QStringLiteral("N_JingBuXueGuan"),
                                                         QStringLiteral("显示颈部血管正常值"), Rules::always(), m_page));
    }
    commands.onTriggered(QStringLiteral("N_CeLiangGrid"), m_page, openLibrary);
    // The grid editor is created once with the station's settings and reloads its templates on
    // every opening.
    commands.onTriggered(QStringLiteral("N_CLGridEdit"), m_page, [this, owner, folder, editGuard, &station] {
        if (!m_gridEdit) {
            m_gridEdit = new TCLGridEdit(folder, station.settings(), owner);
            m_gridEdit->setEditGuard(editGuard);
        }
        m_gridEdit->reloadTemplates();
        m_gridEdit->show();
        m_gridEdit->raise();
    });
    commands.onTriggered(QStringLiteral("N_JingBuXueGuan"), m_page, [this, owner, folder] {
        // The neck vessels' picture is looked up in the measurement template folder.
        showNormalValues(QDir(folder).filePath(QStringLiteral("颈部血管.jpg")), owner);
    });
}

void MeasurementsFeature::windowClosing()
{
    // The pointer is cleared before the catalogue is destroyed, so the items tab never holds a
    // dangling catalogue.
    if (m_items)
        m_items->setCatalogue(nullptr);
    m_catalogue.reset();
}

} // namespace sd
