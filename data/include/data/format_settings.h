#pragma once
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace data {

// The library's own formatting of values as text, never the host's: dates in
// the library's short date format (ui::shortDatePattern, whatever the locale),
// numbers with the decimal separator of the computer's regional settings.
class FormatSettings {
public:
    static FormatSettings &library();

    QChar decimalSeparator() const { return m_decimalSeparator; }
    void setDecimalSeparator(QChar separator) { m_decimalSeparator = separator; }

    static QString formatDate(const QDate &date);
    // The date, followed by " hh:mm:ss" when the value has a time of day.
    static QString formatDateTime(const QDateTime &value);
    // Shortest text that reads back as the same value; no thousands separator.
    QString formatNumber(double value) const;
    QString formatNumber(float value) const;

    // Text to number with the library's decimal separator; nullopt when the
    // text is empty or not a finite number.
    std::optional<double> parseNumber(const QString &text) const;
    static std::optional<int> parseInteger(const QString &text);

private:
    FormatSettings();
    QChar m_decimalSeparator;
};

} // namespace data
