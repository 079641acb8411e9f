/*
 * Checks, without a database, how building rows are ordered, how texts compare with Latin-only
 * case folding, how the leading digits of a house number become an order value, and which town,
 * full-name, node text and image each address level gets. Each check is a data-driven Qt test: a
 * _data slot adds named rows, and the slot of the same name fetches and compares them. Records are
 * built in memory by Build and Obj. For the address texts, each object in a chain gets its names
 * from its parent, so the texts build up down the branch.
 */
#include "AddrTree.h"
#include "BuildCompare.h"
#include "NewBuildData.h"

#include <QTest>

namespace {

// Makes a level-1 building with the street type always "ул.". A row that must differ in street
// type or level changes that field after the call, as two of the order rows do.
TBuildRec Build(const QString& town, const QString& street, int ord, const QString& number) {
    TBuildRec b;
    b.ALevel = 1;
    b.AAddrTown = town;
    b.AAddrStrNm = street;
    b.AAddrStrSt = QStringLiteral("ул.");
    b.AAddrOrd = ord;
    b.AAddrBuild = number;
    return b;
}

// The official name is the formal name plus a marker, so the expected full names show which of the
// two names was used. children is the child count, on which the settlement rows expect the town
// text to depend.
TAddrObjRec Obj(quint16 level, const QString& name, const QString& type, int children) {
    TAddrObjRec o;
    o.AAOLEVEL = level;
    o.AFORMALNAME = name;
    o.AOFFNAME = name + QStringLiteral(" (офиц.)");
    o.ASHORTNAME = type;
    o.AChildCount = children;
    return o;
}

} // namespace

// Registers TBuildRec as a meta-type so it can be a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(TBuildRec)

// The rules behind the building lists and the address tree that need no database.
class TestBuildRules : public QObject {
    Q_OBJECT
private slots:
    // Each row holds two buildings, and the first must sort strictly before the second. For
    // example, 9 and 10 on the same street are ordered by their numbers, 9 < 10, though as texts
    // "10" would come before "9".
    void rowOrder_data() {
        QTest::addColumn<TBuildRec>("first");
        QTest::addColumn<TBuildRec>("second");
        const QString town = QStringLiteral("г.Озёрск");
        QTest::newRow("9 before 10 by number, not text")
            << Build(town, "Ленина", 9, "9") << Build(town, "Ленина", 10, "10");
        QTest::newRow("10 before 10а after equal numbers")
            << Build(town, "Ленина", 10, "10") << Build(town, "Ленина", 10, "10а");
        QTest::newRow("10/1 before 10а by text")
            << Build(town, "Ленина", 10, "10/1") << Build(town, "Ленина", 10, "10а");
        QTest::newRow("no street before the streets of the town")
            << Build(town, "", 99, "99") << Build(town, "Авиаторов", 1, "1");
        QTest::newRow("town before street")
            << Build("г.Аргун", "Яблочная", 1, "1") << Build(town, "Абрикосовая", 1, "1");
        // The lambda is called at once and changes only the street type after Build. The second
        // building has number 2 and must still come after, so the street type cannot decide the
        // order.
        QTest::newRow("street type takes no part") << [&] {
            TBuildRec b = Build(town, "Мира", 1, "1");
            b.AAddrStrSt = QStringLiteral("пр-кт.");
            return b;
        }() << Build(town, "Мира", 2, "2");
        QTest::newRow("Latin case folded: 'Block' and 'BLOCK' then by number")
            << Build(town, "Block", 1, "1") << Build(town, "BLOCK", 2, "2");
        // Cyrillic case is not folded, so plain character codes decide: the capital Б codes below
        // the small а.
        QTest::newRow("Cyrillic case not folded: upper before lower by code")
            << Build(town, "Ленина", 5, "5Б") << Build(town, "Ленина", 5, "5а");
        // Level 0 must come first even though its town and street would place it last.
        QTest::newRow("level first") << [&] {
            TBuildRec b = Build(town, "Яблочная", 9, "9");
            b.ALevel = 0;
            return b;
        }() << Build("г.Аргун", "Абрикосовая", 1, "1");
    }
    // Compares both ways and with itself, so a row passes only if the order is antisymmetric and a
    // row ties with itself.
    void rowOrder() {
        QFETCH(TBuildRec, first);
        QFETCH(TBuildRec, second);
        QVERIFY(CompareBuildRows(first, second) < 0);
        QVERIFY(CompareBuildRows(second, first) > 0);
        QCOMPARE(CompareBuildRows(first, first), 0);
    }

    // Only Latin letters are folded: the Cyrillic pair must still differ, and a prefix sorts
    // before its longer text.
    void latinFoldOnly() {
        QCOMPARE(CompareTextLatin(QStringLiteral("Lenina 5a"), QStringLiteral("LENINA 5A")), 0);
        QVERIFY(CompareTextLatin(QStringLiteral("ленина"), QStringLiteral("ЛЕНИНА")) != 0);
        QVERIFY(CompareTextLatin(QStringLiteral("ab"), QStringLiteral("abc")) < 0);
        // Letters are folded to upper case, and '_' lies between the upper and the lower ones.
        QVERIFY(CompareTextLatin(QStringLiteral("_"), QStringLiteral("a")) > 0);
    }

