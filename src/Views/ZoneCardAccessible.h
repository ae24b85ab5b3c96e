#pragma once

#include <QAccessibleWidget>

// What assistive technology sees of a city card: besides the usual actions, the card's named
// actions ("Rename", "Move up", "Move down"), which screen readers offer in their action menus.
class ZoneCardAccessible : public QAccessibleWidget {
public:
    explicit ZoneCardAccessible(QWidget* card);

    QStringList actionNames() const override;
    void doAction(const QString& name) override;

    // Makes every card answer through this interface; safe to call more than once.
    static void install();
};
