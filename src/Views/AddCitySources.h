#pragma once

#include <QList>
#include <QStringList>
#include <functional>

class CityEntry;
class CurrentCityLocation;
class QObject;

// What the add-city view searches and how it locates; an unset member takes the app's own: the
// bundle's catalogue, the system's zone identifiers, the desktop's location service.
struct AddCitySources {
    const QList<CityEntry>* cities = nullptr;
    const QStringList* knownIdentifiers = nullptr;
    std::function<CurrentCityLocation*(QObject* parent)> makeLocation;
};
