/*
 * Hands the arguments to RunEditorProcess and returns its exit code.
 */
#include "app/UStartupServices.h"

int main(int argc, char** argv)
{
    return RunEditorProcess(argc, argv);
}
