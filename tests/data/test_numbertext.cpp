/*
 * Tests the conversions between a number's stored value text and the text a user sees or types in
 * the default locale. Stored text always uses a point, has no group separators, and is empty for
 * no value. Typed text goes through NumberInputToValueText, with rounding, into value text, and
 * NumberDisplayText turns value text back into the user's form. ParseNumberText reads a number
 * from text, and NumberValueText formats a double for storage. Each case runs under either a
 * comma-decimal Russian locale or the C locale, which InLocale sets for the single call only.
 */
#include "NumberText.h"

#include <QLocale>
#include <QTest>

namespace {

QLocale LocaleNamed(const QString& name) {
    // Any name other than ru selects the C locale.
    return name == QLatin1String("ru") ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c();
}

// Runs a check with the default locale set, putting the previous one back.
template <class F> auto InLocale(const QString& name, F&& check) {
    // A default-constructed QLocale holds the current default locale, so it can be put back after
    // the check.
    const QLocale saved;
    QLocale::setDefault(LocaleNamed(name));
    // The result is kept so the old locale is restored before the caller compares anything.
    auto result = check();
    QLocale::setDefault(saved);
    return result;
}

} // namespace

// Value texts (a point, no group separators, "" for none) against the user's form, in a comma
// locale and in the C locale.
class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("ru: value text") << "ru"
                                        << "563.73" << true << 563.73;
        QTest::newRow("C: value text") << "C"
                                       << "563.73" << true << 563.73;
        QTest::newRow("ru: user's comma") << "ru"
                                          << "563,73" << true << 563.73;
        // In the C locale a comma is not accepted as a decimal separator, so the text is refused.
        QTest::newRow("C: comma is no decimal point") << "C"
                                                      << "563,73" << false << 0.0;
        QTest::newRow("ru: negative") << "ru"
                                      << "-2" << true << -2.0;
        // A point with no digit before it still reads as 0.5, and the next row shows surrounding
        // spaces are ignored.
        QTest::newRow("ru: leading point") << "ru"
                                           << ".5" << true << 0.5;
        QTest::newRow("ru: spaces around") << "ru"
                                           << " 7 " << true << 7.0;
        QTest::newRow("ru: empty") << "ru"
                                   << "" << false << 0.0;
        QTest::newRow("ru: lone minus") << "ru"
                                        << "-" << false << 0.0;
        QTest::newRow("ru: letters") << "ru"
                                     << "12a" << false << 0.0;
        // The text inf is refused rather than read as infinity.
        QTest::newRow("ru: infinity") << "ru"
                                      << "inf" << false << 0.0;
    }
    void parse() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto [parsed, result] = InLocale(locale, [&] {
            double v = 0;
            const bool p = ParseNumberText(text, v);
            return std::pair{p, v};
        });
        QCOMPARE(parsed, ok);
        // The value is compared only for rows expected to parse, so nothing is checked in v after
        // a refusal.
        if (ok)
            QCOMPARE(result, value);
    }

    void valueText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("ru: point, never the comma") << "ru" << 563.73 << 2 << "563.73";
        // decimals is a maximum, not a fixed width. 6188.9 with 3 decimals stays 6188.9, while
        // 7.126 with 2 rounds to 7.13.
        QTest::newRow("ru: trailing zeros dropped") << "ru" << 6188.9 << 3 << "6188.9";
        QTest::newRow("ru: rounded to decimals") << "ru" << 7.126 << 2 << "7.13";
        QTest::newRow("ru: whole") << "ru" << 1900.0 << 0 << "1900";
        QTest::newRow("ru: no group separators") << "ru" << 1234567.5 << 1 << "1234567.5";
        // Large values keep full digits: 1e16 is written as 1 followed by 16 zeros, not in
        // exponent form.
        QTest::newRow("ru: no exponent") << "ru" << 1e16 << 0 << "10000000000000000";
        // -0.001 rounds to zero at 2 decimals and is written 0, without a minus sign.
        QTest::newRow("ru: minus zero") << "ru" << -0.001 << 2 << "0";
        QTest::newRow("C: point") << "C" << 2.25 << 2 << "2.25";
    }
    void valueText() {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(InLocale(locale, [&] { return NumberValueText(value, decimals); }), text);
    }

    void displayText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("valueText");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ru: comma") << "ru"
                                   << "563.73"
                                   << "563,73";
        // Display keeps the stored digits, trailing zeros included. Only the point becomes the
        // locale's decimal separator.
        QTest::newRow("ru: digits kept as stored") << "ru"
                                                   << "12.3450"
                                                   << "12,3450";
        QTest::newRow("ru: no grouping") << "ru"
                                         << "6188.99"
                                         << "6188,99";
        QTest::newRow("ru: negative") << "ru"
                                      << "-2.5"
                                      << "-2,5";
        QTest::newRow("ru: empty") << "ru"
                                   << ""
                                   << "";
        // Text that is not a value text is shown unchanged instead of being blanked.
        QTest::newRow("ru: not a value text left as it is") << "ru"
                                                            << "abc"
                                                            << "abc";
        QTest::newRow("C: point") << "C"
                                  << "563.73"
                                  << "563.73";
    }
    void displayText() {
        QFETCH(QString, locale);
        QFETCH(QString, valueText);
        QFETCH(QString, shown);
        QCOMPARE(InLocale(locale, [&] { return NumberDisplayText(valueText); }), shown);
    }

    void input_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("valueText");
        QTest::newRow("ru: comma typed") << "ru"
                                         << "563,73" << 2 << true << "563.73";
        QTest::newRow("ru: point typed") << "ru"
                                         << "563.73" << 2 << true << "563.73";
        QTest::newRow("ru: rounded") << "ru"
                                     << "0,129" << 2 << true << "0.13";
        // Empty or blank input is accepted as no value and stored as an empty string.
        QTest::newRow("ru: emptied") << "ru"
                                     << "" << 2 << true << "";
        QTest::newRow("ru: blanks only") << "ru"
                                         << "  " << 2 << true << "";
        // A lone comma is refused, so the flag is false and the returned text is empty.
        QTest::newRow("ru: not a number") << "ru"
                                          << "," << 2 << false << "";
        QTest::newRow("C: comma refused") << "C"
                                          << "1,5" << 2 << false << "";
        // With 0 decimals, 1.5 rounds up to 2.
        QTest::newRow("C: point") << "C"
                                  << "1.5" << 0 << true << "2";
    }
    void input() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(int, decimals);
        QFETCH(bool, ok);
        QFETCH(QString, valueText);
        const auto [text, accepted] = InLocale(locale, [&] {
            bool o = false;
            const QString t = NumberInputToValueText(typed, decimals, o);
            return std::pair{t, o};
        });
        QCOMPARE(accepted, ok);
        QCOMPARE(text, valueText);
    }
};

// Creates an application object before the slots run.
QTEST_MAIN(TestNumberText)
#include "test_numbertext.moc"
