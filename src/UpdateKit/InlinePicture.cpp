#include "InlinePicture.h"

#include <array>

namespace UpdateKit {

namespace {

struct Format {
    const char* name;
    std::array<const char*, 2> mediaTypes;
    QByteArrayView signature;
};

// GIF87a and GIF89a share the first four bytes; the reader checks the rest.
const Format formats[] = {
    {"png", {"image/png", nullptr}, QByteArrayView("\x89PNG\r\n\x1a\n", 8)},
    {"jpeg", {"image/jpeg", "image/jpg"}, QByteArrayView("\xff\xd8\xff", 3)},
    {"gif", {"image/gif", nullptr}, QByteArrayView("GIF8", 4)},
};

constexpr unsigned char markerByte = 0xff;
constexpr unsigned char startOfScan = 0xda;
constexpr unsigned char endOfImage = 0xd9;

bool isRestart(unsigned char marker) {
    return marker >= 0xd0 && marker <= 0xd7;
}

// Markers without a length: the start of the image, restarts and TEM.
bool standsAlone(unsigned char marker) {
    return marker == 0xd8 || marker == 0x01 || isRestart(marker);
}

// The scans of a JPEG, counted as its decoder meets them, up to one past `limit`. Segments give
// their length; the coded data after a scan header runs to the first marker that is neither a
// stuffed byte (FF 00) nor a restart. Bytes between segments are skipped, as the decoder does.
int jpegScans(QByteArrayView bytes, int limit) {
    const auto at = [&bytes](qsizetype index) { return static_cast<unsigned char>(bytes[index]); };
    int scans = 0;
    qsizetype position = 2;
    while (position + 1 < bytes.size() && scans <= limit) {
        const unsigned char marker = at(position + 1);
        if (at(position) != markerByte || marker == markerByte) {
            ++position;
            continue;
        }
        position += 2;
        if (marker == endOfImage)
            break;
        if (standsAlone(marker) || position + 1 >= bytes.size())
            continue;
        position += (at(position) << 8) | at(position + 1);
        if (marker != startOfScan)
            continue;
        ++scans;
        while (position + 1 < bytes.size() &&
               (at(position) != markerByte || at(position + 1) == 0 || isRestart(at(position + 1))))
            ++position;
    }
    return scans;
}

// "image/png;name=x" and " Image/PNG " are both image/png.
QByteArray mediaTypeOf(QByteArrayView header) {
    const qsizetype parameters = header.indexOf(';');
    return (parameters < 0 ? header : header.first(parameters)).trimmed().toByteArray().toLower();
}

} // namespace

std::optional<QByteArray> InlinePicture::agreedFormat(QByteArrayView mediaType,
                                                      QByteArrayView bytes) {
    for (const Format& format : formats) {
        if (!bytes.startsWith(format.signature))
            continue;
        for (const char* type : format.mediaTypes) {
            if (type && mediaType == QByteArrayView(type))
                return QByteArray(format.name);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<InlinePicture> InlinePicture::fromDataUrl(const QUrl& url) {
    if (url.scheme() != QLatin1String("data"))
        return std::nullopt;
    const QByteArray text = url.path(QUrl::FullyEncoded).toLatin1();
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArrayView header = QByteArrayView(text).first(comma);
    const QByteArray payload = QByteArray::fromPercentEncoding(text.sliced(comma + 1));
    InlinePicture picture;
    picture.bytes = header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
    const std::optional<QByteArray> format = agreedFormat(mediaTypeOf(header), picture.bytes);
    if (!format ||
        (*format == "jpeg" && jpegScans(picture.bytes, maximumJpegScans) > maximumJpegScans))
        return std::nullopt;
    picture.format = *format;
    return picture;
}

} // namespace UpdateKit
