/*
 * Parses an RSS update feed into the items that may be offered, then picks the one to offer. parse
 * refuses oversized bytes, then walks start elements with a streaming reader; once a channel
 * element has been seen, each item without a namespace goes to readItem, which hands every child
 * to readField until the item's end. Each item is tested against the field bounds first and for
 * usability second. Items over a bound are gathered by LeftOut into a single log line, while
 * unusable items are dropped silently. A read error or a missing channel clears every kept item
 * and sets the error, and bestItem scans what is left with VersionComparator.
 */
#include "Appcast.h"

#include "TransportPolicy.h"
#include "UpdateLog.h"
#include "VersionComparator.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace UpdateKit {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::Appcast", text);
}

// The URI must match exactly; a prefix bound to any other URI is not ours, even when the local
// name matches.
bool inOurNamespace(const QXmlStreamReader& reader) {
    return reader.namespaceUri() == QLatin1String(Appcast::xmlNamespace);
}

void readEnclosure(const QXmlStreamReader& reader, AppcastItem& item) {
    const auto attributes = reader.attributes();
    // StrictMode turns a malformed url attribute into an invalid QUrl, which isUsable then
    // refuses.
    item.enclosureURL =
        QUrl(attributes.value(QStringLiteral("url")).toString().trimmed(), QUrl::StrictMode);
    bool valid = false;
    const qint64 length = attributes.value(QStringLiteral("length")).toLongLong(&valid);
    // A missing, non-numeric, zero or negative length becomes 0. For example, length="-5" gives 0,
    // which isUsable treats as an incomplete enclosure for an installable item.
    item.enclosureLength = valid && length > 0 ? length : 0;
    // Only a namespaced edSignature is read; an unprefixed attribute of that name is ignored.
    item.edSignature =
        attributes.value(QLatin1String(Appcast::xmlNamespace), QStringLiteral("edSignature"))
            .toString()
            .trimmed();
}

QString readText(QXmlStreamReader& reader) {
    // Text inside nested elements is dropped, and the reader is left on the element's end, as
    // readField requires.
    return reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
}

QUrl readLink(QXmlStreamReader& reader) {
    return QUrl(readText(reader), QUrl::StrictMode);
}

// Reads the child of an <item> that the reader stands on, and ends on its end.
void readField(QXmlStreamReader& reader, AppcastItem& item) {
    const auto name = reader.name();
    const bool plain = reader.namespaceUri().isEmpty();
    const bool ours = inOurNamespace(reader);
    if (plain && name == QLatin1String("title")) {
        item.title = readText(reader);
    } else if (plain && name == QLatin1String("link")) {
        item.infoURL = readLink(reader);
    } else if (plain && name == QLatin1String("description")) {
        // Child elements add only their text, so HTML markup survives only when it is escaped or
        // in CDATA.
        item.releaseNotesHTML =
            reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    } else if (ours && name == QLatin1String("version")) {
        item.versionString = readText(reader);
    } else if (ours && name == QLatin1String("shortVersionString")) {
        item.displayVersionString = readText(reader);
    } else if (ours && name == QLatin1String("releaseNotesLink")) {
        item.releaseNotesURL = readLink(reader);
    } else {
        // These two are read from the start tag alone; their contents, like those of any unknown
        // child, are skipped so that the item loop resumes after the element's end.
        if (plain && name == QLatin1String("enclosure"))
            readEnclosure(reader, item);
        else if (ours && name == QLatin1String("informationalUpdate"))
            item.isInformationOnlyUpdate = true;
        reader.skipCurrentElement();
    }
}

// Reads one <item>; the reader stands on its start and ends on its end.
AppcastItem readItem(QXmlStreamReader& reader) {
    AppcastItem item;
    // A repeated child overwrites the earlier one, so the last one in the item wins.
    while (reader.readNextStartElement())
        readField(reader, item);
    if (item.displayVersionString.isEmpty())
        item.displayVersionString = item.versionString;
    return item;
}

// No control, format (such as a direction override), private or unassigned characters, and no
// line breaks: what is left reads the same wherever it is shown.
bool isPrintable(const QString& text) {
    // The check runs per code point, so a surrogate pair counts as the one character it encodes.
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
    }
    return true;
}

