#pragma once
// The right column's help frame: a box that searches the tutorial site, and links to the
// tutorials, the home page and the community.
#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

class TFrame_Help : public QFrame {
    Q_OBJECT
public:
    explicit TFrame_Help(QWidget* AParent = nullptr);

    void UpdateTexts();

    QLineEdit* EdtInput() const { return Edt_Input; }
    QLabel* Placeholder() const { return Lab; }
    QPushButton* LabGetSupport() const { return Lab_GetSupport; }
    QPushButton* LabTutorial() const { return Lab_Tutorial; }
    QPushButton* LabHomepage() const { return Lab_homepage; }
    QPushButton* BtnSearch() const { return Btn_Search; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void SearchHelp();
    void UpdatePlaceholder();

    QLabel* Label1 = nullptr;
    QWidget* Lay_SearchHelp = nullptr;
    QLineEdit* Edt_Input = nullptr;
    QLabel* Lab = nullptr;
    QPushButton* Btn_Search = nullptr;
    QPushButton* Lab_GetSupport = nullptr;
    QPushButton* Lab_Tutorial = nullptr;
    QPushButton* Lab_homepage = nullptr;
};
