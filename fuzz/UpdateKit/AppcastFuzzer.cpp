// The appcast reader takes whatever the feed server sends: any bytes must give items or an error,
// and every item it keeps must be one the updater may act on, with its texts within their bounds.
#include "UpdateKit/Appcast.h"
#include "UpdateKit/TransportPolicy.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool longer(const QString& text, qsizetype bytes) {
    return text.toUtf8().size() > bytes;
}

bool overABound(const UpdateKit::AppcastItem& item) {
    using UpdateKit::Appcast;
    return longer(item.versionString, Appcast::maximumVersionBytes) ||
           longer(item.displayVersionString, Appcast::maximumVersionBytes) ||
           longer(item.title, Appcast::maximumTitleBytes) ||
           longer(item.releaseNotesHTML, Appcast::maximumReleaseNotesBytes) ||
           item.infoURL.toEncoded().size() > Appcast::maximumLinkBytes ||
           item.releaseNotesURL.toEncoded().size() > Appcast::maximumLinkBytes ||
           item.enclosureURL.toEncoded().size() > Appcast::maximumLinkBytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto appcast = UpdateKit::Appcast::parse(bytes);
    if (appcast.error() && !appcast.items().empty())
        std::abort();
    for (const auto& item : appcast.items()) {
        if (item.versionString.isEmpty() || overABound(item))
            std::abort();
        if (!item.isInformationOnlyUpdate &&
            (item.enclosureLength <= 0 || item.edSignature.isEmpty() ||
             !UpdateKit::TransportPolicy::allows(item.enclosureURL)))
            std::abort();
    }
    appcast.bestItem(QStringLiteral("1.0"), QStringLiteral("2.0"));
    return 0;
}
