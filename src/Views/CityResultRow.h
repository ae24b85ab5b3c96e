#pragma once

#include "Model/ZoneSearchResult.h"

#include <QAbstractButton>
#include <optional>

// One candidate of the add-city view: the city and its subtitle, then a checkmark when it is
// already saved, or its current time and a plus when it can be added. Clicking adds it, and so do
// Space, Return and Enter while it has the focus.
class CityResultRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit CityResultRow(ZoneSearchResult result, QWidget* parent = nullptr);

    const ZoneSearchResult& result() const { return m_result; }
    bool isAlreadyAdded() const { return m_alreadyAdded; }
    const std::optional<QString>& time() const { return m_time; }

    void setAlreadyAdded(bool added);
    // The time in the row's zone; no value when the identifier names no zone.
    void setTime(const std::optional<QString>& time);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintTrailing(QPainter& painter, QRect& area);

    ZoneSearchResult m_result;
    bool m_alreadyAdded = false;
    std::optional<QString> m_time;
};
