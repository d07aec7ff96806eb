#include "app/UStartupServices.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // >>> multi-instance: the process-wide multi-instance manager is created and
    //     registered with the service registry here, before anything asks for it.
    QApplication app(argc, argv);
    return RunApplication();
}
