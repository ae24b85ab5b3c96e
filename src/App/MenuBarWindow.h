#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QWidget>
#include <functional>

// The window that opens from the status item: frameless, 400 x 480, under the item, and gone as
// soon as another window takes the focus or on Escape.
class MenuBarWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize windowSize{400, 480};

    explicit MenuBarWindow(QWidget* parent = nullptr);

    void setContent(QWidget* content);
    // The content is made by `make` when the window first opens, and kept from then on: until
    // the user opens it, nothing of it need be built.
    void setContentMaker(std::function<QWidget*()> make);
    // Shows the window under `anchor` (the item; a null rectangle when its place is unknown), or
    // hides it when it is shown.
    void toggle(const QRect& anchor);

    // Under the item, centred on it, or above it when the item sits in the lower half of the
    // screen; at the top-right corner without an item; always inside `available`.
    static QPoint placement(const QRect& anchor, const QRect& available, QSize size);

signals:
    void appeared();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* m_content = nullptr;
    std::function<QWidget*()> m_makeContent;
    // A click on the item first takes the focus away; that click must not reopen the window.
    QElapsedTimer m_sinceHiddenByFocusLoss;
};
