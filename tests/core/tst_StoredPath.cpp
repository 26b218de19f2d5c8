/*
 * Checks StoredPath and RootMap, which turn stored image paths written with backslashes, and full
 * Windows-style paths, into native paths under a local root. normalizeStored reduces any mix of
 * separators and padding to one leading backslash per component, and joinStored concatenates parts
 * in that form. toNative places a stored sub-path under a root and refuses with UnsafePath on
 * dot-only components, colons and control characters. stripRoot removes a Windows root from a full
 * path, ignoring case and matching only whole components. RootMap::resolve maps the longest
 * matching root and treats anything unmapped as a stored sub-path under the fallback root. Every
 * refusal must quote the offending input in its error detail.
 */
#include "core/RootMap.h"
#include "core/StoredPath.h"

#include <QTest>

using namespace sd;

class tst_StoredPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizeStored_data();
    void normalizeStored();
    void joinStored();
    void toNative_data();
    void toNative();
    void unsafe_data();
    void unsafe();
    void stripRoot_data();
    void stripRoot();
    void rootMap_data();
    void rootMap();
};

void tst_StoredPath::normalizeStored_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("stored form unchanged") << "\\cs\\2024\\03\\05\\0931224711" << "\\cs\\2024\\03\\05\\0931224711";
    // In these C++ literals each "\\\\" is two backslashes, so each doubled separator must
    // collapse to one.
    QTest::newRow("doubled separators collapse") << "\\\\cs\\\\2024\\\\03" << "\\cs\\2024\\03";
    QTest::newRow("forward slashes") << "/cs/2024/03" << "\\cs\\2024\\03";
    QTest::newRow("mixed separators") << "cs/\\2024\\/03" << "\\cs\\2024\\03";
    QTest::newRow("leading separator added") << "cs\\2024" << "\\cs\\2024";
    QTest::newRow("trailing separator dropped") << "\\cs\\2024\\" << "\\cs\\2024";
    // Surrounding spaces, such as the padding of a database column, are trimmed before separators
    // are handled.
    QTest::newRow("padded column") << "  \\cs\\2024   " << "\\cs\\2024";
    // A string made only of separators has no components and normalizes to empty, not to a single
    // backslash.
    QTest::newRow("only separators") << "\\\\" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("chinese names kept") << "\\超声\\2024" << "\\超声\\2024";
}

void tst_StoredPath::normalizeStored()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StoredPath::normalizeStored(text), expected);
}

void tst_StoredPath::joinStored()
{
    QCOMPARE(StoredPath::joinStored({"\\cs", "2024\\03", "c0931.jpg"}), QStringLiteral("\\cs\\2024\\03\\c0931.jpg"));
    // Empty parts and stray separators on either side of a part are dropped, so no doubled or
    // trailing separator appears in the result.
    QCOMPARE(StoredPath::joinStored({"\\cs\\", "\\2024", "", "/05/"}), QStringLiteral("\\cs\\2024\\05"));
    QCOMPARE(StoredPath::joinStored({}), QString());
}

void tst_StoredPath::toNative_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Backslashes become '/' and the stored sub-path is appended under the root as its components.
    QTest::newRow("normal sub-path") << "/srv/images" << "\\cs\\2024\\03\\05\\0931224711"
                                     << "/srv/images/cs/2024/03/05/0931224711";
    QTest::newRow("root with trailing slash") << "/srv/images/" << "\\cs\\a.jpg" << "/srv/images/cs/a.jpg";
    QTest::newRow("doubled separators") << "/srv/images" << "\\\\cs\\\\2024" << "/srv/images/cs/2024";
    QTest::newRow("forward slashes") << "/srv/images" << "/cs/2024" << "/srv/images/cs/2024";
    QTest::newRow("without leading separator") << "/srv/images" << "cs\\2024" << "/srv/images/cs/2024";
    // An empty sub-path returns the root unchanged, without a trailing slash.
    QTest::newRow("empty sub-path is the root") << "/srv/images" << "" << "/srv/images";
    // With "/" as root the separator is not doubled, giving "/cs" rather than "//cs".
    QTest::newRow("filesystem root") << "/" << "\\cs" << "/cs";
    QTest::newRow("relative root") << "station/img" << "\\cs" << "station/img/cs";
    // Two leading backslashes are read as an empty first part, not as a network path, so the
    // result stays under "/r".
    QTest::newRow("leading doubled separator of an empty prefix")
        << "/r" << "\\\\2024\\03\\05\\0931224711" << "/r/2024/03/05/0931224711";
    // "//server/share" is treated as plain components under the root, never as a host and share.
    QTest::newRow("unc-looking text stays under the root") << "/r" << "//server/share/cs" << "/r/server/share/cs";
    // Dots are refused only as whole components; "a..b.jpg" is an ordinary name.
    QTest::newRow("dots inside a name") << "/r" << "\\cs\\a..b.jpg" << "/r/cs/a..b.jpg";
    QTest::newRow("chinese") << "/r" << "\\超声\\图像.jpg" << "/r/超声/图像.jpg";
}

