#pragma once
// A one-line label that shows as much of its text as its width allows, cut with "…", and
// names the whole text in its hint while it is cut. It asks its layout for the whole
// text's width but may be narrowed down to the mark alone.
#include <QLabel>

class TKvElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TKvElidedLabel(QWidget* AParent = nullptr);
    void SetFullText(const QString& AText);
    QString FullText() const { return FFullText; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void Fit();
    QString FFullText;
};
