#pragma once
// The team member picker answered as a user does: once its list has come, the rows of the
// addresses given are ticked with clicks and OK is pressed. Set up before the click that
// opens the picker (it runs its own event loop).
#include "cloud/teamadmin/FormEnterpriseSelectMemberDlg.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"
#include "support/TestSupport.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace pickerdriver {

// AOffered, when given, receives the addresses the picker listed; it must outlive the
// click that opens the picker.
inline void PickMembersOnModal(const QStringList& AEmails, QStringList* AOffered = nullptr)
{
    testsupport::OnModal([AEmails, AOffered](QDialog* ADialog) {
        auto* picker = qobject_cast<TFrm_EnterpriseSelectMemberDlg*>(ADialog);
        if (!picker) {
            ADD_FAILURE() << "not the member picker: " << ADialog->metaObject()->className();
            ADialog->reject();
            return;
        }
        EXPECT_TRUE(testsupport::waitUntil([picker] { return !picker->IsBusy(); }, 20000));
        QListWidget* list = picker->Lst_Members;
        for (int i = 0; i < list->count(); ++i) {
            const QString email = static_cast<TMemberListBoxItem*>(list->item(i))->MemberInfo().FEmail;
            if (AOffered)
                *AOffered << email;
            if (!AEmails.contains(email))
                continue;
            list->scrollToItem(list->item(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
        }
        QTest::mouseClick(picker->ButtonOK(), Qt::LeftButton);
        // Nothing picked: the picker stays; it is cancelled so that the test goes on.
        if (picker->isVisible())
            picker->SetModalResult(mrCancel);
    });
}

} // namespace pickerdriver
