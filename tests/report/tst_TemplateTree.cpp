/*
 * Tests TemplateTree against a FakeTemplateRepository that holds the nodes and keeps a journal of
 * its reads. Captions added under parent 0 come back from roots() in pinyin order, with digit runs
 * compared by value. children() reads the repository again on every call, so nothing is cached. A
 * failing repository gives an error, while a null repository gives an empty, successful result.
 * countDoubleClick() reports a rebuild on every 101st call.
 */
#include "report/TemplateTree.h"

#include "support/FakeTemplateRepository.h"

#include <QTest>

using namespace sd;

class tst_TemplateTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pinyinOrder_data();
    void pinyinOrder();
    void childrenAreReadOnEverySelection();
    void failedReadIsAnError();
    void everyHundredAndFirstDoubleClickRebuilds();
};

namespace {

// Keeps the nodes' order, so the comparisons check sorting as well as content.
QStringList captions(const QList<TemplateNode> &nodes)
{
    QStringList result;
    for (const TemplateNode &node : nodes)
        result.append(node.caption);
    return result;
}

} // namespace

void tst_TemplateTree::pinyinOrder_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("shown");

    // gan < pi < shen: code-point order would give 肝 (U+809D) < 肾 (U+80BE) < 脾 (U+813E).
    QTest::newRow("gan pi shen") << QStringList{QStringLiteral("肾"), QStringLiteral("脾"), QStringLiteral("肝")}
                                 << QStringList{QStringLiteral("肝"), QStringLiteral("脾"), QStringLiteral("肾")};
    // The expected order follows the readings dan, jia, ru, shuang, yi.
    QTest::newRow("organs") << QStringList{QStringLiteral("甲状腺"), QStringLiteral("乳腺"), QStringLiteral("胆囊"),
                                           QStringLiteral("胰腺"), QStringLiteral("双肾")}
                            << QStringList{QStringLiteral("胆囊"), QStringLiteral("甲状腺"), QStringLiteral("乳腺"),
                                           QStringLiteral("双肾"), QStringLiteral("胰腺")};
    // Compared character by character, "1" sorts before "2" and would put 结节10 first; compared as
    // numbers, 2 comes before 10.
    QTest::newRow("numbers as numbers") << QStringList{QStringLiteral("结节10"), QStringLiteral("结节2")}
                                        << QStringList{QStringLiteral("结节2"), QStringLiteral("结节10")};
}

void tst_TemplateTree::pinyinOrder()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shown);

    test::FakeTemplateRepository repository;
    for (const QString &caption : stored)
        repository.add(0, caption);
    TemplateTree tree(&repository);
    const Result<QList<TemplateNode>> roots = tree.roots();
    QVERIFY(roots.ok());
    QCOMPARE(captions(roots.value()), shown);
}

void tst_TemplateTree::childrenAreReadOnEverySelection()
{
    test::FakeTemplateRepository repository;
    // add returns the new node's id, which is then used as the parent for children.
    const int liver = repository.add(0, QStringLiteral("肝脏"));
    repository.add(liver, QStringLiteral("脂肪肝"), QStringLiteral("f"));
    repository.add(0, QStringLiteral("胆囊"));
    TemplateTree tree(&repository);

    QCOMPARE(captions(tree.children(liver).value()), QStringList{QStringLiteral("脂肪肝")});
    // A template added by another station shows at the next selection.
    repository.add(liver, QStringLiteral("肝囊肿"), QStringLiteral("f"));
    QCOMPARE(captions(tree.children(liver).value()),
             (QStringList{QStringLiteral("肝囊肿"), QStringLiteral("脂肪肝")}));
    // Two journal entries for the same parent show that both selections reached the repository.
    QCOMPARE(repository.journal().count(QStringLiteral("children %1").arg(liver)), 2);
}

void tst_TemplateTree::failedReadIsAnError()
{
    test::FakeTemplateRepository repository;
    repository.add(0, QStringLiteral("肝脏"));
    repository.setFailing(true);
    TemplateTree tree(&repository);
    QVERIFY(!tree.roots().ok());

    // A tree with no repository is not an error: it simply has no roots.
    TemplateTree withoutDatabase(nullptr);
    QVERIFY(withoutDatabase.roots().ok());
    QVERIFY(withoutDatabase.roots().value().isEmpty());
}

void tst_TemplateTree::everyHundredAndFirstDoubleClickRebuilds()
{
    TemplateTree tree(nullptr);
    QList<int> rebuilds;
    // With the count starting again after each rebuild, click 101 rebuilds, and so does click 202,
    // which is the next 101st click.
    for (int click = 1; click <= 202; ++click) {
        if (tree.countDoubleClick())
            rebuilds.append(click);
    }
    QCOMPARE(rebuilds, (QList<int>{101, 202}));
}

QTEST_GUILESS_MAIN(tst_TemplateTree)
#include "tst_TemplateTree.moc"
