/*
 * Tests for ReleaseNotesView, the view that renders release notes as HTML. Rendering notes must
 * never open a file they name, whatever form or tag names it. Inline data: pictures are decoded
 * only in accepted formats and within a memory budget, and that budget is shared across every
 * picture one view loads. Links open through the workspace only on a click, and only to allowed
 * places. The helpers build data URLs and ask the view for the size of the image it returns. A
 * refused picture is expected to come back as 1×1.
 */
#include "UpdateKit/windows/ReleaseNotesView.h"

#include "RecordingWorkspace.h"
#include "TemporaryFolder.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using UpdateKit::ReleaseNotesView;

namespace {

// Encodes the image in `format` into memory and wraps it as a base64 data URL under the media type
// `type`. The two are given separately so that a test can label PNG bytes with another type.
QString dataUrl(const QImage& image, const char* format, const char* type) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QStringLiteral("data:%1;base64,%2")
        .arg(QLatin1String(type), QString::fromLatin1(bytes.toBase64()));
}

// Wraps raw bytes that Qt's image writer cannot produce, such as a hand-made GIF, a truncated PNG
// or an SVG, as a base64 data URL.
QString dataUrl(const std::string& bytes, const char* type) {
    return QStringLiteral("data:%1;base64,%2")
        .arg(QLatin1String(type), QString::fromLatin1(QByteArray::fromStdString(bytes).toBase64()));
}

// ARGB32 stores 4 bytes per pixel, which is the factor the budget checks below multiply by.
QImage filled(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

// An empty QVariant would yield a null QImage of size 0×0, so the 1×1 expected for refused
// pictures comes from the view's own answer.
QSize shownSize(ReleaseNotesView& view, const QString& url) {
    return view.loadResource(QTextDocument::ImageResource, QUrl(url)).value<QImage>().size();
}

// Renders notes in a view on screen, as the update window does.
void render(ReleaseNotesView& view, const QString& html) {
    view.setHtml(html);
    view.resize(400, 300);
    view.show();
    // grab() paints the widget, so layout and resource loading happen as they would on screen
    // rather than lazily later.
    view.grab();
}

} // namespace

// The notes name files of every kind: a FIFO (an open for reading would wait for a writer),
// /dev/zero (endless), a real picture (watched for any open), in every form the document
// accepts. The view returns from showing them, and nothing was opened.
TEST(ReleaseNotesViewTest, NothingTheNotesNameIsOpened) {
    // The FIFO and the picture live in one watched folder. /dev/zero lies outside it, so for
    // /dev/zero the test relies on the view returning at all, since a read of it never ends.
    TemporaryFolder folder;
    const QString fifo = QString::fromStdString(folder.file("fifo"));
    const QString picture = QString::fromStdString(folder.file("picture.png"));
    // Mode 0600 keeps the FIFO to this user. A reader that opened it would block until a writer
    // appears.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(filled(8, 8).save(picture));
    // Non-blocking, so the read at the end returns -1 when no event was queued instead of hanging
    // the test.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // IN_OPEN fires on any open of a file in the folder, even one that reads nothing, and
    // IN_ACCESS fires on any read.
    ASSERT_GE(::inotify_add_watch(watch, folder.path().c_str(), IN_OPEN | IN_ACCESS), 0);

    QString head;
    QString body = QStringLiteral("<p>Notes</p>");
    for (const QString& name : {fifo, picture, QStringLiteral("/dev/zero")}) {
        for (const QString& form :
             {name, QUrl::fromLocalFile(name).toString(), QStringLiteral("qrc:") + name}) {
            // Both ways a stylesheet can be pulled in: a link element and an @import inside a
            // style block.
            head += QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">"
                                   "<style>@import url(\"%1\");</style>")
                        .arg(form);
            // Four places a picture can be named: a plain img, a sized img, a table background and
            // an inline CSS background-image.
            body += QStringLiteral("<img src=\"%1\"><img src=\"%1\" width=\"20\" height=\"20\">"
                                   "<table background=\"%1\"><tr><td>cell</td></tr></table>"
                                   "<p style=\"background-image: url(%1)\">styled</p>")
                        .arg(form);
        }
    }
    // A remote picture and a relative name that matches the picture's file name in the watched
    // folder.
    body += QStringLiteral("<img src=\"https://example.org/remote.png\"><img src=\"picture.png\">");
    const QString html =
        QStringLiteral("<html><head>%1</head><body>%2</body></html>").arg(head, body);
    RecordingWorkspace workspace;
    ReleaseNotesView view(workspace);
    render(view, html);

    // The styled paragraphs reached the plain text, so the whole document was parsed and laid out.
    EXPECT_TRUE(view.toPlainText().contains(QLatin1String("styled")));
    // A non-blocking write-only open of a FIFO fails with ENXIO while no process holds it open for
    // reading. If the view had opened it, this open would succeed.
    const int writer = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(writer, -1) << "the FIFO has a reader";
    EXPECT_EQ(errno, ENXIO);
    if (writer >= 0)
        ::close(writer);
    char events[4096];
    // Any open or read in the folder would have queued an event, and the read would then return
    // its size instead of -1.
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "a file of the folder was opened";
    ::close(watch);
    EXPECT_TRUE(workspace.opened.empty());
}

