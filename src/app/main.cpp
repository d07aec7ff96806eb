#include "app/Wirefold.Version.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::printf("Wirefold %s: the editor window is not built yet.\n", qPrintable(WirefoldVersion()));
    return 0;
}
