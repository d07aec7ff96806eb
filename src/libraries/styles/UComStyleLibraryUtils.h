#pragma once
// Which properties make up a component's style, taking a style from a component, giving
// a style to a component as one recorded property change, and the style's thumbnail.
#include <QHash>
#include <QImage>
#include <QString>
#include <memory>

class TComStyleEntry;
class TWireComponent;
class TWorkedOutStep;

// Published property name -> style key (the key of the component default values). A name
// that maps to an empty key never takes part in a style.
const QHash<QString, QString>& StyleKeyTable();
// The style key of a property; empty when it has none.
QString StyleKeyOf(const QString& APropName);

// Fills the entry with the component's style, its type and a new identifier.
void BuilderComStyleEntry(TWireComponent* ACom, TComStyleEntry* AEntry);
// Sets the style's values (loaded) that differ on the component, each change noted in the
// step (none: nothing is noted). With ALast the page editor is told which properties
// changed.
void ApplyStyleToCom(TWireComponent* ACom, const TComStyleEntry* AEntry, bool ALast, TWorkedOutStep* AStep);
// A picture of a component of the component's type that carries the style.
QImage BuildStyleThumb(TWireComponent* ACom, const TComStyleEntry* AEntry);
