#pragma once
// The HTML package dialog: target folder, scope, what happens afterwards and the display
// options of the web player.
#include <QPointer>
#include <functional>

#include "Libs/KvComs/UDialogForm.h"
#include "PWirefold/Export/UWireExportHtml.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFrm_HtmlOptions;
class TProjectManager;

class TFrm_ExportHtml : public TFrm_Dialog {
    Q_OBJECT
public:
    // The folder chooser of Browse (empty: cancelled); tests answer it themselves.
    static std::function<QString(const QString& AStart)>& SelectFolderHook();

    TFrm_ExportHtml(QWidget* AOwner, TProjectManager* AProjectManager);
    TExportHtmlOptions GetExportHtmlOptions();
    // The folder a typed text names, as the package will use it: an absolute path ("~" for
    // the home folder) of an existing folder the user may write to; empty otherwise.
    static QString TargetFolder(const QString& AText);

    QLabel* Lab_Floder = nullptr;
    QLineEdit* Edt_ExportFolder = nullptr;
    QPushButton* Btn_OpenFloder = nullptr;
    QCheckBox* Chk_Zip = nullptr;
    QCheckBox* Chk_OpenFolderAfterExport = nullptr;
    QLabel* Lab_ExportScope = nullptr;
    QRadioButton* RadioButton_Selected = nullptr;
    QRadioButton* RadioButton_AllProject = nullptr;
    QLabel* Lab_PreviewSettings = nullptr;
    QWidget* Lay_HtmlOptions = nullptr;
    TFrm_HtmlOptions* Frame_HtmlOptions = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    QString ZipPath(const QString& AFolder) const;
    bool AskReplace() const;
    void BrowseClick();
    void OkClick();

    QPointer<TProjectManager> FProjectManager;
    bool FIsAlreadAlert = false;
    bool FShown = false;
};
