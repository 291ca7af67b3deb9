/*
 * Checks how text is read as a decimal number under a locale, rounded to a whole number and
 * compared with a range. Each function ending in _data fills a table whose rows Qt Test feeds, one
 * at a time, to the test of the same name. The text is parsed first; rounding and the range check
 * then work on the parsed value, while a refusal arrives as a files::Failure whose description is
 * compared.
 */
#include "decimal.h"
#include "failure.h"

#include <QTest>

using savefile::Decimal;

namespace {

// Compared word for word with what parsing throws, so both wordings have to change together.
const QString notANumber = QStringLiteral("The amount must be a number, such as 1000.");
const QString tooLarge = QStringLiteral("The number is too large.");

} // namespace

class tst_Decimal : public QObject
{
    Q_OBJECT

private slots:
    void rounding_data();
    void rounding();
    void range_data();
    void range();
    void refusal_data();
    void refusal();
    void wholeNumbersTooLargeToStore();
};

// An exact half goes to the even neighbour: 100.5 gives 100, 101.5 gives 102 and 0.5 gives 0.
void tst_Decimal::rounding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<quint64>("rounded");

    QTest::newRow("zero") << "0" << "C" << quint64(0);
    QTest::newRow("leading-zeros") << "0050" << "C" << quint64(50);
    QTest::newRow("below-half") << "100.4" << "C" << quint64(100);
    QTest::newRow("half-to-even-down") << "100.5" << "C" << quint64(100);
    QTest::newRow("half-to-even-up") << "101.5" << "C" << quint64(102);
    // A double would drop the last digit, see an exact half and give 100.
    QTest::newRow("just-above-half") << "100.5000000000000000000000000001" << "C" << quint64(101);
    QTest::newRow("trailing-zeros-still-half") << "12.5000" << "C" << quint64(12);
    QTest::newRow("half-of-one") << "0.5" << "C" << quint64(0);
    QTest::newRow("one-and-a-half") << "1.5" << "C" << quint64(2);
    QTest::newRow("point-without-fraction") << "7." << "C" << quint64(7);
    QTest::newRow("fraction-without-whole") << ".75" << "C" << quint64(1);
    QTest::newRow("blanks-around") << "  42\t" << "C" << quint64(42);
    QTest::newRow("plus-sign") << "+7" << "C" << quint64(7);
    QTest::newRow("minus-zero") << "-0" << "C" << quint64(0);
    // The even neighbour of -0.5 is 0, so a negative text can still have an unsigned result.
    QTest::newRow("small-negative-rounds-to-zero") << "-0.5" << "C" << quint64(0);
    QTest::newRow("limit") << "587202559" << "C" << quint64(587202559);
    QTest::newRow("en-grouping") << "1,000" << "en_US" << quint64(1000);
    QTest::newRow("en-grouping-and-point") << "1,000,000.5" << "en_US" << quint64(1000000);
    QTest::newRow("de-decimal-comma") << "12,5" << "de_DE" << quint64(12);
    // The locale decides what the point means: here it groups digits, while under the C locale the
    // same text would be 1.
    QTest::newRow("de-grouping") << "1.000" << "de_DE" << quint64(1000);
    QTest::newRow("fr-grouping-plain-space") << "1 000" << "fr_FR" << quint64(1000);
    // QLocale writes the text itself, so the row follows whatever separator its French data holds.
    QTest::newRow("fr-grouping-own-space") << QLocale(QStringLiteral("fr_FR")).toString(1000) << "fr_FR" << quint64(1000);
}

void tst_Decimal::rounding()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(quint64, rounded);

    QCOMPARE(Decimal::parse(text, QLocale(locale)).roundedHalfToEven(), std::optional<quint64>(rounded));
}

