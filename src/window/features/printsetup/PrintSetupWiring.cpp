/*
 * Keeps the report title and report format choices in step across the menus, the status bar
 * pickers and their stored sources. Titles flow from ReportTitles into both a checkable, exclusive
 * menu group and the status bar picker. A menu choice is saved, while a status bar choice holds
 * for this run only. Formats come from the station folder through ReportFormats. An opened
 * record's stored format is checked and selected by showRecordFormat, and the format dialog
 * refills the list after it closes.
 */
#include "window/features/printsetup/PrintSetupWiring.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "window/MainMenus.h"
#include "window/MainStatusBar.h"
#include "window/CommandRegistry.h"
#include "window/Tmainform.h"
#include "app/WidgetNames.h"
#include "output/TEditRptTitleForm.h"
#include "output/Tfixreportform.h"
#include "records/RecordLifecycle.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>

namespace sd {

namespace {

// Log titles used by the title and format warnings and errors below.
const QString titleLog = QStringLiteral("报告标题");
const QString formatLog = QStringLiteral("报告格式");

} // namespace

PrintSetupWiring::PrintSetupWiring(Tmainform &window, Station &station, DesktopOpener *desktop)
    : QObject(&window)
    , m_window(window)
    , m_station(station)
    , m_desktop(desktop)
    , m_formats(station.folder())
    , m_titles(station.settings(), station.filePath(QStringLiteral("RptTitle.lst")))
{
    // Order matters: loadTitles fills m_titleMenu and m_titleGroup, which buildCommands creates,
    // so building the commands must come first.
    buildCommands();
    loadTitles();
    showFormats(defaultFormat());
}

void PrintSetupWiring::buildCommands()
{
    MainMenus *menus = m_window.menus();
    m_titleMenu = menus->auxiliaryMenu->addMenu(QStringLiteral("报告标题"));
    m_titleMenu->setObjectName(QStringLiteral("N_ReportTitle"));
    m_titleMenu->menuAction()->setObjectName(QStringLiteral("N_ReportTitle_Action"));
    // The exclusive group keeps at most one title checked, and N_SetDefaultReportTitleClick reads
    // that checked action back as the index to store.
    m_titleGroup = new QActionGroup(this);
    m_titleGroup->setExclusive(true);
    editTitlesAction = namedAction(this, QStringLiteral("N_EditReportTitle"), QStringLiteral("编辑报告标题列表"));
    titleAsDefaultAction =
        namedAction(this, QStringLiteral("N_SetDefaultReportTitle"), QStringLiteral("设置当前报告单标题为默认"));
    menus->auxiliaryMenu->addAction(editTitlesAction);
    menus->auxiliaryMenu->addAction(titleAsDefaultAction);
    fixFormatAction = namedAction(this, QStringLiteral("N_FixReportFormat"), QStringLiteral("修改报告格式"));
    menus->settingsMenu->addAction(fixFormatAction);

    connect(editTitlesAction, &QAction::triggered, this, &PrintSetupWiring::N_EditReportTitleClick);
    connect(titleAsDefaultAction, &QAction::triggered, this, &PrintSetupWiring::N_SetDefaultReportTitleClick);
    connect(fixFormatAction, &QAction::triggered, this, &PrintSetupWiring::N_FixReportFormatClick);
    // QComboBox emits activated only for a user's choice, not for the setCurrentIndex calls in
    // loadTitles, so refilling the picker never counts as a choice for this run.
    connect(m_window.statusPanes()->reportTitle, &QComboBox::activated, this, &PrintSetupWiring::chooseInStatusBar);
}

void PrintSetupWiring::joinRecord(RecordLifecycle &lifecycle)
{
    // Once registered, the lifecycle can pass a shown record's stored format to showReportFormat.
    lifecycle.addPart(this, this);
}

QString PrintSetupWiring::currentFormat() const
{
    const QComboBox *picker = m_window.statusPanes()->reportFormat;
    // An index of -1 means no known format is selected, so the result is empty rather than
    // whatever text the box shows.
    return picker->currentIndex() >= 0 ? picker->currentText() : QString();
}

QString PrintSetupWiring::defaultFormat() const
{
    return ReportFormats::defaultFormat(m_station.settings());
}

void PrintSetupWiring::loadTitles()
{
    // Every problem load reports is logged as a warning, and the entries are read afterwards
    // regardless.
    for (const QString &problem : m_titles.load())
        m_station.log().warning(titleLog, problem);
    const QStringList entries = m_titles.entries();

    // Destroying a QAction removes it from every widget, so the title menu loses its old items and
    // a reload does not duplicate them.
    qDeleteAll(m_titleGroup->actions());
    for (int index = 0; index < entries.size(); ++index) {
        QAction *action = m_titleMenu->addAction(entries.at(index));
        // The object name carries the list position; for example, the third title becomes
        // N_ReportTitleItem2.
        action->setObjectName(QStringLiteral("N_ReportTitleItem%1").arg(index));
        action->setCheckable(true);
        action->setChecked(index == m_titles.selectedIndex());
        m_titleGroup->addAction(action);
        // The index is captured by value, so each action reports its own position in entries.
        connect(action, &QAction::triggered, this, [this, index] { chooseFromMenu(index); });
    }

    QComboBox *picker = m_window.statusPanes()->reportTitle;
    picker->clear();
    picker->addItems(entries);
    // The picker shows the same selected title as the checked menu action.
    picker->setCurrentIndex(m_titles.selectedIndex());
}

void PrintSetupWiring::chooseFromMenu(int index)
{
    // A menu choice is saved as well as applied. A failed save is logged and shown, and the
    // success line is skipped.
    const Status saved = m_titles.chooseFromMenu(index);
    if (!saved) {
        reportSaveFailure(titleLog, saved);
        return;
    }
    m_station.log().add(titleLog, QStringLiteral("title_num=%1 %2").arg(index).arg(m_titles.currentTitle()));
}

void PrintSetupWiring::chooseInStatusBar(int index)
{
    // A status bar choice holds only for this run, and nothing is logged when chooseForRun returns
    // false.
    if (m_titles.chooseForRun(index))
        m_station.log().add(titleLog, QStringLiteral("this run: ") + m_titles.currentTitle());
}

void PrintSetupWiring::N_EditReportTitleClick()
{
    TEditRptTitleForm editor(m_titles, &m_window);
    // The menu and the picker are rebuilt only when the editor is accepted.
    if (editor.exec() == QDialog::Accepted)
        loadTitles();
}

void PrintSetupWiring::N_SetDefaultReportTitleClick()
{
    const QAction *checked = m_titleGroup->checkedAction();
    // The checked action's position in the group is the title's index, because loadTitles adds the
    // actions in list order. With nothing checked, -1 is passed on.
    const int index = checked ? int(m_titleGroup->actions().indexOf(const_cast<QAction *>(checked))) : -1;
    const Status saved = m_titles.setCurrentAsDefault(index);
    if (!saved)
        reportSaveFailure(titleLog, saved);
}

void PrintSetupWiring::showFormats(const QString &name)
{
    QComboBox *picker = m_window.statusPanes()->reportFormat;
    picker->clear();
    picker->addItems(m_formats.names());
    // A name that is not a format selects nothing, and a save then refuses: a record
    // never gets another format in silence.
    picker->setCurrentIndex(m_formats.exists(name) ? picker->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) : -1);
}

