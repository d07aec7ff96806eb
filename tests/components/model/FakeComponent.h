#pragma once
// Just enough of a component for the value types that belong to one: the class name,
// a size and a page layer.
#include <QObject>
#include <QString>
#include <QStringList>
#include <ostream>

#include "editor/canvas/UWorkerInterface.h"

class TWireComponent : public QObject, public IPageWorkerLayerOwner {
    Q_OBJECT
    Q_PROPERTY(double Width MEMBER w)
    Q_PROPERTY(double Height MEMBER h)
    Q_PROPERTY(double Radius MEMBER r)
public:
    IPageWorkerLayer* GetPageWorkerLayer() const override { return layer; }
    TWireComponent* GetOwnerComponent() override { return this; }
    double w = 60, h = 50, r = 0;
    IPageWorkerLayer* layer = nullptr;
};

// Readable failure output for Qt texts.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}
inline void PrintTo(const QStringList& AList, std::ostream* AOut)
{
    *AOut << '[' << AList.join(QStringLiteral(", ")).toStdString() << ']';
}
