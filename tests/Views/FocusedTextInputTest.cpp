/*
 * Tests the text input used for nicknames and city search. It checks the initial focus with the
 * whole text selected, Return and Escape ending the edit, which clicks and deactivations commit on
 * focus loss, and when the bound text is rewritten. The fixture places the field beside an edit
 * action, a second action nested in a holder widget, and a plain button. It then activates the
 * window and waits until the field has taken the focus on its own.
 */
#include "Views/FocusedTextInput.h"

#include "TemporaryFolder.h"
#include "Views/InlineEditButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Activates through both the widget and the application, then processes events so activation and
// focus events arrive before the caller checks.
void activate(QWidget& window) {
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
}

// A nickname field beside an edit action and an ordinary button, in an active window.
class FocusedTextInputTest : public ::testing::Test {
public:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        field = new FocusedTextInput(FocusedTextInput::Kind::nameField,
                                     QStringLiteral("Nickname for Tokyo"),
                                     QStringLiteral("City name"), QStringLiteral("city-nickname"));
        // This bound text is what the focus selects and what a deactivation commits unchanged.
        field->setBoundText(QStringLiteral("Tokyo"));
        editAction = new InlineEditButton(QStringLiteral("checkmark"), QStringLiteral("Save"));
        holder = new QWidget;
        auto* held = new QHBoxLayout(holder);
        nestedAction = new InlineEditButton(QStringLiteral("xmark"), QStringLiteral("Cancel"));
        held->addWidget(nestedAction);
        other = new QPushButton(QStringLiteral("Other"));
        layout->addWidget(field);
        layout->addWidget(editAction);
        layout->addWidget(holder);
        layout->addWidget(other);
        window->show();
        activate(*window);
        (void)QTest::qWaitFor([this] { return field->hasFocus(); }, 2000);
    }
    void TearDown() override {
        window.reset();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    FocusedTextInput* field = nullptr;
    InlineEditButton* editAction = nullptr;
    QWidget* holder = nullptr;
    InlineEditButton* nestedAction = nullptr;
    QPushButton* other = nullptr;
};

} // namespace

TEST_F(FocusedTextInputTest, TakesTheFocusWithItsWholeTextSelected) {
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(field->hasReceivedInitialFocus());
    EXPECT_EQ(field->selectedText(), QStringLiteral("Tokyo"));
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Nickname for Tokyo"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("City name"));
}

TEST_F(FocusedTextInputTest, ReturnAndEscapeEndTheEditSoAFocusLossCommitsNothing) {
    // Each key gets fresh spies. The second pass types into the field the first pass left.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QSignalSpy saves(field, &FocusedTextInput::saveRequested);
        QSignalSpy cancels(field, &FocusedTextInput::cancelRequested);
        QSignalSpy commits(field, &FocusedTextInput::focusLostCommitted);
        QSignalSpy edits(field, &FocusedTextInput::boundTextEdited);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Home"));
        QTest::keyClick(field, key);
        EXPECT_EQ(saves.count(), key == Qt::Key_Return ? 1 : 0);
        EXPECT_EQ(cancels.count(), key == Qt::Key_Escape ? 1 : 0);
        // The last boundTextEdited argument is the field's text after typing.
        EXPECT_EQ(edits.last().first().toString(), field->text());
        EXPECT_FALSE(field->text().isEmpty()) << "Escape must not clear the field";
        // On its own, a left click on another control commits. After Return or Escape it must
        // commit nothing.
        QTest::mouseClick(other, Qt::LeftButton);
        EXPECT_EQ(commits.count(), 0);
    }
}

