#include "ReleaseNotesView.h"

#include "Platform/Workspace.h"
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

// The bytes of "data:[<type>][;base64],<payload>".
QByteArray dataBytes(const QUrl& url) {
    const QByteArray text = url.path(QUrl::FullyEncoded).toLatin1();
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return {};
    const QByteArray payload = QByteArray::fromPercentEncoding(text.sliced(comma + 1));
    return text.first(comma).endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

bool isShownFormat(const QByteArray& format) {
    return format == "png" || format == "jpeg" || format == "jpg" || format == "gif";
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
    QByteArray bytes = dataBytes(url);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Measured before anything is decoded: a few bytes can declare a huge picture.
    if (!isShownFormat(reader.format()) || size.isEmpty() ||
        qint64(size.width()) * size.height() * 4 > m_imageMemoryLeft)
        return blankImage();
    const QImage image = reader.read();
    if (image.isNull() || image.sizeInBytes() > m_imageMemoryLeft)
        return blankImage();
    m_imageMemoryLeft -= image.sizeInBytes();
    return image;
}

void ReleaseNotesView::openLink(const QUrl& url) {
    if (TransportPolicy::allows(url))
        m_workspace.open(url);
}

} // namespace UpdateKit
