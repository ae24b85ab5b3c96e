#include "ReleaseNotesView.h"

#include "Platform/Workspace.h"
#include "UpdateKit/InlinePicture.h"
#include "UpdateKit/ReleaseNotesSanitizer.h"
#include "UpdateKit/TransportPolicy.h"

#include <QBuffer>
#include <QImageReader>

namespace UpdateKit {

namespace {

// The answer to every resource that is not shown. Not an empty answer, which sends the document to
// the local file of that name; and an image, whatever was asked for: the document keeps one answer
// per name, and an image missing from it is read from the file of that name as well.
const QImage& blankImage() {
    static const QImage blank = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    return blank;
}

} // namespace

ReleaseNotesView::ReleaseNotesView(Workspace& workspace, QWidget* parent)
    : QTextBrowser(parent), m_workspace(workspace) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // A word longer than the line runs on instead of being broken: breaking it costs time that
    // grows with the square of its length.
    setWordWrapMode(QTextOption::WordWrap);
    connect(this, &QTextBrowser::anchorClicked, this, &ReleaseNotesView::openLink);
}

void ReleaseNotesView::setReleaseNotes(const QString& html) {
    setHtml(ReleaseNotesSanitizer::sanitized(html));
}

QVariant ReleaseNotesView::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("data"))
        return inlineImage(name);
    return blankImage();
}

QImage ReleaseNotesView::inlineImage(const QUrl& url) {
    std::optional<InlinePicture> picture = InlinePicture::fromDataUrl(url);
    if (!picture)
        return blankImage();
    QBuffer buffer(&picture->bytes);
    QImageReader reader(&buffer, picture->format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(int(imageMemoryBudget / (1024 * 1024)));
    const QSize size = reader.size();
    // Measured before anything is decoded: a few bytes can declare a huge picture. Charged before
    // decoding too, so that pictures that fail late still spend the budget their decoding took.
    const qint64 pixelBytes = qint64(size.width()) * size.height() * 4;
    if (size.isEmpty() || pixelBytes > m_imageMemoryLeft)
        return blankImage();
    m_imageMemoryLeft -= pixelBytes;
    const QImage image = reader.read();
    return image.isNull() || image.sizeInBytes() > pixelBytes ? blankImage() : image;
}

void ReleaseNotesView::openLink(const QUrl& url) {
    if (TransportPolicy::allows(url))
        m_workspace.open(url);
}

} // namespace UpdateKit
