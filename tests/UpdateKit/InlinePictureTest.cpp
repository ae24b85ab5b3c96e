/*
 * Tests InlinePicture's two entry points. agreedFormat names a picture format only when a media
 * type and the leading bytes agree. fromDataUrl parses a data URL into a format and its decoded
 * bytes. The helpers at the top turn results into "png", "jpeg", "gif" or "none", so whole tables
 * of cases compare as text. The last test builds progressive JPEGs with TestPictures and checks
 * that the bound on scans holds exactly and is counted from real markers only.
 */
#include "UpdateKit/InlinePicture.h"

#include "TestPictures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using UpdateKit::InlinePicture;

namespace {

// Built with explicit lengths because the bytes contain NULs, which would end a plain C string
// early.
const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const std::string jpeg("\xff\xd8\xff\xe0\0\x10JFIF", 10);
const std::string gif = "GIF89a\x01\0\x01\0";
// SVG text from TestPictures, plain and gzipped; both must come out as no picture in every test.
const std::string svg = TestPictures::svgNaming({"/etc/hostname"});
const std::string svgz = TestPictures::gzipped(svg);

// Views the std::string data without copying it into Qt types, and maps an empty result to "none".
std::string agreed(const std::string& mediaType, const std::string& bytes) {
    const auto format =
        InlinePicture::agreedFormat(QByteArrayView(mediaType.data(), mediaType.size()),
                                    QByteArrayView(bytes.data(), bytes.size()));
    return format ? format->toStdString() : "none";
}

// Reports only the format; the decoded bytes are compared separately after the table.
std::string fromUrl(const std::string& url) {
    const auto picture = InlinePicture::fromDataUrl(QUrl(QString::fromStdString(url)));
    return picture ? picture->format.toStdString() : "none";
}

std::string base64(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

} // namespace

// The bytes' signature and the media type must name the same one of the three formats; SVG,
// compressed SVG and everything else is no picture, whatever it claims to be.
TEST(InlinePictureTest, FormatIsTheOneTheBytesAndTheMediaTypeAgreeOn) {
    struct Case {
        std::string mediaType;
        std::string bytes;
        std::string expected;
    };
    // image/jpg is taken as jpeg. A signature cut short, such as seven bytes of png or two of
    // jpeg, is not enough. An empty or non-picture media type gives none even when the bytes are
    // valid.
    const std::vector<Case> cases = {
        {"image/png", png, "png"},
        {"image/jpeg", jpeg, "jpeg"},
        {"image/jpg", jpeg, "jpeg"},
        {"image/gif", gif, "gif"},
        {"image/gif", "GIF87a\x01\0\x01\0", "gif"},
        {"image/svg+xml", svg, "none"},
        {"image/svg+xml", svgz, "none"},
        {"image/png", svg, "none"},
        {"image/png", svgz, "none"},
        {"image/svg+xml", png, "none"},
        {"image/png", jpeg, "none"},
        {"image/jpeg", gif, "none"},
        {"", png, "none"},
        {"text/plain", png, "none"},
        {"application/octet-stream", jpeg, "none"},
        {"image/png", "", "none"},
        {"image/png", png.substr(0, 7), "none"},
        {"image/jpeg", "\xff\xd8", "none"},
        {"image/x-portable-bitmap", "P1\n1 1\n1\n", "none"},
        {"image/bmp", "BM", "none"},
    };
    for (const Case& testCase : cases) {
        // The trace shows at most eight leading bytes, enough to tell the cases apart.
        SCOPED_TRACE(testCase.mediaType + " with " + testCase.bytes.substr(0, 8));
        EXPECT_EQ(agreed(testCase.mediaType, testCase.bytes), testCase.expected);
    }
}

TEST(InlinePictureTest, DataUrlGivesItsMediaTypeAndBytes) {
    struct Case {
        std::string url;
        std::string expected;
    };
    // The media type matches regardless of case and extra parameters such as name. The payload may
    // be base64 or percent-encoded. A missing media type gives none, as do a missing comma before
    // the payload and a media type that disagrees with the bytes.
    const std::vector<Case> cases = {
        {"data:image/png;base64," + base64(png), "png"},
        {"data:Image/PNG;name=notes.png;base64," + base64(png), "png"},
        {"data:image/gif;base64," + base64(gif), "gif"},
        {"data:image/png," + QByteArray::fromStdString(png).toPercentEncoding().toStdString(),
         "png"},
        {"data:image/svg+xml;base64," + base64(svg), "none"},
        {"data:image/svg+xml," + QUrl::toPercentEncoding(QString::fromStdString(svg)).toStdString(),
         "none"},
        {"data:image/svg+xml;base64," + base64(svgz), "none"},
        {"data:;base64," + base64(png), "none"},
        {"data:image/png;base64" + base64(png), "none"},
        {"data:image/jpeg;base64," + base64(png), "none"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.url.substr(0, 40));
        EXPECT_EQ(fromUrl(testCase.url), testCase.expected);
    }
    // The decoded bytes must equal the original 16 png bytes exactly.
    EXPECT_EQ(InlinePicture::fromDataUrl(
                  QUrl(QString::fromStdString("data:image/png;base64," + base64(png))))
                  ->bytes.toStdString(),
              png);
}

// Every scan is decoded over the whole picture, so the scans are counted before any decoder runs:
// by the markers, not by bytes that look like one inside a segment.
TEST(InlinePictureTest, JpegWithMoreScansThanTheBoundIsNoPicture) {
    const auto withScans = [](int refinements) {
        return fromUrl("data:image/jpeg;base64," +
                       base64(TestPictures::progressiveJpeg(16, refinements)));
    };
    // One less than maximumJpegScans passes and maximumJpegScans fails, so the bound is exact;
    // 19'000 shows that a huge count is refused as well.
    EXPECT_EQ(withScans(InlinePicture::maximumJpegScans - 1), "jpeg");
    EXPECT_EQ(withScans(InlinePicture::maximumJpegScans), "none");
    EXPECT_EQ(withScans(19'000), "none");

    // Scan markers inside a comment, fill bytes before a marker, stuffed bytes and restarts in the
    // coded data.
    std::string jpeg = TestPictures::progressiveJpeg(16, 2);
    std::string comment;
    for (int i = 0; i < 2 * InlinePicture::maximumJpegScans; ++i)
        comment += "\xff\xda";
    // Inserted right after the first two bytes. As comment data, twice the bound of scan-marker
    // pairs must not count, so the picture stays jpeg.
    jpeg.insert(2, TestPictures::segment('\xfe', comment));
    EXPECT_EQ(fromUrl("data:image/jpeg;base64," + base64(jpeg)), "jpeg");

    // Drops the last two bytes and appends them again after maximumJpegScans added scans. Each
    // added scan has fill bytes before its marker and coded data after it, so only a count by real
    // markers sees them and pushes past the bound.
    std::string scans = jpeg.substr(0, jpeg.size() - 2);
    const std::string codedData("\x12\xff\x00\x34\xff\xd3\x56", 7);
    for (int i = 0; i < InlinePicture::maximumJpegScans; ++i)
        scans += std::string("\xff\xff\xff\xda\x00\x08\x01\x01\x00\x00\x00\x10", 12) + codedData;
    EXPECT_EQ(fromUrl("data:image/jpeg;base64," + base64(scans + "\xff\xd9")), "none");
}
