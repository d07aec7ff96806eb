/*
 * Builds the upload dialog and turns its input into a TTemplateUploadOptions. The template kind
 * drives it: SetTemplateType stores the kind, sets the window title and refills the category list,
 * and Options later uses the same kind to look up the category's ID. The dialog uploads nothing
 * itself; it closes with mrOk or mrCancel, and the values are read through Options.
 */
#include "online/FormTemplateUpload.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "PCommon/Language/UMessageID.h"
#include "online/UWireProjectTemplate.h"

TFrm_TemplateUpload::TFrm_TemplateUpload(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_TemplateUpload"));
    auto* body = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 12);
    auto* form = new QFormLayout;
    // The labels stay empty here and get their text in InitStringResource.
    Txt_Title = new QLabel(body);
    Edt_Title = new QLineEdit(body);
    Edt_Title->setObjectName(QStringLiteral("Edt_Title"));
    Txt_Type = new QLabel(body);
    Cmb_Type = new QComboBox(body);
    Cmb_Type->setObjectName(QStringLiteral("Cmb_Type"));
    Cmb_Type->setFixedWidth(200);
    Txt_Description = new QLabel(body);
    Mem_Description = new QPlainTextEdit(body);
    Mem_Description->setObjectName(QStringLiteral("Mem_Description"));
    // Tab moves on to the next field instead of putting a tab character into the description.
    Mem_Description->setTabChangesFocus(true);
    form->addRow(Txt_Title, Edt_Title);
    form->addRow(Txt_Type, Cmb_Type);
    form->addRow(Txt_Description, Mem_Description);
    layout->addLayout(form, 1);
    auto* buttons = new QHBoxLayout;
    Btn_Upload = new QPushButton(body);
    Btn_Upload->setObjectName(QStringLiteral("Btn_Upload"));
    Btn_Upload->setDefault(true);
    // Starts disabled because the title is empty, and textChanged does not fire until the text
    // changes.
    Btn_Upload->setEnabled(false);
    Btn_Cancel = new QPushButton(body);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Upload);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);

    // A title of blanks only counts as empty, in line with the trimming in Options: "  " keeps the
    // button off, " Shop " turns it on.
    connect(Edt_Title, &QLineEdit::textChanged, this,
            [this](const QString& AText) { Btn_Upload->setEnabled(!AText.trimmed().isEmpty()); });
    connect(Btn_Upload, &QPushButton::clicked, this, [this] {
        if (Btn_Upload->isEnabled())
            SetModalResult(mrOk);
    });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    // 460 by 300 is the room for the content; the margins of the dialog's frame are added on top.
    resize(460 + KMarginLeft + KMarginRight, 300 + KMarginTop + KMarginBottom);
    // Comes last because it fills Cmb_Type, which has to exist by then.
    SetTemplateType(TWireTemplateType::ttProjectTemplate);
}

void TFrm_TemplateUpload::InitStringResource()
{
    Txt_Title->setText(MessageTexts[msgTemplateName]);
    Txt_Type->setText(MessageTexts[msgTemplateCategory]);
    Txt_Description->setText(MessageTexts[msgTemplateDescription]);
    Btn_Upload->setText(MessageTexts[msgTemplateUpload]);
    Btn_Cancel->setText(MessageTexts[msgCancel]);
    // Chooses the title from the stored kind, so setting the texts again keeps the title that
    // SetTemplateType gave.
    SetTitle(MessageTexts[FTemplateType == TWireTemplateType::ttSampleTemplate ? msgTemplateUploadSample
                                                                                : msgTemplateUploadTemplate]);
}

void TFrm_TemplateUpload::SetTemplateType(TWireTemplateType AValue)
{
    FTemplateType = AValue;
    // Only samples have a title of their own; page and project templates share the other one.
    SetTitle(MessageTexts[AValue == TWireTemplateType::ttSampleTemplate ? msgTemplateUploadSample
                                                                         : msgTemplateUploadTemplate]);
    TTemplateManager* manager = TemplateManager();
    // Any kind other than sample or page falls through to the project categories.
    const QList<TTemplateTypeIDItem> list = AValue == TWireTemplateType::ttSampleTemplate ? manager->SampleCategoryList()
                                            : AValue == TWireTemplateType::ttPageTemplate ? manager->PageFunctionList()
                                                                                           : manager->ProjectCategoryList();
    // Categories of the former kind must go first, since an ID lookup works within one kind only.
    // An earlier choice by the user is lost with them.
    Cmb_Type->clear();
    for (const TTemplateTypeIDItem& item : list)
        Cmb_Type->addItem(item.TypeTitle, item.ID);
    if (Cmb_Type->count() > 0)
        Cmb_Type->setCurrentIndex(0);
}

TTemplateUploadOptions TFrm_TemplateUpload::Options() const
{
    TTemplateUploadOptions options;
    options.TemplateType = FTemplateType;
    options.Title = Edt_Title->text().trimmed();
    options.Category = Cmb_Type->currentText();
    // Looks the ID up by the shown title within the current kind, so the text in the list has to
    // be the title the manager knows.
    options.ProjectCategory = TemplateManager()->GetTemplateTypeIDByTitle(CategoryKindOf(FTemplateType), Cmb_Type->currentText());
    options.Description = Mem_Description->toPlainText().trimmed();
    return options;
}

#include "moc_FormTemplateUpload.cpp"
