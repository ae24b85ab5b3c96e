/*
 * Builds and drives the add-city panel: a header with a close button over a stack that shows
 * either the adding page or a note while the store cannot take cities. The adding page holds the
 * search field, the location row and status, a caption, and a results area. That area switches
 * between a scrolling list of CityResultRow widgets and an empty-search notice. Construction, each
 * query change and each location result rebuild the rows through AddCityRows::rows, then refresh
 * each row's already-added mark and local time. Store and clock signals refresh only those marks
 * and times.
 */
#include "AddCityView.h"

#include "AddCityRows.h"
#include "BusyIndicator.h"
#include "CityResultRow.h"
#include "FocusRevealingScrollArea.h"
#include "FocusedTextInput.h"
#include "Model/CityCatalog.h"
#include "Model/Clock.h"
#include "Model/CurrentCityLocation.h"
#include "Model/MenuBarFormatter.h"
#include "Model/ZoneStore.h"
#include "Platform/TimeZone.h"
#include "support/theme/AppStyle.h"
#include "support/theme/EnabledColor.h"
#include "support/theme/Eyebrow.h"
#include "support/theme/MakerPalette.h"
#include "support/theme/SymbolIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// Shown in the status line whenever the location lookup has no message of its own.
const QString searchLabel = QStringLiteral("Search city, country, or time zone");
const QString privacyNote = QStringLiteral(
    "Only used to find your city. Your desktop’s location service gives the position and it is "
    "resolved to a city on this computer; coordinates aren’t saved.");

// Starts from the default font and fixes only the pixel size and weight.
QFont sizedFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QLabel* makeLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // Plain text keeps text such as a typed query, later shown in the empty-results title, from
    // being read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The scroll area resizes the content to its width and draws no frame or background of its own, so
// the paper fill from paintEvent shows through.
QScrollArea* makeTransparentScroll(QWidget* content, QWidget* parent) {
    auto* scroll = new FocusRevealingScrollArea(parent);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from the location row straight to the rows; the frame itself shows no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

// Return belongs to the search field, which keeps its text; in the settings sheet (a dialog) no
// button may take it as the default button's key.
void makeNotDefault(QPushButton* button) {
    button->setAutoDefault(false);
    button->setDefault(false);
}

} // namespace

// A supplied catalogue or identifier list is held by reference, not copied, so it must outlive the
// view. The location object gets the raw catalogue pointer, set or not, and is a child of the
// view.
AddCityView::AddCityView(ZoneStore& store, Clock& clock, bool isEmbedded,
                         std::function<void()> onClose, QWidget* parent, AddCitySources sources)
    : QWidget(parent), m_store(store), m_clock(clock), m_isEmbedded(isEmbedded),
      m_onClose(std::move(onClose)),
      m_cities(sources.cities ? *sources.cities : CityCatalog::shared()),
      m_knownIdentifiers(sources.knownIdentifiers ? *sources.knownIdentifiers
                                                  : TimeZone::knownIdentifiers()),
      m_location(new CurrentCityLocation(std::move(sources.locationSources),
                                         std::move(sources.schedule), sources.cities, this)) {
    setObjectName(QStringLiteral("add-city-view"));
    // A sheet cannot shrink below its 450 by 440 hint; embedded, the host's layout sizes it.
    if (!isEmbedded)
        setMinimumSize(sizeHint());
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(16);
    stack->addWidget(makeHeader());
    m_pages = new QStackedWidget(this);
    m_addingPage = makeAddingPage();
    m_unavailablePage = makeUnavailablePage();
    m_pages->addWidget(m_addingPage);
    m_pages->addWidget(m_unavailablePage);
    stack->addWidget(m_pages, 1);

    // canAddCity decides the page each time the store reports a change in its need for recovery.
    connect(&store, &ZoneStore::needsStorageRecoveryChanged, this, &AddCityView::showCurrentPage);
    connect(&store, &ZoneStore::storedZonesChanged, this, &AddCityView::refreshAddedStates);
    connect(&store, &ZoneStore::formatChanged, this, &AddCityView::refreshTimes);
    connect(&clock, &Clock::nowChanged, this, &AddCityView::refreshTimes);
    connect(m_location, &CurrentCityLocation::isLoadingChanged, this,
            &AddCityView::refreshLocation);
    connect(m_location, &CurrentCityLocation::messageChanged, this, &AddCityView::refreshLocation);
    // Clearing the query already rebuilds the rows through setQuery, so the else branch covers the
    // remaining cases: no result, or an already empty query.
    connect(m_location, &CurrentCityLocation::resultChanged, this, [this] {
        // The found city heads the list only while nothing is searched.
        if (m_location->result() && !m_query.isEmpty())
            setQuery(QString());
        else
            refreshResults();
    });
    // These first calls need every widget built above: applyColors sets the location icon and the
    // empty-search symbol, and the refreshes fill the page choice, the status line and the rows.
    applyColors();
    showCurrentPage();
    refreshLocation();
    refreshResults();
}

