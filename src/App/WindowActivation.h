#pragma once

class QWidget;

namespace WindowActivation {
// Raises the window and gives it the focus, where the platform has windows to raise.
void bringForward(QWidget& window);
} // namespace WindowActivation