    // fits says whether HouseNumberOrder returns a value, and order is that value. A number that
    // does not start with a digit, even behind a blank, gives 0. Leading zeros do not count toward
    // the int limit, so twenty digits ending in 42 give 42, while 2147483648 gives no value.
    void houseNumberOrder_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("order");
        QTest::newRow("12") << "12" << true << 12;
        QTest::newRow("12а") << "12а" << true << 12;
        QTest::newRow("а12") << "а12" << true << 0;
        QTest::newRow("blank first") << " 12" << true << 0;
        QTest::newRow("12/3") << "12/3" << true << 12;
        QTest::newRow("leading zeros") << "007к1" << true << 7;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        QTest::newRow("one past the largest") << "2147483648" << false << 0;
        QTest::newRow("long digits then a letter") << "99999999999999999999б" << false << 0;
        QTest::newRow("many zeros then a small number") << "00000000000000000042" << true << 42;
    }
    // order is compared only when a value is expected, since reading an empty optional is
    // undefined.
    void houseNumberOrder() {
        QFETCH(QString, number);
        QFETCH(bool, fits);
        QFETCH(int, order);
        const std::optional<int> got = HouseNumberOrder(number);
        QCOMPARE(got.has_value(), fits);
        if (fits)
            QCOMPARE(*got, order);
    }

    // The address texts along one branch of the tree, from a region downwards.
    void addressTexts_data() {
        QTest::addColumn<QStringList>("chain"); // level|name|type|children for each object, top first
        QTest::addColumn<QString>("town");
        QTest::addColumn<QString>("fullName");
        QTest::newRow("city under a region")
            << QStringList{"1|Приозёрная|обл|3", "4|Озёрск|г|11"} << "г.Озёрск"
            << "г. Озёрск (офиц.)";
        QTest::newRow("street of a city keeps the city")
            << QStringList{"1|Приозёрная|обл|3", "4|Озёрск|г|11", "7|Ленина|ул|0"} << "г.Озёрск"
            << "г. Озёрск (офиц.), ул. Ленина (офиц.)";
        QTest::newRow("district: name then type")
            << QStringList{"1|Приозёрная|обл|3", "3|Заречный|р-н|3"} << "Заречный р-н"
            << "р-н. Заречный (офиц.)";
        // A settlement with children adds ", с.Берёзовка" to its district's town text. The next
        // row, with 0 children, keeps the district's text unchanged, while its full name still
        // grows.
        QTest::newRow("settlement with streets adds itself after a comma")
            << QStringList{"1|Приозёрная|обл|3", "3|Заречный|р-н|3", "6|Берёзовка|с|2"}
            << "Заречный р-н, с.Берёзовка"
            << "р-н. Заречный (офиц.), с. Берёзовка (офиц.)";
        QTest::newRow("settlement without streets adds nothing")
            << QStringList{"1|Приозёрная|обл|3", "3|Озёрский|р-н|3", "6|Сосновый Бор|п|0"} << "Озёрский р-н"
            << "р-н. Озёрский (офиц.), п. Сосновый Бор (офиц.)";
    }
    // Builds the chain top-down, then compares the town and full name of the last object only.
    void addressTexts() {
        QFETCH(QStringList, chain);
        QFETCH(QString, town);
        QFETCH(QString, fullName);
        TAddrObjRec parent;
        for (int i = 0; i < chain.size(); ++i) {
            const QStringList f = chain[i].split(u'|');
            TAddrObjRec o = Obj(f[0].toUShort(), f[1], f[2], f[3].toInt());
            if (i > 0) // the regions keep both texts empty
                SetAddrObjNames(o, parent);
            // The copy carries the names just set, so the next level builds on them.
            parent = o;
        }
        QCOMPARE(parent.AAddrTown, town);
        QCOMPARE(parent.AFullName, fullName);
    }

    // Level 1 must give the region code, a dot and the name with its type; every other level gives
    // the name, the type and a dot. Image 0 is for regions, 1 for districts and inner city areas,
    // 2 for cities and settlements, and -1 for streets and levels 90 and 91.
    void nodeTextAndImage_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("image");
        QTest::newRow("region") << 1 << "35. Приозёрная обл" << 0;
        QTest::newRow("district") << 3 << "Приозёрная обл." << 1;
        QTest::newRow("city") << 4 << "Приозёрная обл." << 2;
        QTest::newRow("inner city area") << 5 << "Приозёрная обл." << 1;
        QTest::newRow("settlement") << 6 << "Приозёрная обл." << 2;
        QTest::newRow("street") << 7 << "Приозёрная обл." << -1;
        QTest::newRow("territory") << 90 << "Приозёрная обл." << -1;
        QTest::newRow("its street") << 91 << "Приозёрная обл." << -1;
    }
    void nodeTextAndImage() {
        QFETCH(int, level);
        QFETCH(QString, text);
        QFETCH(int, image);
        TAddrObjRec o = Obj(quint16(level), QStringLiteral("Приозёрная"), QStringLiteral("обл"), 0);
        o.AREGIONCODE = QStringLiteral("35");
        QCOMPARE(AddrNodeText(o), text);
        QCOMPARE(AddrNodeImage(quint16(level)), image);
    }
};

// No QApplication is needed, since none of these checks creates a widget.
QTEST_GUILESS_MAIN(TestBuildRules)
#include "TestBuildRules.moc"