// Stops a lookup still running so it cannot report to a view that is going away.
AddCityView::~AddCityView() {
    m_location->cancel();
}

QSize AddCityView::sizeHint() const {
    return m_isEmbedded ? QWidget::sizeHint() : QSize(450, 440);
}

QWidget* AddCityView::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        makeLabel(QStringLiteral("Add a city"), sizedFont(17, QFont::DemiBold), header));
    auto* tagline =
        makeLabel(QStringLiteral("There’s always someone awake somewhere."), sizedFont(12), header);
    // In the narrow list window the tagline may need a second line beside the close button.
    tagline->setWordWrap(true);
    // Collected so applyColors can give every secondary text the muted colour again after each
    // palette change.
    m_mutedTexts.append(tagline);
    texts->addWidget(tagline);
    row->addLayout(texts, 1);
    auto* close =
        new QPushButton(m_isEmbedded ? QStringLiteral("Back") : QStringLiteral("Done"), header);
    close->setObjectName(QStringLiteral("add-city-close"));
    makeNotDefault(close);
    connect(close, &QPushButton::clicked, this, &AddCityView::closeView);
    row->addWidget(close);
    return header;
}

QWidget* AddCityView::makeAddingPage() {
    auto* page = new QWidget(this);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    // Edits reach setQuery; cancelRequested closes the view without adding anything.
    m_search = new FocusedTextInput(FocusedTextInput::Kind::citySearchField, searchLabel,
                                    searchLabel, QStringLiteral("city-search"), page);
    m_search->setFixedHeight(30);
    connect(m_search, &FocusedTextInput::boundTextEdited, this, &AddCityView::setQuery);
    connect(m_search, &FocusedTextInput::cancelRequested, this, &AddCityView::closeView);
    stack->addWidget(m_search);
    stack->addWidget(makeLocationRow());

    m_status = makeLabel(QString(), sizedFont(11), page);
    m_status->setObjectName(QStringLiteral("location-status"));
    m_status->setWordWrap(true);
    m_mutedTexts.append(m_status);
    stack->addWidget(m_status);

    m_caption = new Eyebrow(QString(), page);
    m_caption->setObjectName(QStringLiteral("add-city-caption"));
    stack->addWidget(m_caption);
    stack->addWidget(makeResultsArea(), 1);
    return page;
}

