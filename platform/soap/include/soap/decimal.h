#pragma once

#include <QString>

#include <optional>

namespace soap {

// An xs:decimal value kept exactly as its canonical lexical form (no binary
// rounding): optional minus sign, integer digits without leading zeros,
// fraction digits without trailing zeros ("-12.5", "0", "0.001").
class Decimal {
public:
    Decimal() : m_text(QStringLiteral("0")) {}
    Decimal(qint64 value) : m_text(QString::number(value)) {}
    // Null for anything that is not an xs:decimal literal.
    static std::optional<Decimal> fromString(QStringView text);
    // The shortest text that reads back as the same double; null for NaN and infinities.
    static std::optional<Decimal> fromDouble(double value);

    const QString &toString() const { return m_text; }
    double toDouble() const { return m_text.toDouble(); }

    friend bool operator==(const Decimal &, const Decimal &) = default;

private:
    explicit Decimal(QString canonical) : m_text(std::move(canonical)) {}
    QString m_text;
};

} // namespace soap
