// Pictures inside release notes come from the feed: any media type and bytes must give a decision
// without reading past them, and the data: URL carrying them must give the same bytes and the same
// decision as the two given apart.
#include "UpdateKit/InlinePicture.h"

#include <cstdint>
#include <cstdlib>

using UpdateKit::InlinePicture;

namespace {

// A media type that a data: URL carries as it stands.
bool isPlainMediaType(QByteArrayView type) {
    for (const char c : type) {
        if (c <= ' ' || c > '~' || c == ',' || c == ';' || c == '%' || c == '#' || c == '?')
            return false;
    }
    return true;
}

} // namespace

// The input is the media type, a newline, and the picture's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray type = newline < 0 ? QByteArray() : input.first(newline).toLower();
    const QByteArray bytes = newline < 0 ? input : input.sliced(newline + 1);
    const auto agreed = InlinePicture::agreedFormat(type, bytes);
    const auto picture = InlinePicture::fromDataUrl(
        QUrl(QString::fromLatin1("data:" + type + ";base64," + bytes.toBase64())));
    if (!isPlainMediaType(type))
        return 0;
    if (picture && (!agreed || picture->format != *agreed || picture->bytes != bytes))
        std::abort();
    if (agreed && !picture && *agreed != "jpeg")
        std::abort();
    return 0;
}
