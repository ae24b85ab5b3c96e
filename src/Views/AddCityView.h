#pragma once

#include "AddCitySources.h"
#include "Model/ZoneSearchResult.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class BusyIndicator;
class CityEntry;
class CityResultRow;
class Clock;
class CurrentCityLocation;
class Eyebrow;
class FocusedTextInput;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ZoneStore;

// Where the user adds a city: a search over the catalogue and the system's zones, a one-time
// "Use location" lookup and, while nothing is searched, the located city and six suggestions.
// Choosing a row adds that city and closes the view; so do Back or Done and Escape, without
// adding. While the store refuses new cities it shows a note instead.
class AddCityView : public QWidget {
    Q_OBJECT
public:
    // Embedded in the city list window it offers "Back" and calls `onClose` to be taken away;
    // as a sheet it offers "Done" and closes its window when there is no `onClose`.
    AddCityView(ZoneStore& store, Clock& clock, bool isEmbedded, std::function<void()> onClose = {},
                QWidget* parent = nullptr, AddCitySources sources = {});
    ~AddCityView() override;

    const QString& query() const { return m_query; }
    const QList<ZoneSearchResult>& results() const { return m_results; }
    CurrentCityLocation& location() const { return *m_location; }

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeAddingPage();
    QWidget* makeLocationRow();
    QWidget* makeResultsArea();
    QWidget* makeUnavailablePage();
    void closeView();
    void add(const ZoneSearchResult& row);
    void setQuery(const QString& query);
    void showCurrentPage();
    void refreshResults();
    void refreshAddedStates();
    void refreshTimes();
    void refreshLocation();
    void applyColors();

    ZoneStore& m_store;
    Clock& m_clock;
    bool m_isEmbedded;
    std::function<void()> m_onClose;
    const QList<CityEntry>& m_cities;
    const QStringList& m_knownIdentifiers;
    CurrentCityLocation* m_location;
    QString m_query;
    QList<ZoneSearchResult> m_results;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_addingPage = nullptr;
    QWidget* m_unavailablePage = nullptr;
    FocusedTextInput* m_search = nullptr;
    QPushButton* m_useLocation = nullptr;
    BusyIndicator* m_spinner = nullptr;
    QPushButton* m_cancelLocation = nullptr;
    QLabel* m_status = nullptr;
    Eyebrow* m_caption = nullptr;
    QStackedWidget* m_resultStates = nullptr;
    QVBoxLayout* m_rowList = nullptr;
    QList<CityResultRow*> m_rows;
    QLabel* m_noResults = nullptr;
    QList<QLabel*> m_mutedTexts;
};
