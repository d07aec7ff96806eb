#pragma once
// Helpers shared by the component model tests.
#include <QString>
#include <QStringList>
#include <ostream>

// The value types that belong to a component take the real one.
#include "components/model/UWireComBase.h"

// Readable failure output for Qt texts.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}
inline void PrintTo(const QStringList& AList, std::ostream* AOut)
{
    *AOut << '[' << AList.join(QStringLiteral(", ")).toStdString() << ']';
}