TEST_F(FocusedTextInputTest, OnlyLeftAndRightClicksOutsideTheFieldCommit) {
    struct Case {
        const char* name;
        std::function<QWidget*(FocusedTextInputTest&)> target;
        Qt::MouseButton button;
        int commits;
    };
    const Case cases[] = {
        {"left click on another control", [](auto& t) { return t.other; }, Qt::LeftButton, 1},
        {"right click on another control", [](auto& t) { return t.other; }, Qt::RightButton, 1},
        {"middle click", [](auto& t) { return t.other; }, Qt::MiddleButton, 0},
        {"click inside the field", [](auto& t) { return t.field; }, Qt::LeftButton, 0},
        {"click on an edit action", [](auto& t) { return t.editAction; }, Qt::LeftButton, 0},
        {"click on the window's background", [](auto& t) { return t.window.get(); }, Qt::LeftButton,
         1},
    };
    // Calling SetUp again gives each case a fresh window, because assigning to the unique_ptr
    // destroys the previous one.
    for (const Case& c : cases) {
        SetUp();
        QSignalSpy commits(field, &FocusedTextInput::focusLostCommitted);
        QTest::mouseClick(c.target(*this), c.button, {}, QPoint(2, 2));
        // A second click at a nearby point: cases that expect 1 show that a click after a commit
        // adds no further commit.
        QTest::mouseClick(c.target(*this), c.button, {}, QPoint(3, 3));
        EXPECT_EQ(commits.count(), c.commits) << c.name;
        TearDown();
    }
}

TEST_F(FocusedTextInputTest, AnEditActionUnderAHiddenAncestorDoesNotShieldTheClick) {
    QSignalSpy commits(field, &FocusedTextInput::focusLostCommitted);
    // Clicking the window at the nested action's position lets the widget under the pointer
    // receive the press.
    const QPoint where = nestedAction->mapTo(window.get(), QPoint(4, 4));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, where);
    EXPECT_EQ(commits.count(), 0);
    // Once its holder is hidden, the action is no longer visible, so the same click counts as a
    // click outside the field.
    holder->hide();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, where);
    EXPECT_EQ(commits.count(), 1);
}

TEST_F(FocusedTextInputTest, TheWindowLosingActivationCommitsOnceAfterTheInitialFocus) {
    QSignalSpy commits(field, &FocusedTextInput::focusLostCommitted);
    QSignalSpy edits(field, &FocusedTextInput::boundTextEdited);
    QWidget otherWindow;
    otherWindow.show();
    activate(otherWindow);
    EXPECT_EQ(commits.count(), 1);
    // Nothing was typed, so the commit reports the bound text "Tokyo" as it stood.
    EXPECT_EQ(edits.last().first().toString(), QStringLiteral("Tokyo"));
    // Reactivating the field's window and leaving it again keeps the count at 1.
    activate(*window);
    activate(otherWindow);
    EXPECT_EQ(commits.count(), 1);
}

TEST_F(FocusedTextInputTest, TabAndTheSearchKindNeverCommitOnFocusLoss) {
    QSignalSpy commits(field, &FocusedTextInput::focusLostCommitted);
    // Tab moves the focus on to the next control without a commit.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(commits.count(), 0);

    // The search field takes the focus on showing, just like the name field.
    auto* search = new FocusedTextInput(FocusedTextInput::Kind::citySearchField,
                                        QStringLiteral("Search"), QStringLiteral("Search cities"),
                                        QStringLiteral("city-search"), window.get());
    window->layout()->addWidget(search);
    search->show();
    (void)QTest::qWaitFor([search] { return search->hasFocus(); }, 2000);
    QSignalSpy searchCommits(search, &FocusedTextInput::focusLostCommitted);
    QSignalSpy cancels(search, &FocusedTextInput::cancelRequested);
    QTest::keyClicks(search, QStringLiteral("tok"));
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(cancels.count(), 1);
    // For the search kind, Escape cancels but keeps the typed text.
    EXPECT_EQ(search->text(), QStringLiteral("tok"));
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(searchCommits.count(), 0);
}

TEST_F(FocusedTextInputTest, BoundTextIsWrittenOnlyWhenItDiffers) {
    // End and "!" give "Tokyo!". Binding that same text afterwards must leave the cursor at 2,
    // which shows the text was not rewritten.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral("!"));
    field->setCursorPosition(2);
    field->setBoundText(QStringLiteral("Tokyo!"));
    EXPECT_EQ(field->cursorPosition(), 2);
    field->setBoundText(QString());
    EXPECT_EQ(field->text(), QString());
}
