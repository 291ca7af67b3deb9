// Typed amounts: the conversion never crashes or hangs, and where it accepts a text, its range
// check and its rounding agree with a reference worked out here on the digits alone.
//
// Input: one byte choosing the locale, then the text in UTF-8.

#include "decimal.h"
#include "failure.h"
#include "fuzzcheck.h"
#include "resourcefields.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using uint128 = unsigned __int128;

// The number a text denotes, as plain strings of digits.
struct ReferenceNumber
{
    bool negative = false;
    std::string whole;    // without leading zeros
    std::string fraction; // without trailing zeros
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Every character of an accepted text is a blank at either end, a sign, a digit, a separator.
bool holdsOnlyNumberCharacters(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    const QString allowed = locale.groupSeparator() + locale.decimalPoint() + locale.negativeSign()
        + locale.positiveSign() + QStringLiteral("+- ");
    for (const QChar c : trimmed) {
        if (!isDigit(c) && !allowed.contains(c))
            return false;
    }
    return trimmed.count(locale.decimalPoint()) <= 1;
}

ReferenceNumber referenceOf(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    ReferenceNumber number;
    number.negative = trimmed.startsWith(locale.negativeSign()) || trimmed.startsWith(u'-');
    const qsizetype point = trimmed.indexOf(locale.decimalPoint());
    const QString wholePart = point < 0 ? trimmed : trimmed.first(point);
    const QString fractionPart = point < 0 ? QString() : trimmed.sliced(point + locale.decimalPoint().size());
    for (const QChar c : wholePart) {
        if (isDigit(c) && !(number.whole.empty() && c == u'0'))
            number.whole += char(c.unicode());
    }
    for (const QChar c : fractionPart) {
        if (isDigit(c))
            number.fraction += char(c.unicode());
    }
    while (!number.fraction.empty() && number.fraction.back() == '0')
        number.fraction.pop_back();
    return number;
}

uint128 valueOf(const std::string &digits)
{
    uint128 value = 0;
    for (const char digit : digits)
        value = value * 10 + uint128(digit - '0');
    return value;
}

// The sign of fraction - 0.5, comparing digit by digit against 5000...
int compareWithHalf(const std::string &fraction)
{
    if (fraction.empty())
        return -1;
    if (fraction[0] != '5')
        return fraction[0] < '5' ? -1 : 1;
    return fraction.size() > 1 ? 1 : 0;
}

bool referenceWithin(const ReferenceNumber &number, uint64_t limit)
{
    const bool isZero = number.whole.empty() && number.fraction.empty();
    if (number.negative && !isZero)
        return false;
    const uint128 whole = valueOf(number.whole);
    return whole < limit || (whole == limit && number.fraction.empty());
}

std::optional<uint64_t> referenceRounded(const ReferenceNumber &number)
{
    uint128 whole = valueOf(number.whole);
    const int half = compareWithHalf(number.fraction);
    if (half > 0 || (half == 0 && whole % 2 == 1))
        ++whole;
    if (number.negative && whole != 0)
        return std::nullopt;
    if (whole > UINT64_MAX)
        return std::nullopt;
    return uint64_t(whole);
}

const std::array<QLocale, 4> &locales()
{
    static const std::array<QLocale, 4> all{QLocale::c(), QLocale(QStringLiteral("en_US")),
                                            QLocale(QStringLiteral("de_DE")), QLocale(QStringLiteral("fr_FR"))};
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QLocale &locale = locales()[data[0] % locales().size()];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    std::optional<savefile::Decimal> parsed;
    try {
        parsed = savefile::Decimal::parse(text, locale);
    } catch (const files::Failure &failure) {
        FUZZ_CHECK(!failure.description().isEmpty() && !failure.description().contains(u'\n'));
        return 0;
    }

    FUZZ_CHECK(holdsOnlyNumberCharacters(text, locale));
    const ReferenceNumber reference = referenceOf(text, locale);
    FUZZ_CHECK(reference.whole.size() <= 29);
    for (const savefile::ResourceField &field : savefile::resourceFields)
        FUZZ_CHECK(parsed->isWithin(0, field.limit) == referenceWithin(reference, field.limit));
    FUZZ_CHECK(parsed->roundedHalfToEven() == referenceRounded(reference));
    return 0;
}
