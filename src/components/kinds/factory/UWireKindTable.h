#pragma once
// The component type identifiers that pages store, in the order the factory compares them,
// with the class each one creates. Kinds register their creators with the component
// factory from here; an identifier whose kind is not built yet has no creator, so the
// factory refuses it as unknown.
#include <QList>
#include <QString>
#include <QStringList>

struct TWireKindRow {
    QString TypeID;
    QString ClassName;
    bool Built = false;
};

// Every identifier once: a second row for one identifier could never be found by it.
const QList<TWireKindRow>& WireKindTable();
// Registers every built kind with the component factory; calling it again restores them.
void RegisterWireKinds();
// The identifiers of the table that no built kind answers yet.
QStringList UnbuiltWireKindTypeIDs();
