#include "window/features/phrases/PhrasesFeature.h"

#include "app/RightsGuard.h"
#include "app/Station.h"
#include "core/StoredPath.h"
#include "app/Tdm.h"
#include "report/CatalogueTab.h"
#include "report/PhraseCatalogue.h"
#include "report/PhraseLibraryEditor.h"
#include "report/ReportEditorMenu.h"
#include "report/QuickSymbolPanel.h"
#include "report/SymbolWindow.h"
#include "report/ReportEditor.h"
#include "report/ReportFormatToolBar.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "window/features/editors/ReportEditorCommands.h"

#include <QAction>
#include <QDir>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace sd {

namespace {

CatalogueTab *placeTab(RightPanel &panel, RightPanel::Tab tab, CatalogueTab::Kind kind)
{
    QWidget *page = panel.page(tab);
    QLayout *layout = page->layout();
    if (!layout) {
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto *widget = new CatalogueTab(kind, page);
    layout->addWidget(widget);
    return widget;
}

} // namespace

PhrasesFeature::PhrasesFeature() = default;
PhrasesFeature::~PhrasesFeature() = default;

void PhrasesFeature::attach(FeatureContext &context)
{
    Tdm &dm = context.dm;
    Tmainform &window = context.window;
    RightPanel &panel = *window.rightPanel();
    m_phrases = std::make_unique<PhraseCatalogue>(dm.modconnect(), PhraseCatalogue::Kind::Phrases);
    m_symbols = std::make_unique<PhraseCatalogue>(dm.modconnect(), PhraseCatalogue::Kind::Symbols);
    m_phraseTab = placeTab(panel, RightPanel::CommonPhrases, CatalogueTab::Kind::Phrases);
    m_symbolTab = placeTab(panel, RightPanel::Symbols, CatalogueTab::Kind::Symbols);

    // Both tabs insert into the current editor (the rich editor last pressed).
    QPointer<ReportEditorCommands> commands = context.find<ReportEditorCommands>();
    const CatalogueTab::EditorSource current = [commands]() -> ReportEditor * {
        return commands ? commands->currentEditor() : nullptr;
    };
    const std::function<bool()> guard = RightsGuard::checker(context.station, Right::EnableEditMod, &window);
    const struct
    {
        CatalogueTab *tab;
        PhraseCatalogue *catalogue;
        QString query;
        RightPanel::Tab place;
    } tabs[] = {
        {m_phraseTab, m_phrases.get(), QStringLiteral("qry_CiTiao"), RightPanel::CommonPhrases},
        {m_symbolTab, m_symbols.get(), QStringLiteral("qry_Tsfh"), RightPanel::Symbols},
    };
    for (const auto &entry : tabs) {
        CatalogueTab *tab = entry.tab;
        tab->setCatalogue(entry.catalogue);
        tab->setEditorSource(current);
        tab->setEditGuard(guard);
        // The data module's long-lived query over the table follows every change.
        const QString query = entry.query;
        QObject::connect(tab, &CatalogueTab::catalogueChanged, &dm, [&dm, query] { (void)dm.openQuery(query); });
        // Other stations change the shared catalogue: the lists are read again whenever
        // their tab is shown.
        QWidget *page = panel.page(entry.place);
        QObject::connect(panel.tabs, &QTabWidget::currentChanged, tab, [tab, page, &panel](int index) {
            if (panel.tabs->widget(index) == page)
                tab->reload();
        });
        if (dm.templateConnected())
            tab->reload();
    }
    m_symbolTab->setFormatSource([commands]() {
        return commands && commands->toolBar() ? commands->toolBar()->offeredFormat() : QTextCharFormat();
    });

    // The symbol window and the quick panel's symbols go into the menu target (r_t or
    // r_bgts), replacing its selection.
    const TteshuForm::Inserter intoTarget = [commands](const QString &text) {
        ReportEditor *editor = commands ? commands->targetEditor() : nullptr;
        if (!editor)
            return;
        QTextCursor cursor = editor->textCursor();
        cursor.insertText(text);
        editor->setTextCursor(cursor);
        editor->setFocus();
    };
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ts_QuickFindings"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    auto *symbols = new QuickSymbolPanel(page);
    pageLayout->addWidget(symbols);
    pageLayout->addStretch();
    window.addQuickPage(page, QStringLiteral("超声所见"));
    QObject::connect(symbols, &QuickSymbolPanel::symbolChosen, symbols, intoTarget);
    const QString folder = QDir(context.station.folder()).filePath(QStringLiteral("特殊符号"));
    QPointer<QWidget> owner(&window);
    QObject::connect(symbols, &QuickSymbolPanel::moreRequested, symbols, [this, owner, folder, intoTarget] {
        if (!m_symbolWindow)
            m_symbolWindow = new TteshuForm(folder, intoTarget, owner.data());
        m_symbolWindow->show();
        m_symbolWindow->raise();
        m_symbolWindow->loadTab(m_symbolWindow->pages()->currentIndex());
    });

    // "打开智能词库" of the editors' context menu: a fresh editor over the library file
    // each time, so that it always starts from what the file holds.
    if (commands && commands->menu()) {
        // The editors leave the item off until the library editor is in the station.
        Station &station = context.station;
        commands->serveMenuCommand(ReportEditorMenu::Command::OpenPhraseLibrary, commands->menu(),
                         [&station, owner] {
                             const Result<QString> path =
                                 StoredPath::toNative(station.folder(), ReportEditorCommands::phraseLibraryFile());
                             if (!path) {
                                 station.log().error(QStringLiteral("智能词库"), path.error().logText());
                                 return;
                             }
                             auto *editor = new Teditcikuform(path.value(), owner.data());
                             editor->setAttribute(Qt::WA_DeleteOnClose);
                             editor->show();
                         });
    }
}

void PhrasesFeature::windowClosing()
{
    // The tabs go with the window; the catalogues must not outlive their use.
    if (m_phraseTab)
        m_phraseTab->setCatalogue(nullptr);
    if (m_symbolTab)
        m_symbolTab->setCatalogue(nullptr);
}

} // namespace sd
