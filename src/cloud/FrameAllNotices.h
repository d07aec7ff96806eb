#pragma once
// The list of all notices in the user info dialog: one row per notice, the selected one
// shown in full and marked read at the service.
#include "cloud/UNoticeData.h"

#include <QWidget>

class QLabel;
class QListWidget;

class TFrame_Notices : public QWidget {
    Q_OBJECT
public:
    // The item data the rows carry (what the row style shows).
    enum TItemRole { RoleTitle = Qt::UserRole + 1, RoleContent, RoleTime, RoleUnread, RoleStateColor, RoleTextColor };

    explicit TFrame_Notices(QWidget* AParent);
    // Makes the list hold exactly one row per notice and shows the selected one.
    void LoadNotices();
    void ShowNotice(int AIndex);

    QListWidget* List() const { return FList; }
    QLabel* DetailTitle() const { return FTitle; }
    QLabel* DetailText() const { return FText; }
    QWidget* Detail() const { return FDetail; }
    QLabel* DetailPicture() const { return FPicture; }
    QLabel* DetailLink() const { return FLink; }
    // Inner margins, title row, picture when shown, text measured at the detail width,
    // link row and a bottom gap of 20.
    int DetailHeight() const;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void OpenSelected();
    QListWidget* FList = nullptr;
    QWidget* FDetail = nullptr;
    QLabel* FTitle = nullptr;
    QLabel* FPicture = nullptr;
    QLabel* FText = nullptr;
    QLabel* FLink = nullptr;
};
