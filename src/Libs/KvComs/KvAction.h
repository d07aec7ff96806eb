#pragma once
// The action through which the main window's commands carry a shortcut that can be
// switched off (while a text field has the keyboard, say).
#include <QAction>
#include <QKeySequence>

class TAcrossAction : public QAction {
    Q_OBJECT
public:
    explicit TAcrossAction(QObject* AOwner = nullptr);
    QKeySequence WinShortCut() const { return FWinShortCut; }
    void SetWinShortCut(const QKeySequence& AValue) { FWinShortCut = AValue; }
    // Kept with the action, never applied on this platform.
    QKeySequence MacShortCut() const { return FMacShortCut; }
    void SetMacShortCut(const QKeySequence& AValue) { FMacShortCut = AValue; }
    bool IsUseShortCut() const { return FIsUseShortCut; }
    void SetIsUseShortCut(bool AValue);
    // The display text of the shortcut the action has now.
    QString ShortCutText() const;

private:
    QKeySequence FWinShortCut;
    QKeySequence FMacShortCut;
    bool FIsUseShortCut = true;
};
