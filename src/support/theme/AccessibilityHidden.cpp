/*
 * Hides marked widgets from assistive technology. hide() sets a dynamic property on the widget
 * and, the first time, installs a factory that Qt consults for accessibility interfaces. For a
 * marked widget, the factory returns an interface with no role, text or children that reports
 * itself invisible and not focusable.
 */
#include "support/theme/AccessibilityHidden.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace AccessibilityHidden {

namespace {
constexpr const char* hiddenProperty = "quorvelAccessibilityHidden";

// An interface without role, name or children that reports itself invisible, so screen
// readers pass over the widget.
class HiddenInterface : public QAccessibleWidget {
public:
    explicit HiddenInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    // Keeps the widget's other state flags but forces invisible and clears focusable, so screen
    // readers neither announce the widget nor move to it.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* hiddenInterfaceFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Returning nullptr for unmarked objects lets Qt build their usual interface.
    if (widget == nullptr || !isHidden(*widget)) {
        return nullptr;
    }
    return new HiddenInterface(widget);
}
} // namespace

void hide(QWidget& widget) {
    // Installed once per process, on the first hide(); the static's initialiser runs only once.
    static const bool installed = [] {
        QAccessible::installFactory(hiddenInterfaceFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget.setProperty(hiddenProperty, true);
}

bool isHidden(const QObject& object) {
    return object.property(hiddenProperty).toBool();
}

} // namespace AccessibilityHidden
