#pragma once
// The design system's window command: "My design system" shows and hides the floating
// panel over the open page (a signed-in user's), checked while it shows; and a resource
// dragged from the panel dropped on the page.
#include <QPointF>
#include <QVariant>

class TCommandCatalogue;
class TWirePageWorker;

void RegisterDesignCommands(TCommandCatalogue& ACatalogue);
// A design resource dropped at a point of the worker's active group; false for another drag.
bool DropDesignResource(TWirePageWorker* AWorker, const QVariant& ADragSource, const QPointF& APoint);
