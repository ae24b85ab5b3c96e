#include "Appcast.h"

#include "TransportPolicy.h"
#include "VersionComparator.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace UpdateKit {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::Appcast", text);
}

bool inOurNamespace(const QXmlStreamReader& reader) {
    return reader.namespaceUri() == QLatin1String(Appcast::xmlNamespace);
}

void readEnclosure(const QXmlStreamReader& reader, AppcastItem& item) {
    const auto attributes = reader.attributes();
    item.enclosureURL =
        QUrl(attributes.value(QStringLiteral("url")).toString().trimmed(), QUrl::StrictMode);
    bool valid = false;
    const qint64 length = attributes.value(QStringLiteral("length")).toLongLong(&valid);
    item.enclosureLength = valid && length > 0 ? length : 0;
    item.edSignature =
        attributes.value(QLatin1String(Appcast::xmlNamespace), QStringLiteral("edSignature"))
            .toString()
            .trimmed();
}

QString readText(QXmlStreamReader& reader) {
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
        item.releaseNotesHTML =
            reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    } else if (ours && name == QLatin1String("version")) {
        item.versionString = readText(reader);
    } else if (ours && name == QLatin1String("shortVersionString")) {
        item.displayVersionString = readText(reader);
    } else if (ours && name == QLatin1String("releaseNotesLink")) {
        item.releaseNotesURL = readLink(reader);
    } else {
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
    while (reader.readNextStartElement())
        readField(reader, item);
    if (item.displayVersionString.isEmpty())
        item.displayVersionString = item.versionString;
    return item;
}

bool isUsable(const AppcastItem& item) {
    if (item.versionString.isEmpty())
        return false;
    if (item.isInformationOnlyUpdate)
        return item.infoURL.isValid() && TransportPolicy::allows(item.infoURL);
    return item.enclosureURL.isValid() && TransportPolicy::allows(item.enclosureURL) &&
           item.enclosureLength > 0 && !item.edSignature.isEmpty();
}

} // namespace

Appcast Appcast::parse(const QByteArray& bytes) {
    Appcast feed;
    if (bytes.size() > maximumSize) {
        feed.m_error = tr("The update feed is too large.");
        return feed;
    }
    QXmlStreamReader reader(bytes);
    bool sawChannel = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("channel"))
            sawChannel = true;
        if (sawChannel && reader.name() == QLatin1String("item") &&
            reader.namespaceUri().isEmpty()) {
            AppcastItem item = readItem(reader);
            if (isUsable(item))
                feed.m_items.push_back(std::move(item));
        }
    }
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
        if (VersionComparator::compare(item.versionString, currentVersion) <= 0)
            continue;
        if (!skippedVersion.isEmpty() && item.versionString == skippedVersion)
            continue;
        if (!best || VersionComparator::compare(item.versionString, best->versionString) > 0)
            best = &item;
    }
    return best ? std::optional<AppcastItem>(*best) : std::nullopt;
}

} // namespace UpdateKit
