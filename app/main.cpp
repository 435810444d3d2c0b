// The program's entry: the framework's main routine runs theApp.
#include "platform/afx/app_main.h"

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
