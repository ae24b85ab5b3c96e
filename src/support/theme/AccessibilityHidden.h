#pragma once

class QObject;
class QWidget;

// Marks a purely decorative widget so that assistive technologies skip it. Call before the
// widget is first shown: accessibility interfaces are cached once made.
namespace AccessibilityHidden {
void hide(QWidget& widget);
bool isHidden(const QObject& object);
} // namespace AccessibilityHidden
