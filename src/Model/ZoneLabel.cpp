/*
 * Derives display names and short codes for zone identifiers. cityName takes the last
 * slash-separated piece of an identifier and turns underscores into spaces. shortCodes gives fixed
 * codes for the identifiers it lists. fallbackCode builds a code for any other identifier from the
 * first three user-perceived characters of its city name, with spaces removed and letters
 * uppercased.
 */
#include "ZoneLabel.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace {
QString lastPiece(const QString& identifier) {
    const QStringList pieces = identifier.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Empty pieces are skipped, so "Foo/" gives "Foo". An identifier with no non-empty piece, such
    // as an empty one or one made only of slashes, is returned unchanged.
    return pieces.isEmpty() ? identifier : pieces.last();
}

// The first `count` user-perceived characters, so a combining mark stays with its letter.
QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int taken = 0; taken < count; ++taken) {
        // A text with fewer than `count` characters is returned whole, so "AB" with a count of 3
        // stays "AB".
        if (finder.toNextBoundary() < 0)
            return text;
    }
    // After the loop, position() is the end of the count-th grapheme cluster.
    return text.left(finder.position());
}

} // namespace

namespace ZoneLabel {

QString cityName(const QString& identifier) {
    // For example, "America/Argentina/Buenos_Aires" gives "Buenos Aires".
    return lastPiece(identifier).replace(QLatin1Char('_'), QLatin1Char(' '));
}

const QHash<QString, QString>& shortCodes() {
    // The table is built once, on the first call, and looked up by full identifier. An identifier
    // not listed here goes through fallbackCode in SavedZone::displayLabel.
    static const QHash<QString, QString> codes{
        {"America/New_York", "NYC"},
        {"America/Los_Angeles", "LA"},
        {"America/Chicago", "CHI"},
        {"America/Denver", "DEN"},
        {"America/Phoenix", "PHX"},
        {"America/Anchorage", "ANC"},
        {"Pacific/Honolulu", "HNL"},
        {"America/Toronto", "TOR"},
        {"America/Vancouver", "VAN"},
        {"America/Edmonton", "YEG"},
        {"America/Mexico_City", "MEX"},
        {"America/Sao_Paulo", "SAO"},
        {"America/Argentina/Buenos_Aires", "BUE"},
        {"America/Santiago", "SCL"},
        {"America/Lima", "LIM"},
        {"America/Bogota", "BOG"},
        {"Europe/London", "LON"},
        {"Europe/Dublin", "DUB"},
        {"Europe/Paris", "PAR"},
        {"Europe/Berlin", "BER"},
        {"Europe/Amsterdam", "AMS"},
        {"Europe/Brussels", "BRU"},
        {"Asia/Dubai", "DXB"},
        {"Asia/Jerusalem", "TLV"},
        {"Asia/Kolkata", "DEL"},
        {"Europe/Zurich", "ZRH"},
        {"Europe/Vienna", "VIE"},
        {"Europe/Rome", "ROM"},
        {"Europe/Madrid", "MAD"},
        {"Europe/Lisbon", "LIS"},
        {"Europe/Stockholm", "STO"},
        {"Europe/Oslo", "OSL"},
        {"Europe/Copenhagen", "CPH"},
        {"Europe/Helsinki", "HEL"},
        {"Europe/Warsaw", "WAW"},
        {"Europe/Prague", "PRG"},
        {"Europe/Budapest", "BUD"},
        {"Europe/Athens", "ATH"},
        {"Europe/Istanbul", "IST"},
        {"Europe/Moscow", "MOW"},
        {"Europe/Kyiv", "IEV"},
        {"Atlantic/Reykjavik", "REK"},
        {"Africa/Cairo", "CAI"},
        {"Africa/Johannesburg", "JNB"},
        {"Africa/Lagos", "LOS"},
        {"Africa/Nairobi", "NBO"},
        {"Africa/Casablanca", "CAS"},
        {"Asia/Riyadh", "RUH"},
        {"Asia/Tehran", "THR"},
        {"GMT", "GMT"},
        {"Asia/Karachi", "KHI"},
        {"Asia/Dhaka", "DAC"},
        {"Asia/Colombo", "CMB"},
        {"Asia/Kathmandu", "KTM"},
        {"Asia/Bangkok", "BKK"},
        {"Asia/Singapore", "SIN"},
        {"Asia/Kuala_Lumpur", "KUL"},
        {"Asia/Jakarta", "JKT"},
        {"Asia/Manila", "MNL"},
        {"Asia/Ho_Chi_Minh", "SGN"},
        {"Asia/Hong_Kong", "HKG"},
        {"Asia/Taipei", "TPE"},
        {"Asia/Shanghai", "SHA"},
        {"Asia/Tokyo", "TYO"},
        {"Asia/Seoul", "SEL"},
        {"Australia/Sydney", "SYD"},
        {"Australia/Melbourne", "MEL"},
        {"Australia/Brisbane", "BNE"},
        {"Australia/Perth", "PER"},
        {"Australia/Adelaide", "ADL"},
        {"Pacific/Auckland", "AKL"},
        {"Pacific/Fiji", "SUV"},
        {"Pacific/Guam", "GUM"},
        {"UTC", "UTC"},
    };
    return codes;
}

QString fallbackCode(const QString& identifier) {
    // For example, "Africa/Addis_Ababa" gives "ADDISABABA" here and "ADD" as the code.
    const QString letters = cityName(identifier).remove(QLatin1Char(' ')).toUpper();
    if (letters.isEmpty())
        return QStringLiteral("???");
    return firstCharacters(letters, 3);
}

} // namespace ZoneLabel
