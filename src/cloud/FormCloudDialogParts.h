#pragma once
// The bottom of the cloud's list dialogs: a transfer's progress row (hidden until a
// transfer runs) and the Close button on the right.
class QEvent;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QString;
class QPushButton;
class QVBoxLayout;
class QWidget;

struct TCloudDialogBottom {
    QWidget* ProgressRow = nullptr;
    QProgressBar* Bar = nullptr;
    QLabel* Label = nullptr;
    QPushButton* Close = nullptr;
};

// Adds both rows to ARows; the widgets belong to AOwner.
TCloudDialogBottom AddCloudDialogBottom(QWidget* AOwner, QVBoxLayout* ARows);

// The keys of the cloud's project lists: "/" goes to the search field; Delete and Return
// act on the current row. The list would take "/" for its type-ahead search and Return
// for itself, so its filter hands these keys to the dialog (`IsProjectListKey`).
enum class TProjectListKey { None, Search, Remove, Open };
bool IsProjectListKey(const QEvent* AEvent);
// What a key pressed in the dialog asks for; None while the search field has the focus.
TProjectListKey ProjectListKeyOf(const QKeyEvent* AEvent, bool AInSearch);

// A column header of the cloud's project lists: its name cut with an ellipsis where the
// column is narrower than the name, the whole name then its hint.
QLabel* NewColumnHeader(QWidget* AParent, int APadding);
void SetColumnHeaderName(QLabel* AHeader, const QString& AName);
