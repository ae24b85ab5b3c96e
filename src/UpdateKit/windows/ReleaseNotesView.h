#pragma once

#include <QImage>
#include <QTextBrowser>

class Workspace;

namespace UpdateKit {

// Shows the release notes of a feed item: HTML from a server that is not trusted, reduced to
// plain formatting first (ReleaseNotesSanitizer). Nothing the notes name is loaded: no file, no
// page, no style sheet, no resource of the program. An image is shown only when the notes carry
// it inline (a data: URL) as PNG, JPEG or GIF (InlinePicture decides which, from its bytes), and
// only while all images decoded stay within imageMemoryBudget bytes of pixels, which also bounds
// the time decoding takes. A link opens only when it is clicked, and only when it leads
// where updates may go (TransportPolicy); it opens through the workspace. GUI thread.
class ReleaseNotesView : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr qsizetype imageMemoryBudget = 16 * 1024 * 1024;

    // The workspace must outlive the view.
    explicit ReleaseNotesView(Workspace& workspace, QWidget* parent = nullptr);

    void setReleaseNotes(const QString& html);

    // The document asks for each resource its content names.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void openLink(const QUrl& url);
    // The image a data: URL carries, while the budget allows it.
    QImage inlineImage(const QUrl& url);

    Workspace& m_workspace;
    qsizetype m_imageMemoryLeft = imageMemoryBudget;
};

} // namespace UpdateKit