QWidget* AddCityView::makeLocationRow() {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_useLocation = new QPushButton(QStringLiteral("Use location"), holder);
    m_useLocation->setObjectName(QStringLiteral("use-location"));
    makeNotDefault(m_useLocation);
    // find and cancel go straight to the location object; the buttons' enabled and visible states
    // follow later from refreshLocation on isLoadingChanged.
    connect(m_useLocation, &QPushButton::clicked, m_location, &CurrentCityLocation::find);
    row->addWidget(m_useLocation);
    m_spinner = new BusyIndicator(holder);
    m_spinner->setObjectName(QStringLiteral("location-progress"));
    row->addWidget(m_spinner);
    m_cancelLocation = new QPushButton(QStringLiteral("Cancel location lookup"), holder);
    m_cancelLocation->setObjectName(QStringLiteral("cancel-location"));
    makeNotDefault(m_cancelLocation);
    m_cancelLocation->setFont(sizedFont(11));
    m_cancelLocation->setFlat(true);
    connect(m_cancelLocation, &QPushButton::clicked, m_location, &CurrentCityLocation::cancel);
    row->addWidget(m_cancelLocation);
    row->addStretch(1);
    return holder;
}

QWidget* AddCityView::makeResultsArea() {
    // Page 0 is the scrolling list and page 1 the empty-search notice; refreshResults picks
    // between them by index, so the order of the two addWidget calls matters.
    m_resultStates = new QStackedWidget(this);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("city-results"));
    m_rowList = new QVBoxLayout(list);
    m_rowList->setContentsMargins(0, 0, 0, 0);
    m_rowList->setSpacing(0);
    // The stretch stays last so rows pile up from the top; refreshResults inserts each row just
    // before it.
    m_rowList->addStretch(1);
    m_resultStates->addWidget(makeTransparentScroll(list, m_resultStates));

    auto* empty = new QWidget(m_resultStates);
    empty->setObjectName(QStringLiteral("city-search-empty"));
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(6);
    auto* symbol = new QLabel(empty);
    symbol->setObjectName(QStringLiteral("city-search-empty-symbol"));
    m_noResults = makeLabel(QString(), sizedFont(15, QFont::DemiBold), empty);
    m_noResults->setObjectName(QStringLiteral("city-search-empty-title"));
    auto* hint =
        makeLabel(QStringLiteral("Check the spelling or try a new search."), sizedFont(12), empty);
    m_mutedTexts.append(hint);
    // The texts take the whole width and wrap there, centred, so a long search stays readable.
    column->addStretch(1);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    for (QLabel* text : {m_noResults, hint}) {
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(text);
    }
    column->addStretch(1);
    m_resultStates->addWidget(empty);
    return m_resultStates;
}

QWidget* AddCityView::makeUnavailablePage() {
    auto* note = new QWidget;
    auto* column = new QVBoxLayout(note);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(makeLabel(QStringLiteral("Cities can’t be added right now"),
                                sizedFont(13, QFont::DemiBold), note));
    auto* text = makeLabel(QStringLiteral("Your saved cities could not be read. Once the city "
                                          "list has been recovered, you can add cities here "
                                          "again."),
                           sizedFont(12), note);
    text->setWordWrap(true);
    m_mutedTexts.append(text);
    column->addWidget(text);
    column->addStretch(1);
    QScrollArea* scroll = makeTransparentScroll(note, this);
    scroll->setObjectName(QStringLiteral("add-city-unavailable"));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return scroll;
}

// A host callback wins; without one, the top-level window holding the view is closed, which is the
// view itself when it has no parent.
void AddCityView::closeView() {
    if (m_onClose) {
        m_onClose();
        return;
    }
    window()->close();
}

// Plain search and suggestion rows, titled with their zone's city name, add no label; the view
// closes right after asking the store.
void AddCityView::add(const ZoneSearchResult& row) {
    m_store.addZone(row.identifier, AddCityRows::nickname(row), false);
    closeView();
}

// Also pushes the text back into the search field, which matters when code clears the query after
// a location result. The early return means an identical query neither rewrites the field nor
// rebuilds the rows.
void AddCityView::setQuery(const QString& query) {
    if (m_query == query)
        return;
    m_query = query;
    m_search->setBoundText(query);
    refreshResults();
}

void AddCityView::showCurrentPage() {
    m_pages->setCurrentWidget(m_store.canAddCity() ? m_addingPage : m_unavailablePage);
}

