#pragma once

#include "Model/CurrentCityLocation.h"

#include <QList>
#include <QStringList>

class CityEntry;

// What the add-city view searches and how it locates. Unset catalogue and identifiers are the
// bundle's catalogue and the system's zone identifiers; without `locationSources` there is no
// location service; an unset `schedule` times the lookup with the event loop.
struct AddCitySources {
    const QList<CityEntry>* cities = nullptr;
    const QStringList* knownIdentifiers = nullptr;
    LocationSource::Factory locationSources = {};
    CurrentCityLocation::Schedule schedule = {};
};
