/*
 * Turns typed text into a sign and two strings of digits, then compares and rounds on those
 * strings without ever using floating point. Parsing walks the text once with a shared position,
 * and whatever is left unread at the end makes the input invalid. It also strips the zeros that
 * carry no value, and the comparison and rounding code depends on that: zero is two empty strings,
 * and a longer whole part is a larger number.
 */
#include "decimal.h"

#include "failure.h"

#include <limits>
#include <utility>

namespace savefile {

namespace {

// As many whole digits as a 96-bit decimal holds; no save-game amount comes near it.
constexpr qsizetype maxWholeDigits = 29;

[[noreturn]] void failNotANumber()
{
    throw files::Failure(QStringLiteral("The amount must be a number, such as 1000."));
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool startsWithAt(const QString &text, qsizetype at, const QString &piece)
{
    // An empty piece would match everywhere, so a locale without some sign or separator must count
    // as no match.
    return !piece.isEmpty() && QStringView(text).sliced(at).startsWith(piece);
}

QString withoutLeadingZeros(const QString &digits)
{
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    return digits.sliced(first);
}

QString withoutTrailingZeros(const QString &digits)
{
    qsizetype end = digits.size();
    while (end > 0 && digits[end - 1] == u'0')
        --end;
    return digits.first(end);
}

// Reads one sign at `at`, if there is one, and returns whether it was a minus.
bool readSign(const QString &text, qsizetype &at, const QLocale &locale)
{
    // At most one sign is taken; in "--5" the second minus is left over and parse refuses the
    // text.
    for (const QString &minus : {locale.negativeSign(), QStringLiteral("-")}) {
        if (startsWithAt(text, at, minus)) {
            at += minus.size();
            return true;
        }
    }
    for (const QString &plus : {locale.positiveSign(), QStringLiteral("+")}) {
        if (startsWithAt(text, at, plus)) {
            at += plus.size();
            return false;
        }
    }
    return false;
}

// The length of the digit-group separator at `at`, 0 when there is none. Locales that group
// with a (no-break) space are typed with a plain space just as often.
qsizetype groupSeparatorLength(const QString &text, qsizetype at, const QString &group)
{
    if (startsWithAt(text, at, group))
        return group.size();
    return group.size() == 1 && group[0].isSpace() && text[at] == u' ' ? 1 : 0;
}

} // namespace

Decimal::Decimal(bool negative, QString wholeDigits, QString fractionDigits)
    : m_negative(negative)
    , m_wholeDigits(std::move(wholeDigits))
    , m_fractionDigits(std::move(fractionDigits))
{
}

Decimal Decimal::parse(const QString &input, const QLocale &locale)
{
    const QString text = input.trimmed();
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();

    qsizetype at = 0;
    const bool negative = readSign(text, at, locale);

    QString whole;
    while (at < text.size()) {
        // Group lengths are not checked, so with a comma as separator "1,0,0" reads as 100, while
        // "1,,000" stops at the first comma and fails.
        if (isAsciiDigit(text[at])) {
            whole += text[at++];
        } else if (const qsizetype length = groupSeparatorLength(text, at, group);
                   length > 0 && !whole.isEmpty() && at + length < text.size()
                   && isAsciiDigit(text[at + length])) {
            at += length; // a separator counts only between two digits
        } else {
            break;
        }
    }

    QString fraction;
    if (startsWithAt(text, at, point)) {
        at += point.size();
        while (at < text.size() && isAsciiDigit(text[at]))
            fraction += text[at++];
    }

    // Either side of the decimal separator may be empty, as in "5." or ".5", but not both.
    if (at != text.size() || (whole.isEmpty() && fraction.isEmpty()))
        failNotANumber();

    // Leading zeros go before the length check, so they do not count against the limit.
    QString wholeDigits = withoutLeadingZeros(whole);
    if (wholeDigits.size() > maxWholeDigits)
        throw files::Failure(QStringLiteral("The number is too large."));
    return Decimal(negative, std::move(wholeDigits), withoutTrailingZeros(fraction));
}

bool Decimal::isZero() const
{
    return m_wholeDigits.isEmpty() && m_fractionDigits.isEmpty();
}

int Decimal::compareMagnitude(quint64 value) const
{
    // Zero becomes an empty string to match how m_wholeDigits holds it. With equal lengths, text
    // order is numeric order.
    const QString valueDigits = value == 0 ? QString() : QString::number(value);
    if (m_wholeDigits.size() != valueDigits.size())
        return m_wholeDigits.size() < valueDigits.size() ? -1 : 1;
    if (const int order = m_wholeDigits.compare(valueDigits); order != 0)
        return order < 0 ? -1 : 1;
    // Any fraction left is above zero, so 255.5 compares greater than 255 and falls outside a
    // range ending there.
    return m_fractionDigits.isEmpty() ? 0 : 1;
}

bool Decimal::isWithin(quint64 lowest, quint64 highest) const
{
    // "-0" passes as zero, but -0.4 is refused even where the lowest is 0.
    if (m_negative && !isZero())
        return false;
    return compareMagnitude(lowest) >= 0 && compareMagnitude(highest) <= 0;
}

std::optional<quint64> Decimal::roundedHalfToEven() const
{
    bool fits = true;
    quint64 whole = m_wholeDigits.isEmpty() ? 0 : m_wholeDigits.toULongLong(&fits);
    if (!fits)
        return std::nullopt;

    if (!m_fractionDigits.isEmpty()) {
        const QChar first = m_fractionDigits[0];
        // Relies on trailing zeros being gone: 2.50 is held as "5" and is an exact half, giving 2,
        // while 3.5 gives 4 and 2.51 gives 3.
        const bool exactHalf = first == u'5' && m_fractionDigits.size() == 1;
        const bool roundUp = first > u'5' || (first == u'5' && !exactHalf) || (exactHalf && whole % 2 == 1);
        if (roundUp) {
            if (whole == std::numeric_limits<quint64>::max())
                return std::nullopt;
            ++whole;
        }
    }
    // The sign is judged after rounding, so -0.5 gives 0 but -0.6 gives nullopt.
    if (m_negative && whole != 0)
        return std::nullopt;
    return whole;
}

} // namespace savefile