// The exact value is compared, not the rounded one: 301989887.5 is above a limit of 301989887, and
// -0.5 is below 0 although it rounds to 0.
void tst_Decimal::range_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("limit");
    QTest::addColumn<bool>("within");

    QTest::newRow("zero") << "0" << quint64(301989887) << true;
    QTest::newRow("gold-limit") << "301989887" << quint64(301989887) << true;
    QTest::newRow("gold-limit-plus-one") << "301989888" << quint64(301989887) << false;
    QTest::newRow("half-above-gold-limit") << "301989887.5" << quint64(301989887) << false;
    QTest::newRow("tiny-bit-above-limit") << "301989887.00000000000000000000000000001" << quint64(301989887) << false;
    QTest::newRow("tiny-bit-below-limit") << "301989886.99999999999999999999999999999" << quint64(301989887) << true;
    QTest::newRow("oil-limit") << "587202559" << quint64(587202559) << true;
    QTest::newRow("oil-limit-plus-one") << "587202560" << quint64(587202559) << false;
    QTest::newRow("fraction-inside") << "0.5" << quint64(301989887) << true;
    QTest::newRow("minus-one") << "-1" << quint64(301989887) << false;
    QTest::newRow("minus-half") << "-0.5" << quint64(301989887) << false;
    QTest::newRow("minus-zero") << "-0" << quint64(301989887) << true;
    // Does not fit in 64 bits, yet it must be parsed and found out of range, not refused.
    QTest::newRow("far-too-large") << QString(29, u'9') << quint64(587202559) << false;
}

void tst_Decimal::range()
{
    QFETCH(QString, text);
    QFETCH(quint64, limit);
    QFETCH(bool, within);

    QCOMPARE(Decimal::parse(text, QLocale::c()).isWithin(0, limit), within);
}

// Text that is no number and a number with too many digits are refused with different
// descriptions.
void tst_Decimal::refusal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("description");

    QTest::newRow("empty") << "" << "C" << notANumber;
    QTest::newRow("blanks-only") << "   " << "C" << notANumber;
    QTest::newRow("sign-only") << "-" << "C" << notANumber;
    QTest::newRow("point-only") << "." << "C" << notANumber;
    QTest::newRow("letters") << "lots" << "C" << notANumber;
    QTest::newRow("trailing-letters") << "12abc" << "C" << notANumber;
    QTest::newRow("blank-inside") << "1 2" << "C" << notANumber;
    QTest::newRow("two-points") << "1.2.3" << "en_US" << notANumber;
    QTest::newRow("two-signs") << "--5" << "C" << notANumber;
    QTest::newRow("leading-group-separator") << ",100" << "en_US" << notANumber;
    QTest::newRow("trailing-group-separator") << "100," << "en_US" << notANumber;
    QTest::newRow("doubled-group-separator") << "1,,000" << "en_US" << notANumber;
    QTest::newRow("grouping-in-fraction") << "1.000,5" << "en_US" << notANumber;
    QTest::newRow("exponent") << "1e3" << "C" << notANumber;
    QTest::newRow("hexadecimal") << "0x10" << "C" << notANumber;
    QTest::newRow("forty-digits") << QString(40, u'7') << "C" << tooLarge;
    // Thirty digits are refused behind zeros too; twenty-nine, as in far-too-large, are still
    // read.
    QTest::newRow("thirty-digits-after-zeros") << QStringLiteral("000") + QString(30, u'1') << "C" << tooLarge;
}

void tst_Decimal::refusal()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(QString, description);

    try {
        (void)Decimal::parse(text, QLocale(locale));
        // Reached only when parse returns instead of throwing.
        QFAIL("The text was read as a number");
    } catch (const files::Failure &failure) {
        QCOMPARE(failure.description(), description);
    }
}

// These texts parse, so the failure shows as an empty optional from the rounding, not as an
// exception.
void tst_Decimal::wholeNumbersTooLargeToStore()
{
    QCOMPARE(Decimal::parse(QString(29, u'9'), QLocale::c()).roundedHalfToEven(), std::nullopt);
    // The whole part is the largest quint64 and odd, so the half rounds up to
    // 18446744073709551616, one more than fits.
    QCOMPARE(Decimal::parse(QStringLiteral("18446744073709551615.5"), QLocale::c()).roundedHalfToEven(),
             std::nullopt);
    QCOMPARE(Decimal::parse(QStringLiteral("-1"), QLocale::c()).roundedHalfToEven(), std::nullopt);
}

// The class is declared in this source file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(tst_Decimal)
#include "tst_decimal.moc"