// Every call here uses the same view, so the pictures accepted earlier reduce the budget left for
// the later ones.
TEST(ReleaseNotesViewTest, InlineImagesAreShownWithinTheMemoryBudget) {
    RecordingWorkspace workspace;
    ReleaseNotesView view(workspace);
    EXPECT_EQ(shownSize(view, dataUrl(filled(4, 3), "PNG", "image/png")), QSize(4, 3));
    EXPECT_EQ(shownSize(view, dataUrl(filled(5, 2), "JPEG", "image/jpeg")), QSize(5, 2));
    // Two pixels of colour 0, written by hand: Qt writes no GIF.
    const std::string gif("GIF89a\x02\0\x01\0\x80\0\0\0\0\0\xff\xff\xff"
                          ",\0\0\0\0\x02\0\x01\0\0\x02\x02\x04\x0a\0;",
                          35);
    EXPECT_EQ(shownSize(view, dataUrl(gif, "image/gif")), QSize(2, 1));
    // SVG is refused even in a plain data URL of its own media type.
    EXPECT_EQ(shownSize(view, QStringLiteral("data:image/svg+xml,%3Csvg xmlns=%22http://www.w3.org"
                                             "/2000/svg%22 width=%228%22 height=%228%22/%3E")),
              QSize(1, 1))
        << "a format that can name files of its own";
    // The payload gives no PNG picture, so the view answers with the refused 1×1.
    EXPECT_EQ(shownSize(view, QStringLiteral("data:image/png;base64,bm90IGFuIGltYWdl")),
              QSize(1, 1));
    // The bytes are a valid PNG, but the declared media type is JPEG, so the picture is refused.
    EXPECT_EQ(shownSize(view, dataUrl(filled(4, 3), "PNG", "image/jpeg")), QSize(1, 1))
        << "a media type that does not match the bytes";

    // A few bytes of PNG that declare more pixels than the budget holds.
    const int side = 3000;
    // 3000 × 3000 × 4 = 36,000,000 bytes once decoded, more than the whole budget. A single-colour
    // PNG of that size compresses to only a few bytes.
    ASSERT_GT(qint64(side) * side * 4, ReleaseNotesView::imageMemoryBudget);
    EXPECT_EQ(shownSize(view, dataUrl(filled(side, side), "PNG", "image/png")), QSize(1, 1));
    // Images that fit one by one, until together they would not.
    const int half = 1500;
    ASSERT_GT(qint64(half) * half * 4 * 2, ReleaseNotesView::imageMemoryBudget);
    EXPECT_EQ(shownSize(view, dataUrl(filled(half, half), "PNG", "image/png")), QSize(half, half));
    // 1500 × 1499 × 4 = 8,994,000 bytes fits alone, but not on top of the 9,000,000 already
    // charged.
    EXPECT_EQ(shownSize(view, dataUrl(filled(half, half - 1), "PNG", "image/png")), QSize(1, 1));
    // 4 × 3 × 4 = 48 bytes still fits in what is left. A refusal does not shut the budget for
    // later pictures.
    EXPECT_EQ(shownSize(view, dataUrl(filled(4, 3), "PNG", "image/png")), QSize(4, 3));
}

