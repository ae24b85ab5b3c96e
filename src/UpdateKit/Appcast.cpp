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

// Reads one <item>; the reader stands on its start and ends on its end.
AppcastItem readItem(QXmlStreamReader& reader) {
    AppcastItem item;
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && depth-- == 0)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const auto name = reader.name();
        if (name == QLatin1String("enclosure") && reader.namespaceUri().isEmpty()) {
            readEnclosure(reader, item);
        } else if (inOurNamespace(reader) && name == QLatin1String("informationalUpdate")) {
            item.isInformationOnlyUpdate = true;
        } else if (name == QLatin1String("title") && reader.namespaceUri().isEmpty()) {
            item.title = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            --depth;
        } else if (name == QLatin1String("link") && reader.namespaceUri().isEmpty()) {
            item.infoURL =
                QUrl(reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed(),
                     QUrl::StrictMode);
            --depth;
        } else if (name == QLatin1String("description") && reader.namespaceUri().isEmpty()) {
            item.releaseNotesHTML =
                reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            --depth;
        } else if (inOurNamespace(reader) && name == QLatin1String("version")) {
            item.versionString =
                reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            --depth;
        } else if (inOurNamespace(reader) && name == QLatin1String("shortVersionString")) {
            item.displayVersionString =
                reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            --depth;
        } else if (inOurNamespace(reader) && name == QLatin1String("releaseNotesLink")) {
            item.releaseNotesURL =
                QUrl(reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed(),
                     QUrl::StrictMode);
            --depth;
        }
    }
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
