#include "app/UMultiInstanceService.h"
#include "app/UStartupServices.h"
#include "app/UWireErrorFeedBack.h"

int main(int argc, char** argv)
{
    // Every event delivery is guarded: an exception escaping a slot reaches the handler.
    TWireApplication app(argc, argv);
    // The shared state of running instances exists before anything asks for it.
    InitMultiInstanceManager();
    const int code = RunApplication();
    FreeMultiInstanceManager();
    return code;
}