void tst_StoredPath::toNative()
{
    QFETCH(QString, root);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const Result<QString> native = StoredPath::toNative(root, stored);
    // The failure message shows the error's log text, and value() is read only after ok() has
    // passed.
    QVERIFY2(native.ok(), qPrintable(native.ok() ? QString() : native.error().logText()));
    QCOMPARE(native.value(), expected);
}

void tst_StoredPath::unsafe_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("parent component") << "\\cs\\..\\..\\etc";
    QTest::newRow("parent at start") << "..\\x";
    QTest::newRow("parent with forward slash") << "/cs/../../etc/passwd";
    QTest::newRow("dot component") << "\\cs\\.\\x";
    // Components made only of dots, or of dots and spaces, are refused like "." and "..".
    QTest::newRow("only dots") << "\\cs\\...";
    QTest::newRow("dots and spaces") << "\\cs\\. .";
    QTest::newRow("drive letter") << "C:\\Windows";
    QTest::newRow("drive letter relative") << "C:cs";
    // Any colon is refused, not only one right after a drive letter.
    QTest::newRow("colon inside") << "\\cs\\a.jpg:stream";
    // NUL, line feed, tab and DEL are each refused as control characters.
    QTest::newRow("nul") << QStringLiteral("\\cs") + QChar(0) + QStringLiteral("x");
    QTest::newRow("line feed") << "\\cs\n\\x";
    QTest::newRow("tab") << "\\cs\t";
    QTest::newRow("delete") << QStringLiteral("\\cs\x7f");
}

void tst_StoredPath::unsafe()
{
    QFETCH(QString, stored);
    const Result<QString> native = StoredPath::toNative(QStringLiteral("/srv/images"), stored);
    QVERIFY2(!native.ok(), qPrintable(native.ok() ? native.value() : QString()));
    QCOMPARE(native.error().code, ErrorCode::UnsafePath);
    // The detail must contain the raw stored text as given, before any normalization.
    QVERIFY(native.error().detail.contains(stored));
}

void tst_StoredPath::stripRoot_data()
{
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("expected"); // "!" for refused
    QTest::newRow("unc server root") << "\\\\srv\\share\\img\\cs\\2024\\05" << "\\\\srv\\share\\img" << "\\cs\\2024\\05";
    // Host, share and folder names are matched without regard to case.
    QTest::newRow("case differs") << "\\\\SRV\\Share\\IMG\\cs\\1" << "\\\\srv\\share\\img" << "\\cs\\1";
    // A root given with a lowercase drive and a trailing backslash still matches "D:\images".
    QTest::newRow("drive root") << "D:\\images\\cs\\1" << "d:\\images\\" << "\\cs\\1";
    QTest::newRow("bare drive root") << "D:\\cs\\1" << "D:\\" << "\\cs\\1";
    QTest::newRow("forward slashes") << "//srv/share/img/cs/1" << "\\\\srv\\share\\img" << "\\cs\\1";
    // Doubled separators inside the full path collapse before the root is removed.
    QTest::newRow("doubled inside") << "D:\\images\\\\cs\\\\1" << "D:\\images" << "\\cs\\1";
    // A path equal to its root strips to an empty sub-path rather than being refused.
    QTest::newRow("exactly the root") << "D:\\images" << "D:\\images" << "";
    // "images2" shares text with "images" but is a different component, so the root does not
    // match.
    QTest::newRow("prefix is not a component") << "D:\\images2\\cs" << "D:\\images" << "!";
    QTest::newRow("other drive") << "E:\\images\\cs" << "D:\\images" << "!";
    QTest::newRow("other host") << "\\\\other\\share\\img\\cs" << "\\\\srv\\share\\img" << "!";
    // A root written as a network path never matches a drive-letter path.
    QTest::newRow("unc root against drive") << "D:\\share\\img\\cs" << "\\\\D:\\share\\img" << "!";
    // The root matches, but the ".." after it would leave it, so the path is refused.
    QTest::newRow("climbs out") << "D:\\images\\..\\secret" << "D:\\images" << "!";
    QTest::newRow("shorter than root") << "D:\\" << "D:\\images" << "!";
}

