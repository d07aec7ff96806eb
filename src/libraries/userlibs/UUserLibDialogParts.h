#pragma once
// What the library dialogs share: the callout that says why a name is refused, their
// content laid out above a row of buttons, the list of library rows and a row's frame.
#include <QList>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class TFrm_Dialog;

// The callout (hidden) under a name edit; its text is the refusal of the name.
QLabel* MakeNameCallout(QWidget* AParent);
// The room between a library dialog's controls and its edges.
constexpr int KLibDialogMargin = 16;
// Puts AContent into the dialog's content area above a right-aligned row of the buttons,
// in the order given, KLibDialogMargin from the area's edges.
void LayOutLibDialog(TFrm_Dialog* ADialog, QLayout* AContent, const QList<QWidget*>& AButtons);

// A dialog's list of library rows: a white scroll box of rows stacked from the top, the
// label shown instead when there are none (hidden), and the Close button under them.
struct TLibRowListParts {
    QScrollArea* Scroll = nullptr;
    QWidget* Rows = nullptr;
    QVBoxLayout* RowLayout = nullptr;   // a row goes before its last item (the stretch)
    QLabel* NoLibs = nullptr;
    QPushButton* Close = nullptr;
};
TLibRowListParts MakeLibRowList(TFrm_Dialog* ADialog, const char* AScrollName);

// A library row's frame: grey, 96 high, the thumbnail at the left with its badge
// (hidden) on it, then the name line (the name, bold, first in Top), the description and
// the owner line (title, address, and the share count at its right end).
struct TLibRowParts {
    QLabel* Thumb = nullptr;
    QLabel* Badge = nullptr;
    QLabel* Name = nullptr;
    QHBoxLayout* Top = nullptr;
    QLabel* Description = nullptr;
    QLabel* OwnerTitle = nullptr;
    QLabel* OwnerEmail = nullptr;
    QLabel* ShareCount = nullptr;
};
TLibRowParts MakeLibRow(QWidget* ARow, const char* ABadgeName, const QString& ABadgeGlyph, const char* AShareCountName);
// Shows the picture file in a row's thumbnail label, read on a worker at the label's size
// (the row keeps no more than it shows); AShown hears whether it could be read, unless the
// label went first. A read that a later one overtook is not shown.
void ShowLibRowThumb(QLabel* AThumb, const QString& AFile, std::function<void(bool AShown)> AShown = {});