void PrintSetupWiring::showRecordFormat(const QString &stored)
{
    QString refusal;
    // accept returns the name to use, either the stored one or the default, and fills refusal with
    // a reason when it rejects; that reason is logged once.
    const QString name = m_formats.accept(stored, defaultFormat(), &refusal);
    if (!refusal.isEmpty())
        m_station.log().warning(formatLog, refusal);
    // Opening a record selects in the list made at start-up; the folder is read again
    // only for a format added since.
    QComboBox *picker = m_window.statusPanes()->reportFormat;
    const int index = picker->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // There are three cases. A name found in the list is selected. A name that is not a format
    // gets index -1, which selects nothing. A format that is missing from the list refills the
    // list from the folder.
    if (index >= 0 || !m_formats.exists(name))
        picker->setCurrentIndex(index);
    else
        showFormats(name);
}

void PrintSetupWiring::N_FixReportFormatClick()
{
    Tfixreportform::Context context;
    context.settings = &m_station.settings();
    context.log = &m_station.log();
    context.stationFolder = m_station.folder();
    context.canEditFormats = m_station.user().B_EditOtherReport;
    context.desktop = m_desktop;
    Tfixreportform dialog(std::move(context), &m_window);
    // A default picked in the dialog refills the list and selects that format right away.
    connect(&dialog, &Tfixreportform::defaultFormatChosen, this, &PrintSetupWiring::showFormats);
    connect(&dialog, &Tfixreportform::wordPrintChanged, this, [this](bool on) {
        // The two buttons are shown as opposites: turning word printing on hides
        // "TB_PrintPreview", and turning it off shows it again.
        m_window.commands().setVisible(QStringLiteral("TB_WordPrint"), on);
        m_window.commands().setVisible(QStringLiteral("TB_PrintPreview"), !on);
    });
    // The dialog lives on the stack, so the two connections above end when it is destroyed.
    dialog.exec();
    // Restored or edited templates: the list follows the folder, the choice stays.
    showFormats(currentFormat());
}

void PrintSetupWiring::reportSaveFailure(const QString &title, const Status &saved)
{
    m_station.log().error(title, saved.error().logText());
    // The user sees the user text followed by the detail on a new line, while the log gets the log
    // text.
    Messages::warning(saved.error().userText() + QStringLiteral("\r\n") + saved.error().detail, title, &m_window);
}

} // namespace sd