// SVG, plain or compressed, under its own media type or another, is never read: its reader loads
// the pictures it names from disk and inflates without bound.
TEST(ReleaseNotesViewTest, SvgPicturesAreNeverReadSoTheirFilesAreNotOpened) {
    TemporaryFolder folder;
    const std::string picture = folder.file("picture.png");
    ASSERT_TRUE(filled(8, 8).save(QString::fromStdString(picture)));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.path().c_str(), IN_OPEN | IN_ACCESS), 0);
    const std::string svg = TestPictures::svgNaming({picture, "file://" + picture});

    RecordingWorkspace workspace;
    ReleaseNotesView view(workspace);
    QString html;
    for (const QString& url :
         {dataUrl(svg, "image/svg+xml"), dataUrl(TestPictures::gzipped(svg), "image/svg+xml"),
          dataUrl(svg, "image/png"), dataUrl(TestPictures::gzipped(svg), "image/png"),
          QStringLiteral("data:image/svg+xml,") +
              QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(svg)))}) {
        EXPECT_EQ(shownSize(view, url), QSize(1, 1));
        html += QStringLiteral("<img src=\"%1\">").arg(url);
    }
    render(view, html);

    char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the picture the SVG names was opened";
    ::close(watch);
}

// Every scan of a progressive JPEG is decoded over the whole picture; a JPEG of many empty scans
// is refused before decoding.
TEST(ReleaseNotesViewTest, JpegsAreShownOnlyWithFewScans) {
    RecordingWorkspace workspace;
    ReleaseNotesView view(workspace);
    // A 64 by 64 picture, the size the test expects, decodes in full.
    EXPECT_EQ(shownSize(view, dataUrl(TestPictures::progressiveJpeg(64, 9), "image/jpeg")),
              QSize(64, 64));
    // Within the budget left.
    EXPECT_EQ(shownSize(view, dataUrl(TestPictures::progressiveJpeg(2000, 19'000), "image/jpeg")),
              QSize(1, 1));
}

// A picture is charged to the budget before it is decoded: pictures that declare a large size and
// then fail cost their decoding time, and cannot be repeated without end.
TEST(ReleaseNotesViewTest, PicturesThatFailToDecodeStillSpendTheBudget) {
    // A fresh view, so the budget starts unspent.
    RecordingWorkspace workspace;
    ReleaseNotesView view(workspace);
    const int side = 1500;
    ASSERT_GT(qint64(side) * side * 4 * 2, ReleaseNotesView::imageMemoryBudget);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    filled(side, side).save(&buffer, "PNG");
    // Keeping only the first half of the PNG bytes preserves the header that declares 1500×1500
    // but cuts off the pixel data.
    const std::string truncated = png.first(png.size() / 2).toStdString();
    EXPECT_EQ(shownSize(view, dataUrl(truncated, "image/png")), QSize(1, 1));
    EXPECT_EQ(shownSize(view, dataUrl(filled(side, side), "PNG", "image/png")), QSize(1, 1));
    EXPECT_EQ(shownSize(view, dataUrl(filled(4, 3), "PNG", "image/png")), QSize(4, 3));
}

// Each link is paired with whether clicking it should open it. Only the https address and the
// loopback http address may open.
TEST(ReleaseNotesViewTest, LinksOpenOnlyOnAClickAndOnlyWhereUpdatesMayGo) {
    const std::vector<std::pair<QString, bool>> links = {
        {QStringLiteral("https://example.org/notes"), true},
        {QStringLiteral("http://127.0.0.1:8000/notes"), true},
        {QStringLiteral("http://example.org/notes"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("qrc:/notes.html"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("notes.html"), false},
    };
    QString html;
    for (std::size_t i = 0; i < links.size(); ++i)
        html += QStringLiteral("<p><a href=\"%1\">linknumber%2</a></p>").arg(links[i].first).arg(i);
    RecordingWorkspace workspace;
    ReleaseNotesView view(workspace);
    render(view, html);
    // Rendering alone, before any click, must open nothing.
    EXPECT_TRUE(workspace.opened.empty()) << "nothing opens by itself";

    std::vector<QUrl> expected;
    for (std::size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(links[i].first.toStdString());
        QTextCursor link = view.document()->find(QStringLiteral("linknumber%1").arg(i));
        ASSERT_FALSE(link.isNull());
        // Moving two characters into the match places the click inside the anchor rather than on
        // its boundary.
        link.setPosition(link.selectionStart() + 2);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(link).center());
        if (links[i].second)
            expected.emplace_back(links[i].first);
        // The expected list grows only for allowed links. Comparing the whole list after each
        // click shows that a refused link adds nothing and an allowed one adds exactly one entry.
        EXPECT_EQ(workspace.opened, expected);
    }
    // The document still starts with the first link's text, so no click replaced its content with
    // the target.
    EXPECT_EQ(view.toPlainText().left(11), "linknumber0") << "the view did not navigate";
}
