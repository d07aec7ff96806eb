// Test entry point shared by every suite: one QApplication (offscreen unless a
// platform was asked for) so widget, painter and event-loop code all work.
#include <gtest/gtest.h>
#include <QApplication>
#include <QStandardPaths>

#include "Libs/KvComs/UPromptWindows.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests must never read or write the real user's data folders.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("WirefoldTests"));
    // Service calls show their busy indicator and notices as in the program.
    RegisterCallFeedback();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
