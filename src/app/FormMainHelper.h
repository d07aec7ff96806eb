#pragma once
// Routines of the main window that keep page data in step with the page worker.
#include <QRectF>
#include <QString>
#include <QStringList>

#include "Tavren/UWireTypes.h"

class TProjectManager;
class TWireComponent;
class TWirePage;
class TWirePageWorker;
class TWirePageWorkScrollArea;
class QWidget;
class QSplitter;

// The identifiers that the built-in demo projects carry (none ship yet).
void SetDemoProjectIDs(const QStringList& AIDs);
QStringList GetDemoProjectIDs();
// True when the open project is a built-in demo project: one of the demo identifiers,
// a file inside the demo folder (case-sensitive) and at most 40 pages.
bool IsDemoProject(const TProjectManager* AManager);
// The area where components may be placed, in the scroll area's coordinates: empty (no
// limit) from zoom 1 up.
QRectF ComAvailableArea(const TWirePageWorker* AWorker, const TWirePageWorkScrollArea* AArea);
void UpdateComAvailableArea(TWirePageWorker* AWorker, TWirePageWorkScrollArea* AArea);
// The parameters of a new project of the platform as the new-project dialog proposes them
// untouched: the device chosen last for phone and pad (its stored size for "Custom"), the
// stored web and custom sizes or their defaults, desktop 800 x 600, blank 6000 x 6000;
// portrait, titled with the message "Project".
TWireProjectParams DefaultNewProjectParams(TWirePlatform APlatform);
// The local files the clipboard names, in its order.
QStringList GetClipboardFileNames();
// JPEG files up to 1 MB and PNG files up to 2 MB; a larger one is refused with an alert.
bool ImageFileSizeAllowed(const QString& AFileName);
// The window's three columns (left, work area, right) at the widths given: shown again,
// the splitter would hand the side columns back a few pixels off each time, so they take
// their widths and the work area the rest (a hidden side column none).
void RestoreColumns(QSplitter* ASplitter, const QList<int>& AWidths);
// Ends the page's hand panning when it is on.
void StopHandPanning(TWirePageWorker* AWorker);
// The type a single-letter shortcut places; empty for other letters.
QString ComponentForShortcutLetter(QChar ALetter);
// Whether the widget is one where the user types text (the keys are then its own).
bool IsTextEditWidget(const QWidget* AWidget);
