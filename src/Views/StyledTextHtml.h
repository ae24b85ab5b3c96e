#pragma once

#include "Model/image/MenuBarClockText.h"

#include <QColor>
#include <QString>

namespace StyledTextHtml {
// The runs as rich text for a label, spaces kept as they are. Runs without a colour of their own
// take `textColor`, at the run's opacity.
QString fromRuns(const StyledText& text, const QColor& textColor);
} // namespace StyledTextHtml