// Replaces every row widget rather than reusing them. Each click handler keeps its own copy of the
// result, so it stays valid after m_results is replaced.
void AddCityView::refreshResults() {
    m_results = AddCityRows::rows(m_query, m_location->result(), m_cities, m_knownIdentifiers);
    m_caption->setTitle(m_query.isEmpty() ? QStringLiteral("A few places to start")
                                          : QStringLiteral("Search results"));
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const ZoneSearchResult& result : std::as_const(m_results)) {
        auto* row = new CityResultRow(result);
        connect(row, &CityResultRow::clicked, this, [this, result] { add(result); });
        // count() includes the trailing stretch, so count() - 1 places the row before it; with
        // three rows in place, count() is 4 and the fourth row goes in at index 3.
        m_rowList->insertWidget(m_rowList->count() - 1, row);
        m_rows.append(row);
    }
    m_noResults->setText(QStringLiteral("No Results for “%1”").arg(m_query));
    // An empty list shows page 1, whose title was just set from the current query.
    m_resultStates->setCurrentIndex(m_results.isEmpty() ? 1 : 0);
    // New rows start without added marks or times, so both refreshes run after every rebuild.
    refreshAddedStates();
    refreshTimes();
}

void AddCityView::refreshAddedStates() {
    // Checks against the store's current zones, so a matching zone saved while the view is open
    // marks its rows as already added.
    for (CityResultRow* row : std::as_const(m_rows))
        row->setAlreadyAdded(AddCityRows::isAlreadyAdded(row->result(), m_store.storedZones()));
}

void AddCityView::refreshTimes() {
    for (CityResultRow* row : std::as_const(m_rows)) {
        // An identifier the platform does not know yields no zone, and that row then shows no
        // time.
        const std::optional<TimeZone> zone = TimeZone::named(row->result().identifier);
        row->setTime(zone ? std::optional(MenuBarFormatter::timeString(m_store.format(),
                                                                       m_clock.now(), *zone))
                          : std::nullopt);
    }
}

void AddCityView::refreshLocation() {
    const bool loading = m_location->isLoading();
    m_useLocation->setEnabled(!loading);
    m_spinner->setVisible(loading);
    m_cancelLocation->setVisible(loading);
    // Any lookup message replaces the privacy note; with none, the note is shown.
    m_status->setText(m_location->message().value_or(privacyNote));
}

void AddCityView::applyColors() {
    // Works on a copy and sets the palette only when the ink and accent change it. Setting a
    // palette raises another PaletteChange, which calls applyColors again, and this comparison
    // stops that second pass.
    QPalette own = palette();
    setEnabledInkAndAccent(own, *this);
    if (own != palette())
        setPalette(own);
    const QColor muted = MakerPalette::muted.resolved(*this);
    for (QLabel* label : std::as_const(m_mutedTexts)) {
        QPalette recoloured = label->palette();
        recoloured.setColor(QPalette::WindowText, muted);
        label->setPalette(recoloured);
    }
    m_useLocation->setIcon(
        SymbolIcon::icon(QStringLiteral("location"), MakerPalette::ink.resolved(*this)));
    // Found by object name because the symbol label is local to makeResultsArea; drawing at the
    // device pixel ratio matches the screen's density.
    findChild<QLabel*>(QStringLiteral("city-search-empty-symbol"))
        ->setPixmap(
            SymbolIcon::pixmap(QStringLiteral("magnifyingglass"), 32, muted, devicePixelRatioF()));
}

// Escape closes without adding; other keys go to QWidget's default handling.
void AddCityView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeView();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Hiding also stops a running lookup, so it does not keep running while the view is out of sight.
void AddCityView::hideEvent(QHideEvent* event) {
    m_location->cancel();
    QWidget::hideEvent(event);
}

// Fills the whole view each paint; the scroll areas and their content draw no background, so this
// fill is what shows behind the rows.
void AddCityView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), MakerPalette::paper.resolved(*this));
}

void AddCityView::changeEvent(QEvent* event) {
    // The base class handles the event first; only palette changes recolour the view.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}
