#pragma once
// The callout that shows a template's author and category while the mouse rests on it in
// a template list: a white box with a pointer at its bottom, above the entry, kept inside
// its form. TTemplateZoomerHover drives it from a list's mouse moves.
#include "online/UWireAbstractTemplate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;

class TFrame_TemplateZoomer : public QWidget {
    Q_OBJECT
public:
    static constexpr int KWidth = 180;
    static constexpr int KHeight = 105;
    static constexpr int KPointerWidth = 15;
    static constexpr int KPointerHeight = 10;
    static constexpr int KPadLeft = 10, KPadTop = 10, KPadRight = 10, KPadBottom = 20;
    static constexpr int KAuthorHeight = 24;

    // A hidden callout on the form; it takes no mouse input.
    explicit TFrame_TemplateZoomer(QWidget* AForm);

    // Above the rectangle (in the form's coordinates): centred on it, its bottom 30 below
    // the rectangle's top, kept inside the form.
    void ShowControl(const QRect& AControlRect);
    // The template's author and category; a blank-project entry hides the callout, the
    // template already shown changes nothing (a hidden one is shown again).
    void SetSource(const TAbstractTemplate& ATemplate);
    const TAbstractTemplate& Source() const { return FTemplate; }
    QLabel* TxtDetails() const { return Txt_Details; }
    QLabel* TxtAuthor() const { return Txt_Author; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QLabel* Txt_Details = nullptr;
    QLabel* Txt_Author = nullptr;
    TAbstractTemplate FTemplate;
    bool FHasTemplate = false;
};

// Shows the callout for the list entry under the mouse (entries are template list items),
// hides it where there is none and when the mouse leaves the list; nothing while one of
// the combo boxes is dropped down.
class TTemplateZoomerHover : public QObject {
public:
    TTemplateZoomerHover(QListWidget* AList, TFrame_TemplateZoomer* AZoomer, QList<QComboBox*> ACombos);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Hover(const QPoint& AAt);
    QListWidget* FList;
    QPointer<TFrame_TemplateZoomer> FZoomer;
    QList<QPointer<QComboBox>> FCombos;
};
