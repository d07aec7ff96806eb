#pragma once
// The bottom of the cloud's list dialogs: a transfer's progress row (hidden until a
// transfer runs) and the Close button on the right.
class QLabel;
class QProgressBar;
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
