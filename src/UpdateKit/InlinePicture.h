#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>
#include <optional>

namespace UpdateKit {

// A picture that release notes carry inline, as a data: URL, and the one format its bytes may be
// read as. Only PNG, JPEG and GIF are pictures here: their readers touch nothing but the bytes
// given. Other formats (SVG above all) can name files of their own or inflate without bound, so
// the format is decided here from the bytes and the media type before any reader sees them.
// Any thread.
struct InlinePicture {
    // Scans of one JPEG beyond which it is refused: each scan is decoded over the whole picture,
    // so a few bytes per empty scan could hold the decoder for seconds. A progressive JPEG as
    // encoders write it has about ten.
    static constexpr int maximumJpegScans = 100;

    // "png", "jpeg" or "gif", as QImageReader names them.
    QByteArray format;
    QByteArray bytes;

    // The picture of "data:<media type>[;<parameter>]*[;base64],<payload>"; nothing unless the
    // media type and the bytes' signature name the same format (and a JPEG has few enough scans).
    static std::optional<InlinePicture> fromDataUrl(const QUrl& url);
    // The format that the media type and the bytes agree on, or nothing.
    static std::optional<QByteArray> agreedFormat(QByteArrayView mediaType, QByteArrayView bytes);
};

} // namespace UpdateKit