void tst_StoredPath::stripRoot()
{
    QFETCH(QString, full);
    QFETCH(QString, root);
    QFETCH(QString, expected);
    const Result<QString> stripped = StoredPath::stripRoot(full, root);
    if (expected == QLatin1String("!")) {
        QVERIFY2(!stripped.ok(), qPrintable(stripped.ok() ? stripped.value() : QString()));
        QCOMPARE(stripped.error().code, ErrorCode::UnsafePath);
        QVERIFY(stripped.error().detail.contains(full));
        return;
    }
    QVERIFY2(stripped.ok(), qPrintable(stripped.ok() ? QString() : stripped.error().logText()));
    QCOMPARE(stripped.value(), expected);
}

void tst_StoredPath::rootMap_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // "!" for refused
    QTest::newRow("unc root mapped") << "\\\\srv\\share\\img\\cs\\1\\a.jpg" << "/mnt/img/cs/1/a.jpg";
    QTest::newRow("unc case-insensitive") << "\\\\SRV\\SHARE\\img\\cs" << "/mnt/img/cs";
    // Both network roots match this path; the "video" root has more components, so it is chosen.
    QTest::newRow("longest root wins") << "\\\\srv\\share\\img\\video\\cs" << "/mnt/video/cs";
    // A lowercase drive letter matches the "D:\images" root, and the target's trailing slash is
    // not doubled in the result.
    QTest::newRow("drive root mapped") << "d:\\images\\cs\\1" << "/data/images/cs/1";
    // No root matches "\\evil\share", so the path is treated as a stored sub-path under
    // "/local/img" rather than reaching another host.
    QTest::newRow("unmapped unc-looking stays under local root") << "\\\\evil\\share\\x" << "/local/img/evil/share/x";
    // An unmapped drive path keeps its colon and so is refused instead of being placed under the
    // local root.
    QTest::newRow("unmapped drive") << "C:\\Windows\\system32" << "!";
    QTest::newRow("climbing out of a mapped root") << "d:\\images\\..\\..\\etc" << "!";
    QTest::newRow("climbing out of a mapped unc root") << "\\\\srv\\share\\img\\..\\x" << "!";
    QTest::newRow("control character after root") << "d:\\images\\cs\n" << "!";
    QTest::newRow("stored sub-path under local root") << "\\cs\\2024" << "/local/img/cs/2024";
    // A stored sub-path under the fallback root gets the same ".." check as toNative.
    QTest::newRow("stored sub-path climbing") << "\\cs\\..\\.." << "!";
}

void tst_StoredPath::rootMap()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    RootMap map;
    map.add(QStringLiteral("\\\\srv\\share\\img"), QStringLiteral("/mnt/img"));
    // Roots are registered with mixed separator styles to show that RootMap matches them either
    // way.
    map.add(QStringLiteral("//srv/share/img/video"), QStringLiteral("/mnt/video"));
    map.add(QStringLiteral("D:\\images"), QStringLiteral("/data/images/"));
    const Result<QString> native = map.resolve(QStringLiteral("/local/img"), path);
    if (expected == QLatin1String("!")) {
        QVERIFY2(!native.ok(), qPrintable(native.ok() ? native.value() : QString()));
        QCOMPARE(native.error().code, ErrorCode::UnsafePath);
        QVERIFY(native.error().detail.contains(path));
        return;
    }
    QVERIFY2(native.ok(), qPrintable(native.ok() ? QString() : native.error().logText()));
    QCOMPARE(native.value(), expected);
}

QTEST_GUILESS_MAIN(tst_StoredPath)
#include "tst_StoredPath.moc"
