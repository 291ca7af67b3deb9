#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace savefile {

/// A number typed by the player, kept exactly as its decimal digits so that range checks and
/// rounding never suffer from floating-point error.
class Decimal
{
public:
    /// Reads blanks, an optional sign, digits with the locale's digit grouping, and an optional
    /// fraction after the locale's decimal separator. Throws Failure when the text is no number or
    /// has more whole digits than a save-game amount could ever need.
    [[nodiscard]] static Decimal parse(const QString &text, const QLocale &locale = QLocale());

    [[nodiscard]] bool isWithin(quint64 lowest, quint64 highest) const;

    /// The nearest whole number, an exact half going to the even neighbour; nullopt when that
    /// is negative or does not fit in 64 bits.
    [[nodiscard]] std::optional<quint64> roundedHalfToEven() const;

private:
    Decimal(bool negative, QString wholeDigits, QString fractionDigits);

    [[nodiscard]] bool isZero() const;
    [[nodiscard]] int compareMagnitude(quint64 value) const;

    bool m_negative;
    QString m_wholeDigits;    // no leading zeros; empty for zero
    QString m_fractionDigits; // no trailing zeros
};

} // namespace savefile