// Why the item holds more than the feed may give, if it does.
std::optional<QString> overBound(const AppcastItem& item) {
    struct Bound {
        const char* field;
        QString text;
        qsizetype maximumBytes;
        bool printable;
    };
    // Links are measured fully encoded, so percent escapes count: an é becomes %C3%A9, which is
    // six bytes.
    const auto link = [](const QUrl& url) { return url.toString(QUrl::FullyEncoded); };
    const Bound bounds[] = {
        {"version", item.versionString, Appcast::maximumVersionBytes, true},
        {"short version", item.displayVersionString, Appcast::maximumVersionBytes, true},
        {"title", item.title, Appcast::maximumTitleBytes, false},
        {"link", link(item.infoURL), Appcast::maximumLinkBytes, false},
        {"release notes link", link(item.releaseNotesURL), Appcast::maximumLinkBytes, false},
        {"archive link", link(item.enclosureURL), Appcast::maximumLinkBytes, false},
        {"release notes", item.releaseNotesHTML, Appcast::maximumReleaseNotesBytes, false},
    };
    for (const Bound& bound : bounds) {
        // The bound is in UTF-8 bytes, not characters. For example, a version of 22 three-byte
        // characters is 66 bytes, which is over the 64 allowed.
        if (bound.text.toUtf8().size() > bound.maximumBytes)
            return QStringLiteral("its %1 is longer than %2 bytes")
                .arg(QLatin1String(bound.field))
                .arg(bound.maximumBytes);
        // Only the two version texts are tested for printability. The first failure in table order
        // is the one reported.
        if (bound.printable && !isPrintable(bound.text))
            return QStringLiteral("its %1 holds characters that cannot be shown")
                .arg(QLatin1String(bound.field));
    }
    return std::nullopt;
}

// The items left out for a text over its bound, told in one log line however many there are.
// The line names an item by its place: its own texts are what cannot be trusted.
class LeftOut {
public:
    // Every item is counted, but only the first problem is kept for the log line.
    void add(int itemNumber, QString problem) {
        if (m_count++ == 0)
            m_first = {itemNumber, std::move(problem)};
    }
    void log() const {
        // With no item left out, nothing is logged.
        if (m_count == 1)
            qCWarning(updatesLog, "Update: item %d of the feed is left out: %s.",
                      m_first.itemNumber, qUtf8Printable(m_first.problem));
        else if (m_count > 1)
            qCWarning(updatesLog,
                      "Update: %d items of the feed are left out, the first (item %d) because %s.",
                      m_count, m_first.itemNumber, qUtf8Printable(m_first.problem));
    }

private:
    struct Item {
        int itemNumber = 0;
        QString problem;
    };
    int m_count = 0;
    Item m_first;
};

bool isUsable(const AppcastItem& item) {
    if (item.versionString.isEmpty())
        return false;
    // An informational item needs only its link; its enclosure is not looked at.
    if (item.isInformationOnlyUpdate)
        return item.infoURL.isValid() && TransportPolicy::allows(item.infoURL);
    // The signature is required here but not checked; its check happens later, against the
    // archive.
    return item.enclosureURL.isValid() && TransportPolicy::allows(item.enclosureURL) &&
           item.enclosureLength > 0 && !item.edSignature.isEmpty();
}

} // namespace

Appcast Appcast::parse(const QByteArray& bytes) {
    Appcast feed;
    // The size is checked before any parsing.
    if (bytes.size() > maximumSize) {
        feed.m_error = tr("The update feed is too large.");
        return feed;
    }
    QXmlStreamReader reader(bytes);
    bool sawChannel = false;
    int itemNumber = 0;
    LeftOut leftOut;
    // Items that come before the first channel element are ignored.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The channel is matched by local name in any namespace.
        if (reader.name() == QLatin1String("channel"))
            sawChannel = true;
        if (sawChannel && reader.name() == QLatin1String("item") &&
            reader.namespaceUri().isEmpty()) {
            // The count includes every item, kept or not, so a logged number is the item's 1-based
            // place in the feed.
            ++itemNumber;
            AppcastItem item = readItem(reader);
            // Bounds are checked before usability, so an item that fails both is still logged.
            if (auto problem = overBound(item))
                leftOut.add(itemNumber, std::move(*problem));
            else if (isUsable(item))
                feed.m_items.push_back(std::move(item));
        }
    }
    leftOut.log();
    // A parse error after some items were read discards all of them, not just the later ones.
    if (reader.hasError() || !sawChannel) {
        feed.m_items.clear();
        feed.m_error = tr("The update feed could not be read.");
    }
    return feed;
}

std::optional<AppcastItem> Appcast::bestItem(const QString& currentVersion,
                                             const QString& skippedVersion) const {
    const AppcastItem* best = nullptr;
    for (const AppcastItem& item : m_items) {
        // Only versions strictly above the current one qualify; an equal version is skipped.
        if (VersionComparator::compare(item.versionString, currentVersion) <= 0)
            continue;
        // The skipped version is matched by exact text, not by the comparator, and an empty one
        // skips nothing.
        if (!skippedVersion.isEmpty() && item.versionString == skippedVersion)
            continue;
        // The comparison is strict, so among versions that compare equal the first in feed order
        // wins.
        if (!best || VersionComparator::compare(item.versionString, best->versionString) > 0)
            best = &item;
    }
    return best ? std::optional<AppcastItem>(*best) : std::nullopt;
}

} // namespace UpdateKit
