/*
 * Checks that pasting into the report editors and the template window's editors changes nothing
 * when the clipboard has no usable data, while ordinary text still pastes. EditorUnderTest builds
 * one editor from a kind string and keeps the settings, repository and inserter alive beside it,
 * because the template window is given raw pointers to them. Its setText, text and paste methods
 * work the same whether the widget is a QTextEdit or a QPlainTextEdit. hasContent calls
 * PasteGuard::hasContent directly, and the two paste tests share one table of five editors.
 */
#include "app/TSystemParams.h"
#include "report/GuardedPlainTextEdit.h"
#include "report/GuardedTextEdit.h"
#include "report/PasteGuard.h"
#include "report/ReportEditor.h"
#include "report/TemplateInserter.h"
#include "report/TemplateSettings.h"
#include "report/Tmodform.h"
#include "support/FakeTemplateRepository.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

using namespace sd;

namespace {

// The text editors of the report side, each on its own; the template window's editors
// come with the window around them.
struct EditorUnderTest
{
    // Members are destroyed in reverse order, so owner (and any Tmodform in it) goes before the
    // inserter, repository, settings and params it was given pointers to.
    TSystemParams params;
    std::unique_ptr<TemplateSettings> settings;
    test::FakeTemplateRepository repository;
    std::unique_ptr<TemplateInserter> inserter;
    std::unique_ptr<QWidget> owner;
    // Non-owning pointer, either into owner's children or to owner itself.
    QWidget *editor = nullptr;

    // The kind is one of three class names, or else the object name of a child looked up inside a
    // Tmodform.
    explicit EditorUnderTest(const QString &kind)
    {
        if (kind == QStringLiteral("ReportEditor")) {
            owner = std::make_unique<ReportEditor>(ReportEditor::Role::Findings);
        } else if (kind == QStringLiteral("GuardedTextEdit")) {
            owner = std::make_unique<GuardedTextEdit>();
        } else if (kind == QStringLiteral("GuardedPlainTextEdit")) {
            owner = std::make_unique<GuardedPlainTextEdit>();
        } else {
            (void)params.LoadFromText(QStringLiteral("<config/>"));
            settings = std::make_unique<TemplateSettings>(&params);
            inserter = std::make_unique<TemplateInserter>(&repository, settings.get());
            auto window = std::make_unique<Tmodform>(inserter.get(), settings.get(), 620);
            // findChild returns nullptr when no child has that name, and the fallback below then
            // points editor at the window itself.
            editor = window->findChild<QWidget *>(kind);
            owner = std::move(window);
        }
        // For the three direct kinds editor is still null here, so it becomes the widget that
        // owner holds.
        if (!editor)
            editor = owner.get();
    }

    void setText(const QString &text)
    {
        // QPlainTextEdit does not derive from QTextEdit, so each type needs its own cast, and a
        // widget of neither type is left untouched.
        if (auto *rich = qobject_cast<QTextEdit *>(editor))
            rich->setPlainText(text);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
            plain->setPlainText(text);
    }
    QString text() const
    {
        if (auto *rich = qobject_cast<QTextEdit *>(editor))
            return rich->toPlainText();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
            return plain->toPlainText();
        // A text that no expected value equals, so an editor lookup that fell back to the window
        // fails the comparison instead of passing.
        return QStringLiteral("<no editor>");
    }
    void paste()
    {
        if (auto *rich = qobject_cast<QTextEdit *>(editor))
            rich->paste();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
            plain->paste();
    }
};

} // namespace

class tst_PasteGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hasContent_data();
    void hasContent();
    void emptyClipboardPastesNothing_data();
    void emptyClipboardPastesNothing();
    // The table's clipboard column is never fetched here, so each editor runs twice with the same
    // text paste.
    void textStillPastes_data() { emptyClipboardPastesNothing_data(); }
    void textStillPastes();
};

void tst_PasteGuard::hasContent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("content");
    // A null kind makes the test pass nullptr. "empty" passes a QMimeData on which no format was
    // set.
    QTest::newRow("no data") << QString() << false;
    QTest::newRow("empty data") << QStringLiteral("empty") << false;
    QTest::newRow("text") << QStringLiteral("text") << true;
    // setText with an empty string still registers the text format, so hasContent reports true.
    QTest::newRow("empty text is still a format") << QStringLiteral("empty text") << true;
    QTest::newRow("picture") << QStringLiteral("picture") << true;
}

void tst_PasteGuard::hasContent()
{
    QFETCH(QString, kind);
    QFETCH(bool, content);
    QMimeData data;
    if (kind == QStringLiteral("text"))
        data.setText(QStringLiteral("肝脏"));
    else if (kind == QStringLiteral("empty text"))
        data.setText(QString());
    else if (kind == QStringLiteral("picture"))
        data.setImageData(QImage(4, 4, QImage::Format_RGB32));
    // Only the null QString of the "no data" row selects nullptr, because "empty" is a non-null
    // string.
    QCOMPARE(PasteGuard::hasContent(kind.isNull() ? nullptr : &data), content);
}

void tst_PasteGuard::emptyClipboardPastesNothing_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("clipboard");
    const QStringList editors{QStringLiteral("ReportEditor"), QStringLiteral("GuardedTextEdit"),
                              QStringLiteral("GuardedPlainTextEdit"), QStringLiteral("Rich_SJ"),
                              QStringLiteral("Rich_TS")};
    for (const QString &editor : editors) {
        // Each editor gets two rows: one with a format-less QMimeData on the clipboard and one
        // with the clipboard cleared.
        QTest::addRow("crashed: %s, empty QMimeData", qPrintable(editor)) << editor << QStringLiteral("empty");
        QTest::addRow("crashed: %s, clipboard cleared", qPrintable(editor)) << editor << QStringLiteral("cleared");
    }
}

void tst_PasteGuard::emptyClipboardPastesNothing()
{
    QFETCH(QString, editor);
    QFETCH(QString, clipboard);
    EditorUnderTest under(editor);
    QVERIFY(under.editor);
    under.setText(QStringLiteral("肝脏大小正常"));
    // The clipboard takes ownership of the QMimeData passed to setMimeData.
    if (clipboard == QStringLiteral("empty"))
        QApplication::clipboard()->setMimeData(new QMimeData);
    else
        QApplication::clipboard()->clear();

    // Both the direct paste() call and the Ctrl+V key route must leave the text as it was.
    under.paste();
    QCOMPARE(under.text(), QStringLiteral("肝脏大小正常"));
    under.editor->setFocus();
    QTest::keyClick(under.editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(under.text(), QStringLiteral("肝脏大小正常"));
}

void tst_PasteGuard::textStillPastes()
{
    QFETCH(QString, editor);
    EditorUnderTest under(editor);
    QVERIFY(under.editor);
    // Starting from an empty editor means the result is exactly the pasted clipboard text.
    under.setText(QString());
    QApplication::clipboard()->setText(QStringLiteral("回声均匀"));
    under.paste();
    QCOMPARE(under.text(), QStringLiteral("回声均匀"));
}

QTEST_MAIN(tst_PasteGuard)
#include "tst_PasteGuard.moc"
